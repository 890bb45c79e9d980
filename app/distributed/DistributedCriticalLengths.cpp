#include "DistributedCriticalLengths.h"

#include "BlockSchedule.h"
#include "MpiSession.h"
#include "PointQueue.h"
#include "SolutionSet.h"
#include "WorkerPool.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <numeric>
#include <thread>

namespace {

// Messages of a run, on the session's communicator of computations (MpiSession::computations()).
enum Tag {
    TAG_REQUEST = 1, // other rank -> 0: int, the points it has done; asks for a block
    TAG_BLOCK,       // 0 -> other rank: int[2], the block [begin, end); empty when no points remain
    TAG_RESULTS,     // other rank -> 0: doubles, its points over the work bound, then its lengths block by block
    TAG_STOP,        // 0 -> other rank: end the current points at once
    TAG_END,         // 0 -> other rank: int[2], the points over the work bound on every rank and the end of the
                     // computed points (getEnd()); the run is over
    TAG_ALIVE        // other rank -> 0: empty; it still computes (sent every HEARTBEAT)
};

// A computing rank tells rank 0 that it is alive this often; rank 0 takes a rank that has sent nothing
// for STALL_LIMIT as stopped (a stopped process, a hung host) and ends the run without it. Once the run is
// halted, every rank reports at once: one that has not within HALT_GRACE is taken as stopped too, so a
// stop never waits for a stopped rank. The ranks agree on a computation within AGREE_LIMIT (they may be
// building a large mesh meanwhile).
const int64_t HEARTBEAT_US = 1000000;
const int64_t STALL_LIMIT_US = 10000000;
const int64_t HALT_GRACE_US = 2000000;
const int64_t AGREE_LIMIT_US = 20000000;

// Pauses of a thread that polls for messages and found none (a blocking MPI wait would keep a core
// busy). Rank 0 answers requests within IDLE_PAUSE, short against a block's cost (milliseconds), and
// another rank waiting for an answer looks as often; otherwise it sleeps until its points run low,
// looking for a stop at least every STOP_PAUSE. Shorter pauses cost the computing threads more than
// they gain: the polling thread then takes a good share of a core on a busy host.
auto const IDLE_PAUSE = std::chrono::microseconds(100);
auto const STOP_PAUSE = std::chrono::microseconds(1000);

// Size of the parameter vector of SolutionSet::getComputationParameters: ranges, K, uHat, vHat.
int const COMPUTATION_PARAMETERS = 19;
// Everything a point's result depends on: the mesh (points, divisions, parametrization), the method,
// the four options and the computation parameters.
int const DESCRIPTION_SIZE = 9 + COMPUTATION_PARAMETERS;

struct Block
{
    int begin;
    int end;
};

// Waits for the requests to complete, looking every IDLE_PAUSE (MPI's own wait keeps a core busy); false
// when giveUp says so first.
bool waitWithPauses(MPI_Request* requests, int count, std::function<bool()> const& giveUp)
{
    int done = 0;
    for (MPI_Testall(count, requests, &done, MPI_STATUSES_IGNORE); done == 0;
         MPI_Testall(count, requests, &done, MPI_STATUSES_IGNORE)) {
        if (giveUp())
            return false;
        std::this_thread::sleep_for(IDLE_PAUSE);
    }
    return true;
}

bool jobHasSeveralProcesses()
{
    if (!MpiSession::isActive())
        return false;
    int size = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    return size > 1;
}

} // namespace

DistributedCriticalLengths::DistributedCriticalLengths(SolutionSet const& solutionSet,
                                                       ComputationOptions const& options, int threads,
                                                       CriticalLengthMethod method, std::atomic<bool> const* stop,
                                                       WorkerPool* pool)
    : solutionSet(solutionSet), options(options),
      threads(std::max(1, std::min({threads, solutionSet.getNumPoints(), pool ? pool->size() : threads}))),
      method(method), stop(stop), pool(pool), totalThreads(this->threads),
      loop(solutionSet, this->options, method, &halted)
{
}

DistributedCriticalLengths::~DistributedCriticalLengths() = default;

double DistributedCriticalLengths::run(std::vector<double>& lengths, Progress const& progress, double progressInterval,
                                       Finished const& finished)
{
    if (!jobHasSeveralProcesses()) {
        ParallelCriticalLengths alone(solutionSet, options, threads, method, stop, pool);
        double const seconds = alone.run(lengths, progress, progressInterval, finished);
        overWorkBound = alone.getOverWorkBound();
        end = solutionSet.getNumPoints();
        return seconds;
    }
    lengths.assign(static_cast<size_t>(solutionSet.getNumPoints()), -1.0);
    double const seconds = runFrom(0, nullptr, lengths, progress, progressInterval);
    // The other processes' lengths arrive at the end, all at once.
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    if (seconds >= 0.0 && rank == 0 && finished)
        finished(lengths.data(), 0, static_cast<int>(lengths.size()));
    return seconds;
}

double DistributedCriticalLengths::runFrom(int first, std::atomic<bool> const* pause, std::vector<double>& lengths,
                                           Progress const& progress, double progressInterval)
{
    int const numPoints = solutionSet.getNumPoints();
    first = std::max(0, std::min(first, numPoints));
    if (lengths.size() != static_cast<size_t>(numPoints))
        lengths.assign(static_cast<size_t>(numPoints), -1.0);
    end = numPoints;
    if (!jobHasSeveralProcesses()) {
        std::vector<int> order(static_cast<size_t>(numPoints - first));
        std::iota(order.begin(), order.end(), first);
        ParallelCriticalLengths alone(solutionSet, options, threads, method, stop, pool);
        double const seconds = alone.run(
            order, [&lengths](int index, double length, CriticalLengthEnd) { lengths[index] = length; }, progress,
            progressInterval);
        overWorkBound = alone.getOverWorkBound();
        return seconds;
    }
    const int64_t start = getTime();
    halted = false;
    stalled = false;
    stalledRank = -1;
    overWorkBound = 0;
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    BlockSchedule schedule(numPoints, threads, first);
    // Rank 0's threads take points at once: the other ranks may still be rebuilding their solution set
    // from the request, and join as soon as they agree on the computation.
    if (rank == 0) {
        halted = stop != nullptr && stop->load();
        startThreads(
            [&](int& index) {
                int claimedEnd = 0;
                return !halted && schedule.claim(1, index, claimedEnd);
            },
            lengths);
    }
    // Every run leaves no message behind (each request is answered, each stop and result taken before
    // the end), so the runs one after the other share the session's communicator.
    const MPI_Comm comm = MpiSession::computations();
    bool const agreed = agreeOnComputation(comm);
    schedule.setTotalThreads(totalThreads);
    if (agreed && rank == 0) {
        coordinate(comm, schedule, pause, lengths, progress, progressInterval, start);
        if (stalled)
            return -1.0;
    } else if (agreed) {
        work(comm, lengths);
    } else if (rank == 0) {
        halted = true;
        joinThreads();
        lengths.assign(lengths.size(), -1.0);
    }
    return agreed ? (getTime() - start) / 1e6 : -1.0;
}

bool DistributedCriticalLengths::agreeOnComputation(MPI_Comm comm)
{
    // This process's threads, then everything a point's result depends on.
    int const count = 1 + DESCRIPTION_SIZE;
    double mine[count];
    mine[0] = threads;
    mine[1] = solutionSet.getNumPoints();
    mine[2] = solutionSet.getHDiv();
    mine[3] = solutionSet.getVDiv();
    mine[4] = solutionSet.getParametrizType();
    mine[5] = static_cast<int>(method);
    const std::array<double, ComputationOptions::COUNT> optionValues = options.toArray();
    std::copy(optionValues.begin(), optionValues.end(), mine + 6);
    solutionSet.getComputationParameters(mine + 10);
    int size = 1;
    MPI_Comm_size(comm, &size);
    std::vector<double> everyRank(static_cast<size_t>(size) * count);
    // One collective for both, so that the run's start waits for the other ranks only once.
    MPI_Request gathered;
    MPI_Iallgather(mine, count, MPI_DOUBLE, everyRank.data(), count, MPI_DOUBLE, comm, &gathered);
    // Every rank gives up on a rank that does not come within AGREE_LIMIT (rank 0 within HALT_GRACE of a
    // stop): that rank has stopped, and the job cannot go on (the collective left pending cannot be taken
    // up again), so it is to be aborted.
    const int64_t start = getTime();
    int64_t stoppedAt = 0;
    auto const giveUp = [&] {
        const int64_t now = getTime();
        if (stop != nullptr && stoppedAt == 0 && stop->load())
            stoppedAt = now;
        return now - start > AGREE_LIMIT_US || (stoppedAt != 0 && now - stoppedAt > HALT_GRACE_US);
    };
    if (!waitWithPauses(&gathered, 1, giveUp)) {
        stalled = true;
        return false;
    }
    // Every rank compares every rank's computation with rank 0's, so all come to the same answer.
    bool agreed = true;
    threadsOfRank.assign(static_cast<size_t>(size), 0);
    totalThreads = 0;
    for (int rank = 0; rank < size; ++rank) {
        double const* theirs = everyRank.data() + static_cast<size_t>(rank) * count;
        threadsOfRank[rank] = static_cast<int>(theirs[0]);
        totalThreads += threadsOfRank[rank];
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): same bits on purpose, NaN included
        agreed = agreed && std::memcmp(theirs + 1, everyRank.data() + 1, DESCRIPTION_SIZE * sizeof(double)) == 0;
    }
    return agreed;
}

void DistributedCriticalLengths::coordinate(MPI_Comm comm, BlockSchedule& schedule, std::atomic<bool> const* pause,
                                            std::vector<double>& lengths, Progress const& progress,
                                            double progressInterval, int64_t start)
{
    int const size = static_cast<int>(threadsOfRank.size());
    std::vector<std::vector<Block>> given(static_cast<size_t>(size));
    std::vector<int> doneOnRank(static_cast<size_t>(size), 0);
    std::vector<bool> reported(static_cast<size_t>(size), false);
    int ranksComputing = size - 1;
    int remoteOverBound = 0;
    std::vector<int64_t> lastHeard(static_cast<size_t>(size), getTime());
    int64_t haltedAt = 0;
    bool paused = false;

    auto haltEveryRank = [&] {
        halted = true;
        haltedAt = getTime();
        schedule.close();
        for (int other = 1; other < size; ++other)
            if (!reported[other])
                MPI_Send(nullptr, 0, MPI_INT, other, TAG_STOP, comm);
    };
    auto answerRequest = [&](int source) {
        int block[2] = {0, 0};
        MPI_Recv(&doneOnRank[source], 1, MPI_INT, source, TAG_REQUEST, comm, MPI_STATUS_IGNORE);
        if (!halted && schedule.claim(schedule.blockSize(threadsOfRank[source]), block[0], block[1]))
            given[source].push_back(Block{block[0], block[1]});
        MPI_Send(block, 2, MPI_INT, source, TAG_BLOCK, comm);
    };
    auto takeResults = [&](int source, MPI_Status& status) {
        int count = 0;
        MPI_Get_count(&status, MPI_DOUBLE, &count);
        std::vector<double> results(static_cast<size_t>(std::max(count, 1)), 0.0);
        MPI_Recv(results.data(), count, MPI_DOUBLE, source, TAG_RESULTS, comm, MPI_STATUS_IGNORE);
        remoteOverBound += static_cast<int>(results[0]);
        size_t next = 1;
        for (Block const& block : given[source])
            for (int index = block.begin; index < block.end && next < results.size(); ++index)
                lengths[index] = results[next++];
        doneOnRank[source] = static_cast<int>(next - 1);
        reported[source] = true;
        --ranksComputing;
    };

    if (halted || (stop != nullptr && stop->load()))
        haltEveryRank();
    int64_t nextProgress = start + static_cast<int64_t>(progressInterval * 1e6);
    while (ranksComputing > 0 || loop.getRunningThreads() > 0) {
        int arrived = 0;
        MPI_Status status;
        MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, comm, &arrived, &status);
        if (arrived != 0)
            lastHeard[status.MPI_SOURCE] = getTime();
        if (arrived != 0 && status.MPI_TAG == TAG_REQUEST)
            answerRequest(status.MPI_SOURCE);
        else if (arrived != 0 && status.MPI_TAG == TAG_RESULTS)
            takeResults(status.MPI_SOURCE, status);
        else if (arrived != 0 && status.MPI_TAG == TAG_ALIVE)
            MPI_Recv(nullptr, 0, MPI_INT, status.MPI_SOURCE, TAG_ALIVE, comm, MPI_STATUS_IGNORE);
        stalledRank = findStalledRank(lastHeard, reported, haltedAt);
        if (stalledRank >= 0) {
            // The run ends without it; the job cannot go on (the caller ends it).
            stalled = true;
            halted = true;
            schedule.close();
            joinThreads();
            return;
        }
        if (!halted && stop != nullptr && stop->load())
            haltEveryRank();
        // A pause hands out nothing more; the points handed out are computed and reported as usual.
        if (!paused && !halted && pause != nullptr && pause->load()) {
            paused = true;
            end = schedule.close();
        }
        if (progress && getTime() >= nextProgress) {
            int done = loop.getPointsDone();
            for (int other = 1; other < size; ++other)
                done += doneOnRank[other];
            progress(done, solutionSet.getNumPoints(), (getTime() - start) / 1e6);
            nextProgress = getTime() + static_cast<int64_t>(progressInterval * 1e6);
        }
        if (arrived == 0)
            std::this_thread::sleep_for(IDLE_PAUSE);
    }
    joinThreads();
    overWorkBound = loop.getOverWorkBound() + remoteOverBound;
    // A halted run is not to be gone on with, paused or not.
    if (halted)
        end = solutionSet.getNumPoints();
    int endOfRun[2] = {overWorkBound, end};
    for (int other = 1; other < size; ++other)
        MPI_Send(endOfRun, 2, MPI_INT, other, TAG_END, comm);
}

int DistributedCriticalLengths::findStalledRank(std::vector<int64_t> const& lastHeard,
                                                std::vector<bool> const& reported, int64_t haltedAt) const
{
    const int64_t now = getTime();
    for (size_t other = 1; other < lastHeard.size(); ++other) {
        if (reported[other])
            continue;
        if (now - lastHeard[other] > STALL_LIMIT_US || (haltedAt != 0 && now - haltedAt > HALT_GRACE_US))
            return static_cast<int>(other);
    }
    return -1;
}

void DistributedCriticalLengths::work(MPI_Comm comm, std::vector<double>& lengths)
{
    int const numPoints = solutionSet.getNumPoints();
    PointQueue queue;
    std::vector<Block> given;
    startThreads([&](int& index) { return !halted && queue.take(index); }, lengths);

    // One request is open at a time; it goes out while a block's worth of points still waits, so that the
    // answer arrives before the threads run dry even when rank 0 is slow to answer (on a busy host). A stop is watched
    // for until the last thread has ended.
    int lead = threads;
    bool requestOpen = false;
    bool moreToCome = true;
    int block[2] = {0, 0};
    MPI_Request reply = MPI_REQUEST_NULL;
    int64_t lastSent = getTime();
    while (moreToCome || requestOpen || loop.getRunningThreads() > 0) {
        bool busy = false;
        if (getTime() - lastSent >= HEARTBEAT_US) {
            MPI_Send(nullptr, 0, MPI_INT, 0, TAG_ALIVE, comm);
            lastSent = getTime();
        }
        if (!requestOpen && moreToCome && queue.unclaimed() < lead) {
            int done = loop.getPointsDone();
            MPI_Send(&done, 1, MPI_INT, 0, TAG_REQUEST, comm);
            MPI_Irecv(block, 2, MPI_INT, 0, TAG_BLOCK, comm, &reply);
            requestOpen = busy = true;
        }
        int arrived = 0;
        if (requestOpen)
            MPI_Test(&reply, &arrived, MPI_STATUS_IGNORE);
        if (arrived != 0) {
            requestOpen = false;
            busy = true;
            bool const valid = 0 <= block[0] && block[0] < block[1] && block[1] <= numPoints;
            // A block that crossed a stop is reported back with no lengths (-1), as rank 0 expects it.
            if (valid)
                given.push_back(Block{block[0], block[1]});
            if (valid && moreToCome) {
                queue.add(block[0], block[1]);
                lead = std::max(threads, block[1] - block[0]);
            } else {
                moreToCome = false;
            }
        }
        int stopped = 0;
        if (!halted)
            MPI_Iprobe(0, TAG_STOP, comm, &stopped, MPI_STATUS_IGNORE);
        if (stopped != 0) {
            MPI_Recv(nullptr, 0, MPI_INT, 0, TAG_STOP, comm, MPI_STATUS_IGNORE);
            halted = true;
            moreToCome = false;
            busy = true;
        }
        if (!moreToCome)
            queue.close();
        if (busy)
            continue;
        if (requestOpen)
            std::this_thread::sleep_for(IDLE_PAUSE);
        else if (moreToCome)
            queue.waitUntilFewer(lead, STOP_PAUSE);
        else
            std::this_thread::sleep_for(STOP_PAUSE);
    }
    joinThreads();

    std::vector<double> results(1, static_cast<double>(loop.getOverWorkBound()));
    for (Block const& part : given)
        results.insert(results.end(), lengths.begin() + part.begin, lengths.begin() + part.end);
    MPI_Send(results.data(), static_cast<int>(results.size()), MPI_DOUBLE, 0, TAG_RESULTS, comm);
    // A stop may cross the results on the way; the end carries the job's count of points over the bound.
    for (;;) {
        int arrived = 0;
        MPI_Status status;
        MPI_Iprobe(0, MPI_ANY_TAG, comm, &arrived, &status);
        if (arrived == 0) {
            std::this_thread::sleep_for(IDLE_PAUSE);
        } else if (status.MPI_TAG == TAG_END) {
            int endOfRun[2] = {0, 0};
            MPI_Recv(endOfRun, 2, MPI_INT, 0, TAG_END, comm, MPI_STATUS_IGNORE);
            overWorkBound = endOfRun[0];
            end = endOfRun[1];
            return;
        } else {
            MPI_Recv(nullptr, 0, MPI_INT, 0, status.MPI_TAG, comm, MPI_STATUS_IGNORE);
        }
    }
}

void DistributedCriticalLengths::startThreads(PointWorkerLoop::NextPoint const& nextPoint, std::vector<double>& lengths)
{
    // Each point is handed out once, so the threads write distinct elements and need no lock.
    loop.start(workers(), threads, nextPoint,
               [&lengths](int index, double length, CriticalLengthEnd) { lengths[index] = length; });
}

void DistributedCriticalLengths::joinThreads()
{
    workers().wait();
}

WorkerPool& DistributedCriticalLengths::workers()
{
    if (pool != nullptr)
        return *pool;
    if (!ownPool)
        ownPool.reset(new WorkerPool(threads));
    return *ownPool;
}
