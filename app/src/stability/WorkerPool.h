#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads that live as long as the pool and run one task at a time on as many of them as a run asks
// for. A computation of a few tens of milliseconds (a server's request) then pays for starting its
// threads once per pool instead of once per run, and finds their stacks already in memory.
// Safe to use from several threads: a run that starts while another is under way waits for its end.
class WorkerPool
{
public:
    // Called once on each thread of a run, with worker = 0 .. workers - 1.
    using Task = std::function<void(int worker)>;

    // Starts threads (at least 1) threads that wait for runs.
    explicit WorkerPool(int threads);
    // Waits for the current run, then ends every thread.
    ~WorkerPool();
    WorkerPool(WorkerPool const&) = delete;
    WorkerPool& operator=(WorkerPool const&) = delete;

    int size() const { return static_cast<int>(threads.size()); }

    // Starts task on workers threads (1 .. size(); values outside are clamped) and returns at once.
    // Waits first for the end of a run that is still under way. task must stay valid until the run ends.
    void start(int workers, Task task);
    // Waits at most limit for every call of the started task to return; true when they have (or when
    // nothing was started).
    bool waitFor(std::chrono::microseconds limit);
    // Waits until every call of the started task has returned.
    void wait();

private:
    void serve(int worker);

    std::mutex mutex;
    // Signalled when a run starts or the pool ends.
    std::condition_variable runStarted;
    // Signalled when the last thread of a run returns.
    std::condition_variable runEnded;
    Task task;
    int workersOfRun = 0;
    int stillRunning = 0;
    uint64_t runNumber = 0;
    bool ending = false;
    std::vector<std::thread> threads;
};
