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
#include <cstring>
#include <iterator>
#include <map>
#include <numeric>

namespace {
int processesInJob()
{
    if (!MpiSession::isActive())
        return 1;
    int size = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    return size;
}

// What rank 0 hands the other ranks for one share: the task's number, the first point of the share,
// the numbers of the tasks under way (a rank drops the solution sets of the others), and the request's
// bytes. Within one job, so in the processes' own byte order.
struct Share
{
    uint64_t task = 0;
    int64_t first = 0;
    std::vector<uint64_t> tasksUnderWay;
    ComputationRequest request;

    std::string encode() const
    {
        const uint64_t count = tasksUnderWay.size();
        std::string bytes;
        append(bytes, &task, sizeof(task));
        append(bytes, &first, sizeof(first));
        append(bytes, &count, sizeof(count));
        append(bytes, tasksUnderWay.data(), count * sizeof(uint64_t));
        unsigned char requestBytes[ComputationRequest::SIZE];
        request.encode(requestBytes);
        append(bytes, requestBytes, sizeof(requestBytes));
        return bytes;
    }

    // False when bytes are not a share (rank 0 sends none such; the share is then computed by nobody).
    bool decode(std::string const& bytes)
    {
        size_t offset = 0;
        uint64_t count = 0;
        if (!take(bytes, offset, &task, sizeof(task)) || !take(bytes, offset, &first, sizeof(first))
            || !take(bytes, offset, &count, sizeof(count)) || count > (bytes.size() - offset) / sizeof(uint64_t))
            return false;
        tasksUnderWay.resize(count);
        if (!take(bytes, offset, tasksUnderWay.data(), count * sizeof(uint64_t))
            || bytes.size() - offset != static_cast<size_t>(ComputationRequest::SIZE))
            return false;
        request = ComputationRequest::decode(reinterpret_cast<unsigned char const*>(bytes.data() + offset));
        return true;
    }

private:
    static void append(std::string& bytes, void const* data, size_t size)
    {
        bytes.append(static_cast<char const*>(data), size);
    }
    static bool take(std::string const& bytes, size_t& offset, void* data, size_t size)
    {
        if (bytes.size() - offset < size)
            return false;
        std::memcpy(data, bytes.data() + offset, size);
        offset += size;
        return true;
    }
};
} // namespace

char const* const RequestComputation::JOB_BROKEN = "a process of the MPI job stopped answering";

RequestComputation::RequestComputation(int threads) : threads(threads), pool(new WorkerPool(threads)) {}

RequestComputation::~RequestComputation() = default;

uint64_t RequestComputation::beginTask() const
{
    std::lock_guard<std::mutex> lock(tasksMutex);
    tasks.insert(nextTask);
    return nextTask++;
}

void RequestComputation::endTask(uint64_t task) const
{
    std::lock_guard<std::mutex> lock(tasksMutex);
    tasks.erase(task);
}

std::unique_ptr<SolutionSet> RequestComputation::buildSolutionSet(ComputationRequest const& request) const
{
    // A pool busy with another request would make this one wait for that computation's end.
    std::unique_lock<std::mutex> claim(poolClaim, std::try_to_lock);
    if (!claim.owns_lock())
        return request.buildSolutionSet();
    return request.buildSolutionSet(pool->size(), ComputationParameterFile::runOn(*pool));
}

void RequestComputation::announce(ComputationRequest const& request, uint64_t task, int first) const
{
    Share share;
    share.task = task;
    share.first = first;
    share.request = request;
    {
        std::lock_guard<std::mutex> lock(tasksMutex);
        share.tasksUnderWay.assign(tasks.begin(), tasks.end());
    }
    MpiRequestChannel::sendRequest(share.encode());
}

void RequestComputation::abandon() const
{
    if (processesInJob() == 1)
        return;
    // A run stopped before it starts: rank 0 takes no point and ends the others' run at once (with a set
    // of its own that differs from theirs, they do not even start).
    const std::atomic<bool> stop{true};
    std::vector<double> lengths;
    int end = 0;
    computeShare(SolutionSet(), ComputationRequest().getOptions(), 0, &stop, nullptr, Progress(), lengths, end);
}

int RequestComputation::followRankZero() const
{
    std::string bytes;
    int status = 0;
    std::vector<double> lengths;
    // The solution sets of the tasks whose computation is to go on.
    std::map<uint64_t, std::unique_ptr<SolutionSet>> kept;
    while (!jobBroken && MpiRequestChannel::waitForRequest(bytes, status)) {
        Share share;
        bool const valid = share.decode(bytes);
        for (auto entry = kept.begin(); entry != kept.end();)
            entry = std::count(share.tasksUnderWay.begin(), share.tasksUnderWay.end(), entry->first) != 0
                        ? std::next(entry)
                        : kept.erase(entry);
        std::unique_ptr<SolutionSet> solutionSet = std::move(kept[share.task]);
        kept.erase(share.task);
        if (!solutionSet && valid)
            solutionSet = buildSolutionSet(share.request);
        // A rank that cannot build the set (out of memory) still takes part, with another set: the ranks
        // then disagree and the computation ends on every rank instead of waiting for this one.
        if (!solutionSet)
            solutionSet.reset(new SolutionSet());
        int end = 0;
        computeShare(*solutionSet, share.request.getOptions(), static_cast<int>(share.first), nullptr, nullptr,
                     Progress(), lengths, end);
        if (valid && end < solutionSet->getNumPoints())
            kept[share.task] = std::move(solutionSet);
    }
    return status;
}

// NOLINTBEGIN(bugprone-easily-swappable-parameters): two flags, named: stop, then pause
double RequestComputation::computeShare(SolutionSet const& solutionSet, ComputationOptions const& options, int first,
                                        std::atomic<bool> const* stop, std::atomic<bool> const* pause,
                                        Progress const& progress, std::vector<double>& lengths, int& end) const
// NOLINTEND(bugprone-easily-swappable-parameters)
{
    std::unique_lock<std::mutex> claim(poolClaim, std::try_to_lock);
    DistributedCriticalLengths computation(solutionSet, options, threads, CriticalLengthMethod::CERTIFIED, stop,
                                           claim.owns_lock() ? pool.get() : nullptr);
    double const seconds = computation.runFrom(first, pause, lengths, progress, PROGRESS_SECONDS);
    end = computation.getEnd();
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
    double const seconds = ParallelCriticalLengths(*trial, request.getOptions(), 1, CriticalLengthMethod::CERTIFIED,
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
    double const perNode = seconds / std::max(1, done.load());
    return perNode * static_cast<double>(request.countPoints()) / (threads * processesInJob());
}

bool RequestComputation::computesAlone() const
{
    return processesInJob() == 1;
}

std::string RequestComputation::describeWorkers() const
{
    int const processes = processesInJob();
    const std::string perProcess = std::to_string(threads) + (threads == 1 ? " thread" : " threads");
    if (processes == 1)
        return perProcess;
    return std::to_string(processes) + " processes, " + perProcess + " on rank 0";
}
