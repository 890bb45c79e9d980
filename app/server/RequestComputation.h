#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ComputationRequest;
struct ComputationOptions;
class SolutionSet;
class WorkerPool;

// The computation of one accepted request: the critical length of every point of its solution set,
// with the certified method on all the worker threads of every process of the server's MPI job (of this
// process alone when it was started without a launcher). Rank 0 hands the request's bytes to the other
// ranks (announce()) and computes together with them (run(), or abandon() when it cannot); the other
// ranks follow rank 0 (followRankZero()). Everything else of the server (reading, checking, queueing,
// replying) is independent of how this computes.
// MPI is called by one thread at a time: announce(), run() and abandon() only in a computing turn, the
// rest by the main thread.
// The worker threads live as long as this object: a request does not pay for starting them.
class RequestComputation
{
public:
    // Asked about every quarter second while the computation runs: true ends it early (on every rank).
    using Cancelled = std::function<bool()>;

    // threads: worker threads of one computation in this process (at least 1); started here.
    explicit RequestComputation(int threads);
    ~RequestComputation();
    RequestComputation(RequestComputation const&) = delete;
    RequestComputation& operator=(RequestComputation const&) = delete;

    // Rank 0: hands request to the other ranks, which rebuild its solution set while this process builds
    // its own. Each announce() is followed by one run() or abandon() of the same request.
    void announce(ComputationRequest const& request) const;
    // The request's solution set (ComputationRequest::buildSolutionSet), its fields computed on the worker
    // threads when no other request computes on them, on the calling thread otherwise.
    std::unique_ptr<SolutionSet> buildSolutionSet(ComputationRequest const& request) const;
    // Rank 0, after announce(): fills lengths with one critical length per point of solutionSet (built
    // from request), in point-index order, -1 where there is none, and seconds with the computation's
    // wall-clock time. False when cancelled said so (or the ranks did not rebuild the same solution set):
    // lengths are then incomplete.
    bool run(ComputationRequest const& request, SolutionSet const& solutionSet, Cancelled const& cancelled,
             std::vector<double>& lengths, double& seconds) const;
    // Rank 0, after announce(), when it will not compute the request (it cannot build the solution set,
    // or its client has gone): releases the other ranks at once.
    void abandon() const;
    // Every other rank: computes each request rank 0 sends, together with it, until rank 0 ends the job;
    // returns the job's exit status as rank 0 sent it.
    int followRankZero() const;

    // Seconds the request would take on this server: its points times the mean cost of a node of the same
    // rod, measured on a trial (the nodes of a 3 x 3 mesh over the same ranges, on one thread, for at most
    // TRIAL_SECONDS), shared out over every thread of the job. Call after the request was accepted.
    double estimateSeconds(ComputationRequest const& request) const;
    static constexpr double TRIAL_SECONDS = 0.5;

    // True in a process on its own: requests can then compute at once, sharing the cores. In an MPI job
    // every process computes one request together, one at a time.
    bool computesAlone() const;
    // Whether a process of the job stopped answering during a computation (run() then returned false):
    // the job cannot compute any more and is to be aborted. The log's words for it.
    bool isJobBroken() const { return jobBroken.load(); }
    static const char* const JOB_BROKEN;

    int getThreads() const { return threads; }
    // "N threads" in a process on its own, "P processes, N threads each" in a job (rank 0's count).
    std::string describeWorkers() const;

private:
    // The collective computation of solutionSet on every rank; stop and progress count on rank 0 only.
    double computeTogether(SolutionSet const& solutionSet, ComputationOptions const& options,
                           std::atomic<bool> const* stop, std::function<void(int, int, double)> const& progress,
                           std::vector<double>& lengths) const;

    int threads;
    // Runs one computation at a time; a computation beside it (requests computing at once) starts threads
    // of its own. Its use is safe from any thread.
    std::unique_ptr<WorkerPool> pool;
    mutable std::mutex poolClaim;
    mutable std::atomic<bool> jobBroken{false};
};
