#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

// Accepted requests take turns: at most `concurrent` compute at once and the others wait in the order
// they came; at most `capacity` are queued or computing, and one more is refused. In a process on its own
// every accepted request computes at once (concurrent = capacity), so that they share the cores and a
// short request never waits for a long one to finish; in an MPI job, whose processes compute one request
// together, one computes at a time, and a request that others wait for passes its turn on
// (passTurn()) and waits at the end of the queue, round-robin. A client that gives up while waiting
// leaves the queue without holding up the rest.
class ComputationTurns
{
public:
    // Whether the waiter should give up (its client left, the server stops); asked about every
    // checkIntervalMs while it waits.
    using GiveUp = std::function<bool()>;
    enum Outcome { TURN, GAVE_UP, FULL };

    ComputationTurns(int concurrent, int capacity);

    // Queues up and waits for this caller's turn. TURN when it has come (end it with endTurn(ticket));
    // GAVE_UP when giveUp said so, and the caller has left the queue; FULL at once when capacity requests
    // are queued or computing already.
    Outcome waitForTurn(GiveUp const& giveUp, int checkIntervalMs, uint64_t& ticket);
    // Ends the turn of ticket and lets the next waiter in (nothing when ticket has left the queue).
    void endTurn(uint64_t ticket);
    // Requests waiting for a turn while those that have one compute.
    int countWaiting();
    // The holder of ticket's turn lets the next waiter in and waits at the end of the queue for its next
    // turn: TURN when it has come (at once when nobody waits), GAVE_UP as waitForTurn().
    Outcome passTurn(uint64_t ticket, GiveUp const& giveUp, int checkIntervalMs);

    int getCapacity() const { return capacity; }

private:
    // Waits in the queue until ticket's turn, or until giveUp says so (ticket then leaves the queue).
    Outcome awaitTurn(std::unique_lock<std::mutex>& lock, uint64_t ticket, GiveUp const& giveUp, int checkIntervalMs);
    bool hasTurn(uint64_t ticket) const;
    void leave(uint64_t ticket);

    int const concurrent;
    int const capacity;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<uint64_t> queue;
    uint64_t nextTicket = 0;
};
