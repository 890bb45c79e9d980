#include "RequestComputation.h"

#include "ComputationRequest.h"
#include "ParallelCriticalLengths.h"

#include <atomic>

namespace {
const double CANCEL_CHECK_SECONDS = 0.25;
}

RequestComputation::RequestComputation(int threads) : threads(threads) {}

bool RequestComputation::run(ComputationRequest const& request, SolutionSet const& solutionSet,
                             Cancelled const& cancelled, std::vector<double>& lengths, double& seconds) const
{
    std::atomic<bool> stop{false};
    ParallelCriticalLengths computation(solutionSet, request.getOptions(), threads, CriticalLengthMethod::CERTIFIED,
                                        &stop);
    seconds = computation.run(
        lengths,
        [&](int, int, double) {
            if (cancelled())
                stop.store(true, std::memory_order_relaxed);
        },
        CANCEL_CHECK_SECONDS);
    return !stop.load(std::memory_order_relaxed);
}
