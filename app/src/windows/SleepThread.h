#pragma once

#include <QThread>

// Gives access to the thread class's static millisecond sleep for the calling thread.
// Constructed only to call msleep; never started.
class SleepThread : public QThread
{
public:
    explicit SleepThread(QObject* parent = nullptr);

    using QThread::msleep;
};
