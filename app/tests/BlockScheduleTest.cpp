// BlockSchedule: every point handed out exactly once, also to threads claiming at once; block sizes
// within their bounds and shrinking as the points run out.
#include "BlockSchedule.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(BlockScheduleTest, BlockSizesFollowTheRemainingPoints)
{
    struct Case
    {
        char const* what;
        int numPoints;
        int totalThreads;
        int claimedBefore;
        int threads;
        int size;
    };
    const Case cases[] = {
        {"large mesh: capped at 64 points a thread", 10201, 8, 0, 2, 128},
        {"a quarter of the process's share", 200, 8, 0, 2, 12},
        {"never fewer points than threads", 1000, 8, 990, 4, 4},
        {"never more than remain", 1000, 8, 998, 4, 2},
        {"nothing left", 1000, 8, 1000, 4, 0},
        {"a process alone", 1000, 1, 0, 1, 64},
        {"no threads counts as one", 100, 0, 99, 0, 1},
    };
    // The count of every process's threads may also be set after the schedule is made.
    for (Case const& c : cases) {
        for (bool totalSetLater : {false, true}) {
            BlockSchedule schedule(c.numPoints, totalSetLater ? 1 : c.totalThreads);
            if (totalSetLater)
                schedule.setTotalThreads(c.totalThreads);
            int begin = 0;
            int end = 0;
            if (c.claimedBefore > 0) {
                ASSERT_TRUE(schedule.claim(c.claimedBefore, begin, end)) << c.what;
            }
            EXPECT_EQ(schedule.blockSize(c.threads), c.size) << c.what << (totalSetLater ? ", total set later" : "");
        }
    }
}

TEST(BlockScheduleTest, ClaimsCoverEveryPointOnceUntilClosed)
{
    int const numPoints = 5000;
    BlockSchedule schedule(numPoints, 8);
    std::vector<std::vector<int>> claimedBy(8);
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([&schedule, &claimed = claimedBy[k], k] {
            int begin = 0;
            int end = 0;
            while (schedule.claim(schedule.blockSize(1 + k % 3), begin, end))
                for (int index = begin; index < end; ++index)
                    claimed.push_back(index);
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<int> times(numPoints, 0);
    for (std::vector<int> const& claimed : claimedBy)
        for (int index : claimed)
            ++times[index];
    EXPECT_EQ(times, std::vector<int>(numPoints, 1));
    EXPECT_EQ(schedule.remaining(), 0);

    BlockSchedule closed(100, 2);
    closed.close();
    int begin = -1;
    int end = -1;
    EXPECT_FALSE(closed.claim(10, begin, end));
    EXPECT_EQ(closed.remaining(), 0);
}

// A schedule that goes on where an earlier one was closed: it hands out the points from there on, and
// closing tells where its own hand-out ended.
TEST(BlockScheduleTest, AScheduleGoesOnWhereAClosedOneEnded)
{
    BlockSchedule earlier(100, 2);
    int begin = -1;
    int end = -1;
    ASSERT_TRUE(earlier.claim(30, begin, end));
    EXPECT_EQ(earlier.close(), 30);
    EXPECT_EQ(earlier.close(), 100);

    BlockSchedule later(100, 2, 30);
    EXPECT_EQ(later.remaining(), 70);
    ASSERT_TRUE(later.claim(5, begin, end));
    EXPECT_EQ(begin, 30);
    EXPECT_EQ(end, 35);
    EXPECT_EQ(later.close(), 35);
    for (int first : {-5, 100, 150})
        EXPECT_EQ(BlockSchedule(100, 2, first).remaining(), first < 0 ? 100 : 0) << first;
}
