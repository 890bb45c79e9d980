#pragma once

#include "CriticalLength.h"

#include <atomic>
#include <functional>
#include <vector>

class SolutionSet;

// Critical lengths of every point of a solution set, computed on several threads at once.
// Each point is computed exactly as on one thread (its own parameter block, the same options),
// so the results do not depend on the number of threads.
class ParallelCriticalLengths
{
public:
    // Called on the calling thread about every progressInterval seconds while the workers run.
    using Progress = std::function<void(int pointsDone, int numPoints, double seconds)>;

    // options: IVP accuracy, zero margin, maximal length, maximal determinant.
    // threads: number of worker threads, at least 1 (never more than there are points).
    // stop (may be null): shared by every worker; once it reads true each ends within its current point.
    ParallelCriticalLengths(SolutionSet const& solutionSet, double const* options, int threads,
                            CriticalLengthMethod method = CriticalLengthMethod::CERTIFIED,
                            std::atomic<bool> const* stop = nullptr);

    // Fills lengths with one critical length per point in point-index order (-1 where there is none)
    // and returns the elapsed wall-clock seconds. Only reads the solution set.
    double run(std::vector<double>& lengths, Progress const& progress = Progress(), double progressInterval = 0.5);

    int getThreads() const { return threads; }
    // Points of the last run over the method's work bound (their length is -1).
    int getOverWorkBound() const { return overWorkBound; }

private:
    SolutionSet const& solutionSet;
    double options[4];
    int threads;
    CriticalLengthMethod method;
    std::atomic<bool> const* stop;
    int overWorkBound = 0;
};
