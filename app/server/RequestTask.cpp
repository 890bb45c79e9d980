#include "RequestTask.h"

#include "RequestComputation.h"
#include "SolutionSet.h"

#include <atomic>

RequestTask::RequestTask(RequestComputation const& computation, ComputationRequest const& request)
    : computation(computation), request(request), number(computation.beginTask())
{
}

RequestTask::~RequestTask()
{
    computation.endTask(number);
}

bool RequestTask::buildSolutionSet()
{
    solutionSet = computation.buildSolutionSet(request);
    return solutionSet != nullptr;
}

void RequestTask::announce()
{
    computation.announce(request, number, first);
}

void RequestTask::abandon()
{
    computation.abandon();
}

RequestTask::Outcome RequestTask::compute(Cancelled const& cancelled, PauseWanted const& pauseWanted)
{
    if (!solutionSet) {
        abandon();
        return CANCELLED;
    }
    std::atomic<bool> stop{false};
    std::atomic<bool> pause{false};
    int end = first;
    double const shareSeconds = computation.computeShare(
        *solutionSet, request.getOptions(), first, &stop, &pause,
        [&](int, int, double elapsed) {
            if (cancelled(seconds + elapsed))
                stop.store(true, std::memory_order_relaxed);
            else if (elapsed >= MIN_SHARE_SECONDS && pauseWanted())
                pause.store(true, std::memory_order_relaxed);
        },
        lengths, end);
    if (shareSeconds < 0.0 || stop.load(std::memory_order_relaxed))
        return CANCELLED;
    seconds += shareSeconds;
    first = end;
    return first < solutionSet->getNumPoints() ? PAUSED : COMPUTED;
}
