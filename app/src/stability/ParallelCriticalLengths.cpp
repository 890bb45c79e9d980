/*
 * Computes a critical length for every point of a solution set on a WorkerPool, through a
 * PointWorkerLoop. Both run overloads end in computeInOrder. It hands out positions of an order
 * vector one at a time from an atomic counter and starts the loop on the given pool, or on a pool
 * built for that call. It then calls progress on the calling thread until every worker has
 * returned. The vector form also keeps a ready flag per point, so that finished only ever sees a
 * known prefix of the lengths.
 */
#include "ParallelCriticalLengths.h"

#include "PointWorkerLoop.h"
#include "SolutionSet.h"
#include "WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <optional>

// Example: 8 threads with 3 points gives 3 workers. Any request below 1, or a set with no points,
// gives 1.
ParallelCriticalLengths::ParallelCriticalLengths(SolutionSet const& solutionSet, ComputationOptions const& options,
                                                 int threads, CriticalLengthMethod method,
                                                 std::atomic<bool> const* stop, WorkerPool* pool)
    : solutionSet(solutionSet), options(options), threads(std::max(1, std::min(threads, solutionSet.getNumPoints()))),
      method(method), stop(stop), pool(pool)
{
}

double ParallelCriticalLengths::run(std::vector<double>& lengths, Progress const& progress, double progressInterval,
                                    Finished const& finished)
{
    int const numPoints = solutionSet.getNumPoints();
    // A point that no worker stores, because the stop flag ended the run first, keeps -1.
    lengths.assign(static_cast<size_t>(numPoints), -1.0);
    std::vector<int> order(static_cast<size_t>(numPoints));
    // The identity order hands points out by index, so the low indices finish first and the known
    // prefix keeps growing.
    std::iota(order.begin(), order.end(), 0);
    // Each index is handed out once, so the workers write distinct elements and need no lock. A point's
    // mark, stored after its length, tells the calling thread that the length can be read.
    std::vector<std::atomic<bool>> known(finished ? static_cast<size_t>(numPoints) : 0);
    int reported = 0;
    // Walks forward from reported while the flags are set. With flags 0, 1 and 3 set and reported
    // at 0, it calls finished for [0, 2) and waits on 3 until 2 is known. The acquire load pairs
    // with the worker's release store, so the length is visible before its flag is.
    auto const reportFinished = [&] {
        int end = reported;
        while (end < numPoints && known[end].load(std::memory_order_acquire))
            ++end;
        if (end > reported)
            finished(lengths.data(), reported, end);
        reported = end;
    };
    // Progress runs only on the calling thread, so reported and reportFinished need no lock.
    double const seconds = computeInOrder(
        order,
        [&lengths, &known](int index, double length, CriticalLengthEnd) {
            lengths[index] = length;
            if (!known.empty())
                known[index].store(true, std::memory_order_release);
        },
        [&](int pointsDone, int points, double elapsed) {
            if (progress)
                progress(pointsDone, points, elapsed);
            if (finished)
                reportFinished();
        },
        progressInterval);
    // Every worker has returned: the points a stop left out keep -1.
    if (finished && reported < numPoints)
        finished(lengths.data(), reported, numPoints);
    return seconds;
}

// The mutex serialises the store calls, which is what lets a Store write shared data unlocked.
// computeInOrder waits for every worker, so the mutex outlives them all.
double ParallelCriticalLengths::run(std::vector<int> const& order, Store const& store, Progress const& progress,
                                    double progressInterval)
{
    std::mutex storeMutex;
    return computeInOrder(
        order,
        [&store, &storeMutex](int index, double length, CriticalLengthEnd end) {
            std::lock_guard<std::mutex> lock(storeMutex);
            store(index, length, end);
        },
        progress, progressInterval);
}

double ParallelCriticalLengths::computeInOrder(std::vector<int> const& order, PointWorkerLoop::Store const& storePoint,
                                               Progress const& progress, double progressInterval)
{
    const int64_t start = getTime();
    int const numPoints = solutionSet.getNumPoints();
    int const orderSize = static_cast<int>(order.size());

    // Points are handed out one at a time: their costs differ by orders of magnitude.
    alignas(64) std::atomic<int> nextPosition{0};
    // Each fetch_add yields a distinct position, so a point is computed twice only if order lists
    // it twice. Entries outside the mesh are skipped: with 4 points, order {5, -1, 2} yields only
    // 2.
    auto const nextPoint = [&](int& index) {
        for (int position = nextPosition.fetch_add(1, std::memory_order_relaxed); position < orderSize;
             position = nextPosition.fetch_add(1, std::memory_order_relaxed)) {
            index = order[position];
            if (index >= 0 && index < numPoints)
                return true;
        }
        return false;
    };
    PointWorkerLoop loop(solutionSet, options, method, stop);
    std::optional<WorkerPool> ownPool;
    // An empty order still gets one worker, which finds no point and returns.
    int const workerCount = std::min(threads, std::max(1, orderSize));
    // A pool built here exists only for this call.
    WorkerPool& workers = pool != nullptr ? *pool : ownPool.emplace(workerCount);
    loop.start(workers, workerCount, nextPoint, storePoint);
    // Example: 0.5 seconds becomes 500000 microseconds.
    auto const interval = std::chrono::microseconds(static_cast<int64_t>(progressInterval * 1e6));
    // Progress is not called after the last worker returns, so the final part of finished is left
    // to the vector form of run.
    while (!workers.waitFor(interval))
        if (progress)
            progress(loop.getPointsDone(), orderSize, (getTime() - start) / 1e6);
    // All workers have returned by now, so the count is final.
    overWorkBound = loop.getOverWorkBound();
    return (getTime() - start) / 1e6;
}
