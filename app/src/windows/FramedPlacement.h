#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPoint>
#include <QSize>

class QTimerEvent;
class QWidget;

// Puts a window's frame at a saved position, with a saved client size, once the window manager has
// framed the window. Until then Qt takes the frame of a shown window to be empty and puts the
// client area at the position, so that the frame lands above and left of it (a layout read and
// saved again would drift by the frame's size at every cycle), and the window manager may still
// apply the size the window was shown with. Framing sends the window no event, so the placement
// looks for the frame every few milliseconds, a limited number of times, and deletes itself when done.
class FramedPlacement : public QObject
{
    Q_OBJECT

public:
    // Places the window's frame at framePosition and sizes its client area: now, and once more as
    // soon as the window is framed if it is shown and not framed yet.
    static void place(QWidget& window, QPoint const& framePosition, QSize const& size);

    // Whether the window manager has given the window a frame.
    static bool isFramed(QWidget const& window);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    FramedPlacement(QWidget& window, QPoint const& framePosition, QSize const& size);
    void apply() const;

    QWidget& window;
    QPoint framePosition;
    QSize size;
    QBasicTimer checks;
    int checksDone = 0;
};
