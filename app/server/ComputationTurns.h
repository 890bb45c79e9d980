#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

// The server computes one request at a time, on all its threads: accepted requests take turns in the
// order they queue up. A client that gives up while waiting leaves the queue without holding up the rest.
class ComputationTurns
{
public:
    // Whether the waiter should give up (its client left, the server stops); asked about every
    // checkIntervalMs while it waits.
    using GiveUp = std::function<bool()>;

    // Queues up and waits for this caller's turn. True when the turn has come (end it with
    // endTurn()); false when giveUp said so, and the caller has left the queue.
    bool waitForTurn(GiveUp const& giveUp, int checkIntervalMs);
    // Ends the current turn and lets the next waiter in.
    void endTurn();

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<uint64_t> queue;
    uint64_t nextTicket = 0;
};
