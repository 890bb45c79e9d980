#include "RequestComputation.h"

#include "ComputationParameterFile.h"
#include "ComputationRequest.h"
#include "DistributedCriticalLengths.h"
#include "MpiRequestChannel.h"
#include "MpiSession.h"
#include "ParallelCriticalLengths.h"
#include "SolutionSet.h"
#include "WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>

namespace {
const double CANCEL_CHECK_SECONDS = 0.25;

int processesInJob()
{
    if (!MpiSession::isActive())
        return 1;
    int size = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    return size;
}
} // namespace

const char* const RequestComputation::JOB_BROKEN = "a process of the MPI job stopped answering";

RequestComputation::RequestComputation(int threads) : threads(threads), pool(new WorkerPool(threads)) {}

RequestComputation::~RequestComputation() = default;

void RequestComputation::announce(ComputationRequest const& request) const
{
    // The other ranks rebuild the solution set from the request's own bytes.
    unsigned char bytes[ComputationRequest::SIZE];
    request.encode(bytes);
    MpiRequestChannel::sendRequest(std::string(reinterpret_cast<char const*>(bytes), sizeof(bytes)));
}

std::unique_ptr<SolutionSet> RequestComputation::buildSolutionSet(ComputationRequest const& request) const
{
    // A pool busy with another request would make this one wait for that computation's end.
    std::unique_lock<std::mutex> claim(poolClaim, std::try_to_lock);
    if (!claim.owns_lock())
        return request.buildSolutionSet();
    return request.buildSolutionSet(pool->size(), ComputationParameterFile::runOn(*pool));
}

bool RequestComputation::run(ComputationRequest const& request, SolutionSet const& solutionSet,
                             Cancelled const& cancelled, std::vector<double>& lengths, double& seconds) const
{
    std::atomic<bool> stop{false};
    seconds = computeTogether(
        solutionSet, request.getOptions(), &stop,
        [&](int, int, double) {
            if (cancelled())
                stop.store(true, std::memory_order_relaxed);
        },
        lengths);
    return seconds >= 0.0 && !stop.load(std::memory_order_relaxed);
}

void RequestComputation::abandon() const
{
    if (processesInJob() == 1)
        return;
    // A run stopped before it starts: rank 0 takes no point and ends the others' run at once (with a set
    // of its own that differs from theirs, they do not even start).
    const std::atomic<bool> stop{true};
    std::vector<double> lengths;
    computeTogether(SolutionSet(), ComputationRequest().getOptions(), &stop, DistributedCriticalLengths::Progress(),
                    lengths);
}

int RequestComputation::followRankZero() const
{
    std::string bytes;
    int status = 0;
    std::vector<double> lengths;
    while (MpiRequestChannel::waitForRequest(bytes, status)) {
        ComputationRequest request;
        if (bytes.size() == static_cast<size_t>(ComputationRequest::SIZE))
            request = ComputationRequest::decode(reinterpret_cast<unsigned char const*>(bytes.data()));
        std::unique_ptr<SolutionSet> solutionSet = buildSolutionSet(request);
        // A rank that cannot build the set (out of memory) still takes part, with another set: the ranks
        // then disagree and the computation ends on every rank instead of waiting for this one.
        if (!solutionSet)
            solutionSet.reset(new SolutionSet());
        computeTogether(*solutionSet, request.getOptions(), nullptr, DistributedCriticalLengths::Progress(), lengths);
    }
    return status;
}

double RequestComputation::computeTogether(SolutionSet const& solutionSet, ComputationOptions const& options,
                                           std::atomic<bool> const* stop,
                                           std::function<void(int, int, double)> const& progress,
                                           std::vector<double>& lengths) const
{
    std::unique_lock<std::mutex> claim(poolClaim, std::try_to_lock);
    DistributedCriticalLengths computation(solutionSet, options, threads, CriticalLengthMethod::CERTIFIED, stop,
                                           claim.owns_lock() ? pool.get() : nullptr);
    const double seconds = computation.run(lengths, progress, CANCEL_CHECK_SECONDS);
    if (computation.hadStalledRank())
        jobBroken = true;
    return seconds;
}

double RequestComputation::estimateSeconds(ComputationRequest const& request) const
{
    std::unique_ptr<SolutionSet> trial = request.buildTrialSolutionSet();
    if (!trial)
        return 0.0;
    std::vector<int> order(static_cast<size_t>(trial->getNumPoints()));
    std::iota(order.begin(), order.end(), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    const double seconds = ParallelCriticalLengths(*trial, request.getOptions(), 1, CriticalLengthMethod::CERTIFIED,
                                                   &stop)
                               .run(
                                   order,
                                   [&done](int, double, CriticalLengthEnd end) {
                                       if (end != CriticalLengthEnd::STOPPED)
                                           done.fetch_add(1);
                                   },
                                   [&stop](int, int, double elapsed) {
                                       if (elapsed >= TRIAL_SECONDS)
                                           stop.store(true);
                                   },
                                   TRIAL_SECONDS / 10);
    // A trial stopped before its first node still bounds the cost of one from below.
    const double perNode = seconds / std::max(1, done.load());
    return perNode * static_cast<double>(request.countPoints()) / (threads * processesInJob());
}

bool RequestComputation::computesAlone() const
{
    return processesInJob() == 1;
}

std::string RequestComputation::describeWorkers() const
{
    const int processes = processesInJob();
    const std::string perProcess = std::to_string(threads) + (threads == 1 ? " thread" : " threads");
    if (processes == 1)
        return perProcess;
    return std::to_string(processes) + " processes, " + perProcess + " on rank 0";
}
