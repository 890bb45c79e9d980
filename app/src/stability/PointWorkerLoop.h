#pragma once

#include "ComputationOptions.h"
#include "CriticalLength.h"

#include <atomic>
#include <functional>

class SolutionSet;
class WorkerPool;

// The loop of every thread that computes critical lengths of a solution set's points, shared by the
// computation on one process's threads (ParallelCriticalLengths) and the one over the processes of an
// MPI job (DistributedCriticalLengths): each thread takes the next point from the run's source,
// computes it with a parameter block of its own and the run's options, and hands the result on. So a
// point's result is the same whichever thread, process or kind of run computes it. One run at a time.
// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): counters on cache lines of their own
class PointWorkerLoop
{
public:
    // The next point for a thread; false when there is none (the thread then ends). Called by several
    // threads at once.
    using NextPoint = std::function<bool(int& index)>;
    // A point's result, on the thread that computed it (a point cut short by the stop flag ends as
    // STOPPED with -1). Called by several threads at once.
    using Store = std::function<void(int index, double length, CriticalLengthEnd end)>;

    // stop (may be null): once it reads true, each thread ends its current point at once and takes no
    // further one.
    PointWorkerLoop(SolutionSet const& solutionSet, ComputationOptions const& options, CriticalLengthMethod method,
                    std::atomic<bool> const* stop);

    // Starts the loop on threads threads of pool (see WorkerPool::start) and returns at once; the counts
    // start again from 0. nextPoint and store must stay valid until the run has ended (WorkerPool::wait).
    void start(WorkerPool& pool, int threads, NextPoint nextPoint, Store store);

    // Of the current (or last) run: points computed, those over the method's work bound, and the threads
    // still in the loop.
    int getPointsDone() const { return pointsDone.load(std::memory_order_relaxed); }
    int getOverWorkBound() const { return overWorkBound.load(std::memory_order_relaxed); }
    int getRunningThreads() const { return runningThreads.load(); }

private:
    void computePoints();
    bool stopRequested() const;

    SolutionSet const& solutionSet;
    ComputationOptions options;
    CriticalLengthMethod method;
    std::atomic<bool> const* stop;
    double rodParams[CLP_SIZE];
    NextPoint nextPoint;
    Store store;
    // Each on a cache line of its own: every thread updates them, and an update then never evicts a line
    // that another thread reads for something else.
    alignas(64) std::atomic<int> pointsDone{0};
    alignas(64) std::atomic<int> overWorkBound{0};
    alignas(64) std::atomic<int> runningThreads{0};
};
