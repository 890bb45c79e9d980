// PointQueue: points in the order of their blocks, each to one thread; a thread waiting on an empty
// queue gets the next block's point, or false once the queue is closed.
#include "PointQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

TEST(PointQueueTest, PointsComeInBlockOrderAndEndWhenClosedAndEmpty)
{
    PointQueue queue;
    queue.add(5, 8);
    queue.add(3, 3); // empty: ignored
    queue.add(0, 2);
    EXPECT_EQ(queue.unclaimed(), 5);
    queue.close();
    std::vector<int> taken;
    int index = -1;
    while (queue.take(index))
        taken.push_back(index);
    EXPECT_EQ(taken, (std::vector<int>{5, 6, 7, 0, 1}));
    EXPECT_EQ(queue.unclaimed(), 0);
}

TEST(PointQueueTest, WaitingThreadsGetLaterBlocksEachPointOnce)
{
    PointQueue queue;
    std::vector<std::vector<int>> takenBy(4);
    std::vector<std::thread> threads;
    for (std::vector<int>& taken : takenBy)
        threads.emplace_back([&queue, &taken] {
            int index = 0;
            while (queue.take(index))
                taken.push_back(index);
        });
    // The threads wait on the empty queue (or have not started yet): either way they must get every point.
    for (int begin = 0; begin < 1000; begin += 10)
        queue.add(begin, begin + 10);
    queue.close();
    for (std::thread& thread : threads)
        thread.join();
    std::vector<int> times(1000, 0);
    for (std::vector<int> const& taken : takenBy)
        for (int index : taken)
            ++times[index];
    EXPECT_EQ(times, std::vector<int>(1000, 1));
}

// The thread that feeds the queue sleeps until it runs low: it wakes once a consumer has taken enough.
TEST(PointQueueTest, WaitingForFewerPointsEndsWhenEnoughAreTaken)
{
    PointQueue queue;
    queue.add(0, 10);
    std::thread consumer([&queue] {
        int index = 0;
        for (int taken = 0; taken < 8 && queue.take(index); ++taken) {
        }
    });
    // The limit only bounds a broken wait; a working one returns as the eighth point is taken.
    queue.waitUntilFewer(3, std::chrono::minutes(1));
    EXPECT_LT(queue.unclaimed(), 3);
    consumer.join();
    EXPECT_EQ(queue.unclaimed(), 2);
}
