/*
 * Runs a worker thread's share of a critical-length run. The constructor fills the rod part of the
 * parameter block once, and start resets the counters and runs computePoints on the pool. Each
 * thread then takes indices from nextPoint and writes that point's helix values into its own copy
 * of the block. It computes and stores each result until the source runs dry or stop is set.
 */
#include "PointWorkerLoop.h"

#include "WorkerPool.h"

#include <algorithm>
#include <utility>

PointWorkerLoop::PointWorkerLoop(SolutionSet const& solutionSet, ComputationOptions const& options,
                                 CriticalLengthMethod method, std::atomic<bool> const* stop)
    : solutionSet(solutionSet), options(options), method(method), stop(stop)
{
    fillRodParameters(solutionSet, rodParams);
}

void PointWorkerLoop::start(WorkerPool& pool, int threads, NextPoint next, Store storePoint)
{
    nextPoint = std::move(next);
    store = std::move(storePoint);
    pointsDone = 0;
    overWorkBound = 0;
    // This is the same clamp WorkerPool::start applies, so the count matches the threads that
    // actually run computePoints.
    runningThreads = std::max(1, std::min(threads, pool.size()));
    pool.start(threads, [this](int) { computePoints(); });
}

void PointWorkerLoop::computePoints()
{
    double params[CLP_SIZE];
    // Each thread needs its own copy because fillHelixParameters writes into it.
    std::copy(rodParams, rodParams + CLP_SIZE, params);
    int index = 0;
    // The stop check comes first, so no index is taken once stop reads true.
    while (!stopRequested() && nextPoint(index)) {
        fillHelixParameters(solutionSet, index, params);
        CriticalLengthEnd end = CriticalLengthEnd::COMPUTED;
        double const length = computeCriticalLength(params, options, method, stop, &end);
        if (end == CriticalLengthEnd::OVER_WORK_BOUND)
            overWorkBound.fetch_add(1, std::memory_order_relaxed);
        // STOPPED and over-bound results are stored and counted in pointsDone like any other
        // result.
        store(index, length, end);
        pointsDone.fetch_add(1, std::memory_order_relaxed);
    }
    runningThreads.fetch_sub(1);
}

bool PointWorkerLoop::stopRequested() const
{
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}
