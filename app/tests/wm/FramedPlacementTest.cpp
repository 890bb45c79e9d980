// A window placed while the window manager has not framed it yet ends with its frame, not its
// client area, at the asked position, even when the event loop is held up meanwhile.
#include "WindowProbe.h"

#include "FramedPlacement.h"

#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

TEST(FramedPlacementTest, WindowFramedWhileTheEventLoopIsHeldUpEndsWithItsFrameInPlace)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    QPoint const framePosition(250, 150);
    FramedPlacement::place(window, framePosition, QSize(320, 210));
    // Longer than the window manager takes to frame the window, and than any wait measured in time
    // that a placement could afford: the frame's event waits in the queue behind the placement's checks.
    QThread::msleep(4000);
    ASSERT_TRUE(waitUntil(
        [&window] { return FramedPlacement::isFramed(window) && !window.findChild<FramedPlacement*>(); }, 10000));
    QTest::qWait(200);
    EXPECT_EQ(window.frameGeometry().topLeft(), framePosition);
    EXPECT_EQ(window.size(), QSize(320, 210));
}
