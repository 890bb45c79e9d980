/*
 * Emits idle() once the quiet timer runs out with no user input since the last start(). While
 * waiting, an application-wide event filter restarts the single-shot timer on each key, button,
 * wheel, touch or drag event. start() installs the filter only when no wait is running, and
 * cancel() stops the timer and removes the filter. finish() cancels before it emits, so a slot
 * connected to idle() may call start() again.
 */
#include "IdleWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

IdleWait::IdleWait(int quietMs, QObject* parent) : QObject(parent)
{
    quietTimer.setSingleShot(true);
    // Never earlier than the quiet period (a coarse timer may fire a few per cent early).
    quietTimer.setTimerType(Qt::PreciseTimer);
    quietTimer.setInterval(quietMs);
    connect(&quietTimer, &QTimer::timeout, this, &IdleWait::finish);
}

IdleWait::~IdleWait()
{
    cancel();
}

void IdleWait::start()
{
    // The filter is installed only when a new wait begins; a restart of a running wait only resets
    // the timer.
    if (!quietTimer.isActive())
        QCoreApplication::instance()->installEventFilter(this);
    quietTimer.start();
}

void IdleWait::cancel()
{
    quietTimer.stop();
    // The destructor may run after the application object is gone, so the instance is checked
    // before the filter is removed.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool IdleWait::isWaiting() const
{
    return quietTimer.isActive();
}

bool IdleWait::eventFilter(QObject* watched, QEvent* event)
{
    if (quietTimer.isActive() && isUserInput(event))
        quietTimer.start();
    return QObject::eventFilter(watched, event);
}

bool IdleWait::isUserInput(QEvent const* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    case QEvent::MouseMove:
        // A pointer move counts only while a button is held, that is a drag.
        return static_cast<QMouseEvent const*>(event)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

void IdleWait::finish()
{
    cancel();
    emit idle();
}
