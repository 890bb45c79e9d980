#pragma once

#include "ComputationRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class RequestComputation;
class SolutionSet;

// The computation of one accepted request, in one or more shares: a share computes the points from where
// the last one ended until every point is done, or until it pauses so that other requests can take their
// turn on the job's processes (in an MPI job, which computes one share at a time). Each share is
// announced to the other ranks and then computed or abandoned: an AnnouncedShare does both.
class RequestTask
{
public:
    enum Outcome { COMPUTED, PAUSED, CANCELLED };
    // Asked about every RequestComputation::PROGRESS_SECONDS while a share computes, with the task's
    // computing seconds so far: true ends it (CANCELLED).
    using Cancelled = std::function<bool(double computingSeconds)>;
    // Asked as often once a share has computed for MIN_SHARE_SECONDS: true pauses it (PAUSED).
    using PauseWanted = std::function<bool()>;
    // A share computes at least this long before it pauses, so that the cost of passing the turn stays
    // small against the computation.
    static constexpr double MIN_SHARE_SECONDS = 0.25;

    RequestTask(RequestComputation const& computation, ComputationRequest const& request);
    ~RequestTask();
    RequestTask(RequestTask const&) = delete;
    RequestTask& operator=(RequestTask const&) = delete;

    // Builds this process's solution set of the request; false when it cannot be allocated.
    bool buildSolutionSet();

    // Once COMPUTED: every critical length in point-index order (-1 where there is none).
    std::vector<double> const& getLengths() const { return lengths; }
    // Computing seconds of the shares so far (a share that was cancelled not counted).
    double getSeconds() const { return seconds; }

private:
    friend class AnnouncedShare;
    void announce();
    void abandon();
    Outcome compute(Cancelled const& cancelled, PauseWanted const& pauseWanted);

    RequestComputation const& computation;
    const ComputationRequest request;
    const uint64_t number;
    std::unique_ptr<SolutionSet> solutionSet;
    std::vector<double> lengths;
    double seconds = 0.0;
    // The first point of the next share.
    int first = 0;
};
