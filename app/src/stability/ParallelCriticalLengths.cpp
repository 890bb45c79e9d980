#include "ParallelCriticalLengths.h"

#include "CriticalLength.h"
#include "SolutionSet.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>

ParallelCriticalLengths::ParallelCriticalLengths(SolutionSet const& solutionSet, double const* options, int threads,
                                                 CriticalLengthMethod method, std::atomic<bool> const* stop)
    : solutionSet(solutionSet), options{options[0], options[1], options[2], options[3]},
      threads(std::max(1, std::min(threads, solutionSet.getNumPoints()))), method(method), stop(stop)
{
}

double ParallelCriticalLengths::run(std::vector<double>& lengths, Progress const& progress, double progressInterval)
{
    const int numPoints = solutionSet.getNumPoints();
    lengths.assign(static_cast<size_t>(numPoints), -1.0);
    std::vector<int> order(static_cast<size_t>(numPoints));
    std::iota(order.begin(), order.end(), 0);
    return run(
        order, [&lengths](int index, double length, CriticalLengthEnd) { lengths[index] = length; }, progress,
        progressInterval);
}

double ParallelCriticalLengths::run(std::vector<int> const& order, Store const& store, Progress const& progress,
                                    double progressInterval)
{
    const int64_t start = getTime();
    const int numPoints = solutionSet.getNumPoints();
    const int orderSize = static_cast<int>(order.size());

    double rodParams[CLP_SIZE];
    fillRodParameters(solutionSet, rodParams);

    // Points are handed out one at a time: their costs differ by orders of magnitude.
    std::atomic<int> nextPosition{0};
    std::atomic<int> pointsDone{0};
    std::atomic<int> overBound{0};
    std::mutex storeMutex;
    std::mutex mutex;
    std::condition_variable allDone;
    const int workerCount = std::max(1, std::min(threads, orderSize));
    int runningWorkers = workerCount;

    auto worker = [&] {
        double params[CLP_SIZE];
        std::copy(rodParams, rodParams + CLP_SIZE, params);
        for (int position = nextPosition.fetch_add(1, std::memory_order_relaxed);
             position < orderSize && !stopRequested();
             position = nextPosition.fetch_add(1, std::memory_order_relaxed)) {
            const int index = order[position];
            if (index < 0 || index >= numPoints)
                continue;
            fillHelixParameters(solutionSet, index, params);
            CriticalLengthEnd end = CriticalLengthEnd::COMPUTED;
            const double length = computeCriticalLength(params, options[0], options[1], options[2], options[3], method,
                                                        stop, &end);
            if (end == CriticalLengthEnd::OVER_WORK_BOUND)
                overBound.fetch_add(1, std::memory_order_relaxed);
            {
                std::lock_guard<std::mutex> lock(storeMutex);
                store(index, length, end);
            }
            pointsDone.fetch_add(1, std::memory_order_relaxed);
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (--runningWorkers == 0)
            allDone.notify_all();
    };

    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(workerCount));
    for (int k = 0; k < workerCount; ++k)
        workers.emplace_back(worker);
    {
        std::unique_lock<std::mutex> lock(mutex);
        const auto interval = std::chrono::duration<double>(progressInterval);
        while (!allDone.wait_for(lock, interval, [&] { return runningWorkers == 0; })) {
            if (!progress)
                continue;
            lock.unlock();
            progress(pointsDone.load(std::memory_order_relaxed), orderSize, (getTime() - start) / 1e6);
            lock.lock();
        }
    }
    for (std::thread& thread : workers)
        thread.join();
    overWorkBound = overBound.load(std::memory_order_relaxed);
    return (getTime() - start) / 1e6;
}

bool ParallelCriticalLengths::stopRequested() const
{
    return stop && stop->load(std::memory_order_relaxed);
}
