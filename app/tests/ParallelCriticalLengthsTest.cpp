// The worker pool over an explicit order of points: the order in which points are handed out, the
// serialised stores, points outside the mesh and the shared stop flag.
#include "ParallelCriticalLengths.h"
#include "SolutionSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <vector>

namespace {

// Options that keep each point cheap: a short maximal length.
const ComputationOptions OPTIONS{1e-10, 1e-10, 2.0, 1e60};

class ParallelCriticalLengthsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        solutionSet.setMeshParameters(12, 12);
        solutionSet.computeData();
    }

    // Every point, from the last index to the first: an order unlike the index order.
    std::vector<int> reversedOrder() const
    {
        std::vector<int> order(static_cast<size_t>(solutionSet.getNumPoints()));
        std::iota(order.rbegin(), order.rend(), 0);
        return order;
    }

    SolutionSet solutionSet;
};

} // namespace

// Points are handed out in the given order, one at a time: when the k-th store (from 0) happens, at
// most threads - 1 other points are still being computed, so the point stored lies at most
// k + threads - 1 places down the order. A pool that split the order into one block per worker
// would store points from far down the order at once.
TEST_F(ParallelCriticalLengthsTest, PointsAreTakenInTheGivenOrder)
{
    const std::vector<int> order = reversedOrder();
    std::vector<int> position(order.size());
    for (size_t k = 0; k < order.size(); ++k)
        position[order[k]] = static_cast<int>(k);
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        ParallelCriticalLengths pool(solutionSet, OPTIONS, threads);
        std::vector<int> stored; // appended without a lock: the stores are serialised
        pool.run(order, [&stored](int index, double, CriticalLengthEnd) { stored.push_back(index); });
        ASSERT_EQ(stored.size(), order.size());
        for (size_t k = 0; k < stored.size(); ++k)
            ASSERT_LE(position[stored[k]], static_cast<int>(k) + threads - 1) << "store " << k;
        std::sort(stored.begin(), stored.end());
        EXPECT_TRUE(std::adjacent_find(stored.begin(), stored.end()) == stored.end()) << "a point stored twice";
    }
}

// Each result reaches the store with its own point, equal to what the index-ordered run computes.
TEST_F(ParallelCriticalLengthsTest, StoredLengthsMatchTheIndexOrderedRun)
{
    std::vector<double> expected;
    ParallelCriticalLengths(solutionSet, OPTIONS, 1).run(expected);
    std::vector<double> stored(expected.size(), 99.0);
    std::atomic<int> storesAtOnce{0};
    ParallelCriticalLengths pool(solutionSet, OPTIONS, 6);
    pool.run(reversedOrder(), [&](int index, double length, CriticalLengthEnd end) {
        EXPECT_EQ(storesAtOnce.fetch_add(1), 0) << "two stores overlap";
        EXPECT_EQ(end, CriticalLengthEnd::COMPUTED);
        stored[index] = length;
        storesAtOnce.fetch_sub(1);
    });
    EXPECT_EQ(stored, expected);
}

TEST_F(ParallelCriticalLengthsTest, IndicesOutsideTheMeshAreSkipped)
{
    int const numPoints = solutionSet.getNumPoints();
    const std::vector<int> order = {-1, 5, numPoints, 7, -1000000, numPoints + 50};
    std::vector<int> stored;
    ParallelCriticalLengths(solutionSet, OPTIONS, 4).run(order, [&stored](int index, double, CriticalLengthEnd) {
        stored.push_back(index);
    });
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<int>{5, 7}));
}

TEST_F(ParallelCriticalLengthsTest, NoPointIsTakenOnceTheStopFlagIsSet)
{
    const std::atomic<bool> stop{true};
    int stores = 0;
    ParallelCriticalLengths pool(solutionSet, OPTIONS, 4, CriticalLengthMethod::CERTIFIED, &stop);
    pool.run(reversedOrder(), [&stores](int, double, CriticalLengthEnd) { ++stores; });
    EXPECT_EQ(stores, 0);
}

TEST_F(ParallelCriticalLengthsTest, AnEmptyOrderEndsAtOnce)
{
    int stores = 0;
    ParallelCriticalLengths(solutionSet, OPTIONS, 4).run(std::vector<int>(), [&stores](int, double, CriticalLengthEnd) {
        ++stores;
    });
    EXPECT_EQ(stores, 0);
}

// The lengths known are handed to finished in index order while the run goes: each call takes up where
// the one before ended, the last ends at the last point, and every length handed out is the one the run
// returns (also after a stop, which leaves -1 for the points it cut off).
TEST_F(ParallelCriticalLengthsTest, KnownLengthsAreHandedOutInIndexOrder)
{
    solutionSet.setMeshParameters(60, 60);
    solutionSet.computeData();
    std::vector<double> expected;
    ParallelCriticalLengths(solutionSet, OPTIONS, 1).run(expected);
    struct Case
    {
        int threads;
        bool stopAfterFirstCall;
    };
    for (Case const& c : {Case{1, false}, Case{5, false}, Case{5, true}}) {
        SCOPED_TRACE(c.threads);
        std::atomic<bool> stop{false};
        ParallelCriticalLengths pool(solutionSet, OPTIONS, c.threads, CriticalLengthMethod::CERTIFIED, &stop);
        std::vector<double> handedOut;
        std::vector<double> lengths;
        pool.run(lengths, ParallelCriticalLengths::Progress(), 1e-4, [&](double const* known, int begin, int end) {
            EXPECT_EQ(begin, static_cast<int>(handedOut.size()));
            EXPECT_LT(begin, end);
            handedOut.insert(handedOut.end(), known + begin, known + end);
            if (c.stopAfterFirstCall)
                stop = true;
        });
        EXPECT_EQ(handedOut, lengths);
        if (!c.stopAfterFirstCall)
            EXPECT_EQ(lengths, expected);
    }
}
