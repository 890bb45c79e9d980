#ifndef QUELMAR_TESTS_THREAD_END_H
#define QUELMAR_TESTS_THREAD_END_H

#include <QObject>
#include <QThread>

#include <atomic>

// Waits for a thread's end so that ThreadSanitizer sees the thread's writes ordered before the
// waiter's reads: QThread::wait() synchronises inside Qt, which is built without the sanitizer, while
// the flag set by finished() on the ending thread is an atomic the sanitizer follows.
class ThreadEnd
{
public:
    explicit ThreadEnd(QThread& thread)
        : thread(thread), connection(QObject::connect(&thread, &QThread::finished,
                                                      [this] { ended.store(true, std::memory_order_release); }))
    {
    }

    ~ThreadEnd() { QObject::disconnect(connection); }

    ThreadEnd(ThreadEnd const&) = delete;
    ThreadEnd& operator=(ThreadEnd const&) = delete;

    // True once the thread has ended within the limit and its finished() has been seen.
    bool wait(unsigned long limitMs) { return thread.wait(limitMs) && ended.load(std::memory_order_acquire); }

private:
    QThread& thread;
    std::atomic<bool> ended{false};
    QMetaObject::Connection connection;
};

#endif
