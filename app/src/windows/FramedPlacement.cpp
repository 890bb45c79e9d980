#include "FramedPlacement.h"

#include <QTimerEvent>
#include <QWidget>

namespace {

int const CHECK_INTERVAL_MS = 10;
// A window manager frames a new window at once; without one no frame ever comes. The limit counts
// checks, not time: while the event loop is held up (a heavy scene being built) the frame's event
// waits in the queue, and a clock would run out before the check that would have seen it.
int const FRAME_CHECK_LIMIT = 300;

} // namespace

void FramedPlacement::place(QWidget& window, QPoint const& framePosition, QSize const& size)
{
    // A placement still waiting gives way to the newer one.
    for (FramedPlacement* earlier : window.findChildren<FramedPlacement*>(QString(), Qt::FindDirectChildrenOnly))
        delete earlier;
    auto* placement = new FramedPlacement(window, framePosition, size);
    placement->apply();
    // A hidden window is placed by the window manager when it is shown, frame included.
    if (!window.isVisible() || isFramed(window))
        delete placement;
}

bool FramedPlacement::isFramed(QWidget const& window)
{
    return window.frameGeometry().size() != window.geometry().size();
}

FramedPlacement::FramedPlacement(QWidget& window, QPoint const& framePosition, QSize const& size)
    : QObject(&window), window(window), framePosition(framePosition), size(size)
{
    checks.start(CHECK_INTERVAL_MS, this);
}

void FramedPlacement::apply() const
{
    window.move(framePosition);
    window.resize(size);
}

void FramedPlacement::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != checks.timerId())
        return;
    bool const framed = isFramed(window);
    if (framed)
        apply();
    if (framed || ++checksDone >= FRAME_CHECK_LIMIT) {
        checks.stop();
        deleteLater();
    }
}
