#pragma once

#include "CriticalLength.h"
#include "PointWorkerLoop.h"

#include <atomic>
#include <functional>
#include <vector>

class SolutionSet;
class WorkerPool;

// Critical lengths of the points of a solution set, computed on several threads at once.
// Each point is computed exactly as on one thread (its own parameter block, the same options),
// so the results do not depend on the number of threads.
class ParallelCriticalLengths
{
public:
    // Most worker threads a program takes for a run (its --threads or threads argument).
    static constexpr int MAX_THREADS = 1024;

    // Called on the calling thread about every progressInterval seconds while the workers run.
    using Progress = std::function<void(int pointsDone, int numPoints, double seconds)>;
    // Called on a worker thread as each point's computation ends (a point cut short by the stop flag
    // ends as STOPPED with -1). The calls are serialised, so a store may write shared data unlocked.
    using Store = std::function<void(int index, double length, CriticalLengthEnd end)>;
    // Called on the calling thread with the lengths of points [begin, end), all known, in point-index
    // order: each call takes up where the one before ended, about every progressInterval seconds while the
    // workers run and once at the end, so that they can be written out while the rest is computed.
    using Finished = std::function<void(double const* lengths, int begin, int end)>;

    // threads: number of worker threads, at least 1 (never more than there are points).
    // stop (may be null): shared by every worker; once it reads true each ends within its current point
    // and takes no further one.
    // pool (may be null): runs the workers on its threads (at most its size); without one each run
    // starts threads of its own.
    ParallelCriticalLengths(SolutionSet const& solutionSet, ComputationOptions const& options, int threads,
                            CriticalLengthMethod method = CriticalLengthMethod::CERTIFIED,
                            std::atomic<bool> const* stop = nullptr, WorkerPool* pool = nullptr);

    // Fills lengths with one critical length per point in point-index order (-1 where there is none)
    // and returns the elapsed wall-clock seconds; finished (may be empty) is given them as they are known.
    // Only reads the solution set.
    double run(std::vector<double>& lengths, Progress const& progress = Progress(), double progressInterval = 0.5,
               Finished const& finished = Finished());

    // Computes the points of order (indices outside the mesh are skipped), handing them to the workers
    // in that order, so the first ones are done first; each result goes to store as it is known.
    // Returns the elapsed wall-clock seconds. Only reads the solution set.
    double run(std::vector<int> const& order, Store const& store, Progress const& progress = Progress(),
               double progressInterval = 0.5);

    int getThreads() const { return threads; }
    // Points of the last run over the method's work bound (their length is -1).
    int getOverWorkBound() const { return overWorkBound; }

private:
    // Hands the points of order out one at a time and passes each result to storePoint.
    double computeInOrder(std::vector<int> const& order, PointWorkerLoop::Store const& storePoint,
                          Progress const& progress, double progressInterval);

    SolutionSet const& solutionSet;
    ComputationOptions options;
    int threads;
    CriticalLengthMethod method;
    std::atomic<bool> const* stop;
    WorkerPool* pool;
    int overWorkBound = 0;
};
