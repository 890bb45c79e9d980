// ComputationTurns with one request computing at a time (an MPI job's server): a request that passes its
// turn on lets the waiting ones in, in the order they came, and waits behind them (round-robin); nobody
// waiting, it keeps its turn. Every wait here is on a condition, with a bound only against a hang.
#include "ComputationTurns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

int const CHECK_MS = 5;

bool neverGiveUp()
{
    return false;
}

bool alwaysGiveUp()
{
    return true;
}

// Waits until condition holds; false when it still does not after a minute (a hang).
bool waitUntil(std::function<bool()> const& condition)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

} // namespace

TEST(ComputationTurnsTest, ARequestThatPassesItsTurnOnWaitsBehindTheOthers)
{
    ComputationTurns turns(1, 4);
    uint64_t first = 0;
    ASSERT_EQ(turns.waitForTurn(neverGiveUp, CHECK_MS, first), ComputationTurns::TURN);
    EXPECT_EQ(turns.countWaiting(), 0);
    // Nobody waits: passing the turn on keeps it.
    EXPECT_EQ(turns.passTurn(first, neverGiveUp, CHECK_MS), ComputationTurns::TURN);

    std::mutex orderMutex;
    std::vector<std::string> order;
    auto const record = [&](std::string const& name) {
        std::lock_guard<std::mutex> lock(orderMutex);
        order.push_back(name);
    };
    std::vector<std::thread> waiters;
    for (std::string name : {"second", "third"}) {
        waiters.emplace_back([&turns, record, name] {
            uint64_t ticket = 0;
            if (turns.waitForTurn(neverGiveUp, CHECK_MS, ticket) != ComputationTurns::TURN)
                return;
            record(name);
            turns.endTurn(ticket);
        });
        // Each waiter queues before the next one starts, so they wait in this order.
        int const queued = static_cast<int>(waiters.size());
        ASSERT_TRUE(waitUntil([&] { return turns.countWaiting() == queued; }));
    }
    EXPECT_EQ(turns.passTurn(first, neverGiveUp, CHECK_MS), ComputationTurns::TURN);
    record("first again");
    turns.endTurn(first);
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(order, (std::vector<std::string>{"second", "third", "first again"}));
    EXPECT_EQ(turns.countWaiting(), 0);
}

// A request that gives up while it waits after passing its turn on leaves the queue; ending its turn
// afterwards (as the guard on the way out does) changes nothing, and its place is free again.
TEST(ComputationTurnsTest, GivingUpAfterPassingTheTurnOnLeavesTheQueue)
{
    ComputationTurns turns(1, 2);
    uint64_t first = 0;
    ASSERT_EQ(turns.waitForTurn(neverGiveUp, CHECK_MS, first), ComputationTurns::TURN);
    uint64_t second = 0;
    ComputationTurns::Outcome secondOutcome = ComputationTurns::FULL;
    std::thread waiter([&] { secondOutcome = turns.waitForTurn(neverGiveUp, CHECK_MS, second); });
    ASSERT_TRUE(waitUntil([&] { return turns.countWaiting() == 1; }));
    // The second request takes the turn and keeps it; the first gives up behind it.
    EXPECT_EQ(turns.passTurn(first, alwaysGiveUp, CHECK_MS), ComputationTurns::GAVE_UP);
    waiter.join();
    EXPECT_EQ(secondOutcome, ComputationTurns::TURN);
    turns.endTurn(first);
    EXPECT_EQ(turns.countWaiting(), 0);
    // Two places: the second request's and a new one, which waits (and gives up) rather than being refused.
    uint64_t third = 0;
    EXPECT_EQ(turns.waitForTurn(alwaysGiveUp, CHECK_MS, third), ComputationTurns::GAVE_UP);
    turns.endTurn(second);
    EXPECT_EQ(turns.waitForTurn(neverGiveUp, CHECK_MS, third), ComputationTurns::TURN);
}
