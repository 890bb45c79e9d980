#pragma once

#include <functional>
#include <vector>

class ComputationRequest;
class SolutionSet;

// The computation of one accepted request: the critical length of every point of its solution set,
// with the certified method on all of this machine's worker threads. Everything else of the server
// (reading, checking, queueing, replying) is independent of how this computes.
class RequestComputation
{
public:
    // Asked about every quarter second while the computation runs: true ends it early.
    using Cancelled = std::function<bool()>;

    // threads: worker threads of one computation (at least 1).
    explicit RequestComputation(int threads);

    // Fills lengths with one critical length per point of solutionSet (built from request), in
    // point-index order, -1 where there is none, and seconds with the computation's wall-clock time.
    // False when cancelled said so: lengths are then incomplete.
    bool run(ComputationRequest const& request, SolutionSet const& solutionSet, Cancelled const& cancelled,
             std::vector<double>& lengths, double& seconds) const;

    int getThreads() const { return threads; }

private:
    int threads;
};
