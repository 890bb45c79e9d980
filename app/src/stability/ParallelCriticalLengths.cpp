#include "ParallelCriticalLengths.h"

#include "CriticalLength.h"
#include "SolutionSet.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

ParallelCriticalLengths::ParallelCriticalLengths(SolutionSet const& solutionSet, double const* options, int threads,
                                                 CriticalLengthMethod method, std::atomic<bool> const* stop)
    : solutionSet(solutionSet), options{options[0], options[1], options[2], options[3]},
      threads(std::max(1, std::min(threads, solutionSet.getNumPoints()))), method(method), stop(stop)
{
}

double ParallelCriticalLengths::run(std::vector<double>& lengths, Progress const& progress, double progressInterval)
{
    const int64_t start = getTime();
    const int numPoints = solutionSet.getNumPoints();
    lengths.assign(static_cast<size_t>(numPoints), -1.0);

    double rodParams[CLP_SIZE];
    fillRodParameters(solutionSet, rodParams);

    // Points are handed out one at a time: their costs differ by orders of magnitude.
    std::atomic<int> nextPoint{0};
    std::atomic<int> pointsDone{0};
    std::atomic<int> overBound{0};
    std::mutex mutex;
    std::condition_variable allDone;
    int runningWorkers = threads;

    auto worker = [&] {
        double params[CLP_SIZE];
        std::copy(rodParams, rodParams + CLP_SIZE, params);
        // Once stopped, the points not yet handed out are left at -1 rather than each started and ended.
        for (int index = nextPoint.fetch_add(1, std::memory_order_relaxed);
             index < numPoints && !(stop && stop->load(std::memory_order_relaxed));
             index = nextPoint.fetch_add(1, std::memory_order_relaxed)) {
            fillHelixParameters(solutionSet, index, params);
            CriticalLengthEnd end = CriticalLengthEnd::COMPUTED;
            lengths[index] = computeCriticalLength(params, options[0], options[1], options[2], options[3], method, stop,
                                                   &end);
            if (end == CriticalLengthEnd::OVER_WORK_BOUND)
                overBound.fetch_add(1, std::memory_order_relaxed);
            pointsDone.fetch_add(1, std::memory_order_relaxed);
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (--runningWorkers == 0)
            allDone.notify_all();
    };

    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(threads));
    for (int k = 0; k < threads; ++k)
        workers.emplace_back(worker);
    {
        std::unique_lock<std::mutex> lock(mutex);
        const auto interval = std::chrono::duration<double>(progressInterval);
        while (!allDone.wait_for(lock, interval, [&] { return runningWorkers == 0; })) {
            if (!progress)
                continue;
            lock.unlock();
            progress(pointsDone.load(std::memory_order_relaxed), numPoints, (getTime() - start) / 1e6);
            lock.lock();
        }
    }
    for (std::thread& thread : workers)
        thread.join();
    overWorkBound = overBound.load(std::memory_order_relaxed);
    return (getTime() - start) / 1e6;
}
