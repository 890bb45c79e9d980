// The worker pool: the threads of each run, many runs one after the other on the same threads, a run
// that waits for the one under way, and whole meshes computed on a pool exactly as on one thread.
#include "CriticalLength.h"
#include "ParallelCriticalLengths.h"
#include "ReferenceRods.h"
#include "SolutionSet.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string ORACLE_DIR = std::string(QUELMAR_TEST_DATA_DIR) + "/oracle/";

// The lengths of every point computed one after the other on this thread, without any pool.
std::vector<double> computedInTurn(SolutionSet const& solutionSet)
{
    double params[CLP_SIZE];
    fillRodParameters(solutionSet, params);
    std::vector<double> lengths;
    for (int index = 0; index < solutionSet.getNumPoints(); ++index) {
        fillHelixParameters(solutionSet, index, params);
        lengths.push_back(computeCriticalLength(params, ReferenceRods::OPTIONS));
    }
    return lengths;
}

bool sameBits(std::vector<double> const& a, std::vector<double> const& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

// Each run calls the task once per worker index 0 .. workers - 1 (the count clamped to the pool), on
// the pool's own threads: the same few threads over many runs, never the caller's.
TEST(WorkerPoolTest, EachRunCallsEveryWorkerOnceOnThePoolsThreads)
{
    int const poolSize = 4;
    const struct
    {
        int asked;
        int workers;
    } cases[] = {{1, 1}, {3, 3}, {4, 4}, {9, 4}, {0, 1}, {-2, 1}};
    WorkerPool pool(poolSize);
    EXPECT_EQ(pool.size(), poolSize);
    std::mutex idsMutex;
    std::set<std::thread::id> ids;
    for (auto const& c : cases) {
        for (int run = 0; run < 50; ++run) {
            std::vector<std::atomic<int>> calls(poolSize + 8);
            pool.start(c.asked, [&](int worker) {
                calls.at(static_cast<size_t>(worker)).fetch_add(1);
                std::lock_guard<std::mutex> lock(idsMutex);
                ids.insert(std::this_thread::get_id());
            });
            pool.wait();
            for (size_t worker = 0; worker < calls.size(); ++worker)
                ASSERT_EQ(calls[worker].load(), static_cast<int>(worker) < c.workers ? 1 : 0)
                    << c.asked << " asked, run " << run << ", worker " << worker;
        }
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(poolSize));
    EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
}

// A run is under way until its last call returns; a run started meanwhile begins only after that.
TEST(WorkerPoolTest, ARunStartedDuringAnotherBeginsAfterItsEnd)
{
    WorkerPool pool(2);
    EXPECT_TRUE(pool.waitFor(std::chrono::microseconds(0))) << "nothing started yet";
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> firstRunEnds{0};
    pool.start(2, [&](int) {
        released.wait();
        firstRunEnds.fetch_add(1);
    });
    EXPECT_FALSE(pool.waitFor(std::chrono::microseconds(0)));
    std::atomic<int> endsSeenBySecondRun[2] = {{-1}, {-1}};
    std::thread starter(
        [&] { pool.start(2, [&](int worker) { endsSeenBySecondRun[worker].store(firstRunEnds.load()); }); });
    release.set_value();
    starter.join();
    pool.wait();
    EXPECT_EQ(endsSeenBySecondRun[0].load(), 2);
    EXPECT_EQ(endsSeenBySecondRun[1].load(), 2);
}

// Both reference rods' 30 x 30 meshes on one pool, each run after the other on its threads, with a run
// stopped at its first progress report in between: the whole runs equal the computation on one thread
// bit for bit (and the oracle); the stopped one has each point's full length or none.
TEST(WorkerPoolTest, WholeMeshesOnOnePoolEqualOneThreadAndTheOracle)
{
    WorkerPool pool(6);
    for (char const* rod : {"hyperboloid", "mu1mu2"}) {
        SCOPED_TRACE(rod);
        SolutionSet solutionSet;
        ASSERT_TRUE(ReferenceRods::setUp(rod, 30, solutionSet));
        const std::vector<double> expected = computedInTurn(solutionSet);
        const std::vector<ReferenceRods::Reference> references = ReferenceRods::read(ORACLE_DIR + rod + "-30.txt");
        ASSERT_EQ(references.size(), expected.size());
        for (ReferenceRods::Reference const& reference : references)
            ASSERT_TRUE(ReferenceRods::agrees(expected[reference.index], reference.length))
                << "node " << reference.index << ": " << expected[reference.index] << ", oracle " << reference.length;

        for (int threads : {6, 3, 1}) {
            std::vector<double> lengths;
            ParallelCriticalLengths(solutionSet, ReferenceRods::OPTIONS, threads, CriticalLengthMethod::CERTIFIED,
                                    nullptr, &pool)
                .run(lengths);
            EXPECT_TRUE(sameBits(lengths, expected)) << threads << " threads";

            std::atomic<bool> stop{false};
            ParallelCriticalLengths stopped(solutionSet, ReferenceRods::OPTIONS, threads,
                                            CriticalLengthMethod::CERTIFIED, &stop, &pool);
            stopped.run(
                lengths, [&stop](int, int, double) { stop.store(true); }, 0.0);
            ASSERT_EQ(lengths.size(), expected.size());
            for (size_t index = 0; index < lengths.size(); ++index)
                ASSERT_TRUE(lengths[index] == -1.0 || lengths[index] == expected[index]) << "node " << index;
        }
    }
}

// Many short runs in a row on a pool larger than the mesh's point count and smaller: every run whole.
TEST(WorkerPoolTest, ManyRunsInARowAreEachWhole)
{
    SolutionSet solutionSet;
    ASSERT_TRUE(ReferenceRods::setUp("hyperboloid", 3, solutionSet));
    const std::vector<double> expected = computedInTurn(solutionSet);
    for (int poolSize : {3, 32}) {
        WorkerPool pool(poolSize);
        for (int run = 0; run < 200; ++run) {
            std::vector<double> lengths;
            ParallelCriticalLengths(solutionSet, ReferenceRods::OPTIONS, 1 + run % 40, CriticalLengthMethod::CERTIFIED,
                                    nullptr, &pool)
                .run(lengths);
            ASSERT_TRUE(sameBits(lengths, expected)) << "pool of " << poolSize << ", run " << run;
        }
    }
}
