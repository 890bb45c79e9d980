// The wait for an idle application: which events start its quiet period anew.
#include "IdleWait.h"
#include "WindowProbe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int QUIET_MS = 200;
// How long after the start of the wait the event comes.
constexpr int EVENT_DELAY_MS = 100;
// Bounds a wait that ends within a second; only a wait that never ends gets near it.
constexpr int END_LIMIT_MS = 30000;

struct Outcome
{
    // Whether the wait had ended when a timer started with it and due QUIET_MS + EVENT_DELAY_MS / 2
    // later fired: it has, unless the event started the quiet period anew, which ends it QUIET_MS
    // after the event, at least EVENT_DELAY_MS after its start. Timers fire in the order they are
    // due, however late the event loop runs them, so this tells the order, not how long things took.
    bool endedBeforeReference = false;
    bool ended = false;
};

// Starts a wait, sends the event EVENT_DELAY_MS later (the event loop standing still meanwhile)
// and processes events until the wait and the reference timer have ended.
Outcome waitWithEvent(QEvent& event)
{
    QWidget target;
    IdleWait wait(QUIET_MS);
    Outcome outcome;
    bool referenceFired = false;
    QObject::connect(&wait, &IdleWait::idle, [&outcome] { outcome.ended = true; });
    wait.start();
    QTimer::singleShot(QUIET_MS + EVENT_DELAY_MS / 2, Qt::PreciseTimer, &target, [&] {
        referenceFired = true;
        outcome.endedBeforeReference = outcome.ended;
    });
    QThread::msleep(EVENT_DELAY_MS);
    QApplication::sendEvent(&target, &event);
    EXPECT_TRUE(wait.isWaiting()) << "a wait ends only from the event loop";
    EXPECT_TRUE(waitUntil([&] { return referenceFired && outcome.ended; }, END_LIMIT_MS));
    EXPECT_FALSE(wait.isWaiting());
    return outcome;
}

} // namespace

TEST(IdleWaitTest, InputPostponesTheEndAndMerePointerMovesOrOtherEventsDoNot)
{
    QPointF const at(5, 5);
    struct Case
    {
        char const* what;
        std::function<QEvent*()> event;
        bool postpones;
    };
    Case const cases[] = {
        {"key press", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier); }, true},
        {"key release", [] { return new QKeyEvent(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier); }, true},
        {"mouse button press",
         [at] { return new QMouseEvent(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier); },
         true},
        {"drag", [at] { return new QMouseEvent(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier); },
         true},
        {"wheel",
         [at] {
             return new QWheelEvent(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                    false);
         },
         true},
        {"pointer moved over the window",
         [at] { return new QMouseEvent(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier); }, false},
        {"a repaint", [] { return new QEvent(QEvent::UpdateRequest); }, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QEvent> event(c.event());
        Outcome const outcome = waitWithEvent(*event);
        EXPECT_TRUE(outcome.ended) << "the wait ends in the end";
        EXPECT_EQ(outcome.endedBeforeReference, !c.postpones);
    }
}

TEST(IdleWaitTest, ACancelledWaitLetsEventsThroughAndStopsWaiting)
{
    QWidget target;
    IdleWait wait(QUIET_MS);
    wait.start();
    wait.cancel();
    EXPECT_FALSE(wait.isWaiting());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&target, &key);
    EXPECT_FALSE(wait.isWaiting()) << "input after a cancel must not start the wait again";
}
