#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class ComputationRequest;
struct ComputationOptions;
class SolutionSet;
class WorkerPool;

// The computation of accepted requests: the critical length of every point of a request's solution set,
// with the certified method on all the worker threads of every process of the server's MPI job (of this
// process alone when it was started without a launcher). A request is computed in one or more shares
// (RequestTask): rank 0 hands each share to the other ranks (announce()) and computes it together with
// them (computeShare(), or abandon() when it cannot); the other ranks follow rank 0 (followRankZero()),
// keeping the solution set of a request whose computation is to go on. Everything else of the server
// (reading, checking, queueing, replying) is independent of how this computes.
// MPI is called by one thread at a time: announce(), computeShare() and abandon() only in a computing
// turn, the rest by the main thread.
// The worker threads live as long as this object: a request does not pay for starting them.
class RequestComputation
{
public:
    using Progress = std::function<void(int pointsDone, int numPoints, double seconds)>;

    // threads: worker threads of one computation in this process (at least 1); started here.
    explicit RequestComputation(int threads);
    ~RequestComputation();
    RequestComputation(RequestComputation const&) = delete;
    RequestComputation& operator=(RequestComputation const&) = delete;

    // Rank 0: the number of a request's computation from its first share to its end (endTask()). The
    // other ranks keep the solution sets of the computations under way, and drop the others'.
    uint64_t beginTask() const;
    void endTask(uint64_t task) const;
    // The request's solution set (ComputationRequest::buildSolutionSet), its fields computed on the worker
    // threads when no other request computes on them, on the calling thread otherwise.
    std::unique_ptr<SolutionSet> buildSolutionSet(ComputationRequest const& request) const;
    // Rank 0: hands the share of request from point first on to the other ranks, which rebuild its
    // solution set (or keep it from the task's last share) while this process builds its own. Each
    // announce() is followed by one computeShare() or abandon().
    void announce(ComputationRequest const& request, uint64_t task, int first) const;
    // Rank 0, after announce(): computes the points of solutionSet (built from the request) from first on
    // into lengths (made one per point, -1 each, when it has another size) and returns the wall-clock
    // seconds, with end where the computed points end. stop ends the computation within the points under
    // way (lengths are then incomplete); pause hands out no further point, so that the share ends once
    // the points handed out are computed. -1 when the ranks did not rebuild the same solution set or a
    // process stopped answering (isJobBroken()).
    double computeShare(SolutionSet const& solutionSet, ComputationOptions const& options, int first,
                        std::atomic<bool> const* stop, std::atomic<bool> const* pause, Progress const& progress,
                        std::vector<double>& lengths, int& end) const;
    // Rank 0, after announce(), when it will not compute the share (it cannot build the solution set,
    // or its client has gone): releases the other ranks at once.
    void abandon() const;
    // Every other rank: computes each share rank 0 sends, together with it, until rank 0 ends the job;
    // returns the job's exit status as rank 0 sent it. Returns at once when a process did not take part in
    // a computation (isJobBroken()): the job is then to be aborted.
    int followRankZero() const;
    // Rank 0 calls the progress of a share about this often.
    static constexpr double PROGRESS_SECONDS = 0.25;

    // Seconds the request would take on this server: its points times the mean cost of a node of the same
    // rod, measured on a trial (the nodes of a 3 x 3 mesh over the same ranges, on one thread, for at most
    // TRIAL_SECONDS), shared out over every thread of the job. Call after the request was accepted.
    double estimateSeconds(ComputationRequest const& request) const;
    static constexpr double TRIAL_SECONDS = 0.5;

    // True in a process on its own: requests can then compute at once, sharing the cores. In an MPI job
    // every process computes one share of a request together, one at a time.
    bool computesAlone() const;
    // Whether a process of the job stopped answering during a computation (run() then returned false):
    // the job cannot compute any more and is to be aborted. The log's words for it.
    bool isJobBroken() const { return jobBroken.load(); }
    static char const* const JOB_BROKEN;

    int getThreads() const { return threads; }
    // "N threads" in a process on its own, "P processes, N threads each" in a job (rank 0's count).
    std::string describeWorkers() const;

private:
    int threads;
    // Runs one computation at a time; a computation beside it (requests computing at once) starts threads
    // of its own. Its use is safe from any thread.
    std::unique_ptr<WorkerPool> pool;
    mutable std::mutex poolClaim;
    mutable std::atomic<bool> jobBroken{false};
    // Rank 0: the tasks under way, and the next task's number.
    mutable std::mutex tasksMutex;
    mutable std::set<uint64_t> tasks;
    mutable uint64_t nextTask = 0;
};
