#pragma once

#include <QObject>
#include <QTimer>

class QEvent;

// Waits for the user to leave the whole application idle: idle() is emitted once no input (a key,
// a mouse button, the wheel, a drag or a touch) has reached any of its widgets for the quiet
// period. Merely moving the pointer over a window is not input here: it would put off the end of
// the wait for as long as the pointer rests on a trackpad.
class IdleWait : public QObject
{
    Q_OBJECT

public:
    explicit IdleWait(int quietMs, QObject* parent = nullptr);
    ~IdleWait() override;

    // Starts waiting, or starts the quiet period anew when already waiting.
    void start();
    // Stops waiting without emitting idle().
    void cancel();
    bool isWaiting() const;

signals:
    void idle();

protected:
    // Every input event of the application starts the quiet period anew; none is consumed.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool isUserInput(QEvent const* event);
    void finish();

    QTimer quietTimer;
};
