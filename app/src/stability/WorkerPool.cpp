/*
 * Keeps a fixed set of threads, each running serve. start publishes a run under the mutex (task,
 * workersOfRun, stillRunning, a new runNumber) and wakes them. A thread whose index is below
 * workersOfRun runs the task without the lock. The last of them to return signals runEnded, which
 * start, wait, waitFor and the destructor all block on.
 */
#include "WorkerPool.h"

#include <algorithm>

WorkerPool::WorkerPool(int threadCount)
{
    // Example: 0 or negative still gives one thread.
    int const count = std::max(1, threadCount);
    threads.reserve(static_cast<size_t>(count));
    for (int worker = 0; worker < count; ++worker)
        threads.emplace_back([this, worker] { serve(worker); });
}

WorkerPool::~WorkerPool()
{
    {
        std::unique_lock<std::mutex> lock(mutex);
        // A run still under way ends first, so no thread is torn down inside its task.
        runEnded.wait(lock, [this] { return stillRunning == 0; });
        ending = true;
    }
    runStarted.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

void WorkerPool::start(int workers, Task runTask)
{
    {
        std::unique_lock<std::mutex> lock(mutex);
        runEnded.wait(lock, [this] { return stillRunning == 0; });
        task = std::move(runTask);
        workersOfRun = std::max(1, std::min(workers, size()));
        stillRunning = workersOfRun;
        // Threads compare runNumber with the last run they saw, so a spurious wakeup does not
        // rerun a task.
        ++runNumber;
    }
    runStarted.notify_all();
}

bool WorkerPool::waitFor(std::chrono::microseconds limit)
{
    std::unique_lock<std::mutex> lock(mutex);
    return runEnded.wait_for(lock, limit, [this] { return stillRunning == 0; });
}

void WorkerPool::wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    runEnded.wait(lock, [this] { return stillRunning == 0; });
}

void WorkerPool::serve(int worker)
{
    uint64_t runsSeen = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        runStarted.wait(lock, [this, runsSeen] { return ending || runNumber != runsSeen; });
        if (ending)
            return;
        runsSeen = runNumber;
        // A run cannot start before every thread of the previous one has returned, so no thread
        // misses a run it takes part in.
        if (worker >= workersOfRun)
            continue;
        // Unlocked so that the other workers and waitFor can take the mutex while the task runs.
        lock.unlock();
        task(worker);
        lock.lock();
        // Only the last worker to return wakes the waiters, and then stillRunning is 0.
        if (--stillRunning == 0)
            runEnded.notify_all();
    }
}
