/*
 * Keeps one queue of tickets under a mutex: the first `concurrent` tickets hold a turn and the
 * rest wait in arrival order. waitForTurn() and passTurn() append a ticket and block in
 * awaitTurn(), which wakes whenever leave() notifies and also every checkIntervalMs to ask
 * giveUp() outside the lock.
 */
#include "ComputationTurns.h"

#include <algorithm>
#include <chrono>

ComputationTurns::ComputationTurns(int concurrent, int capacity)
    : concurrent(std::max(1, concurrent)), capacity(std::max(1, capacity))
{
}

ComputationTurns::Outcome ComputationTurns::waitForTurn(GiveUp const& giveUp, int checkIntervalMs, uint64_t& ticket)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (queue.size() >= static_cast<size_t>(capacity))
        return FULL;
    ticket = nextTicket++;
    queue.push_back(ticket);
    return awaitTurn(lock, ticket, giveUp, checkIntervalMs);
}

ComputationTurns::Outcome ComputationTurns::passTurn(uint64_t ticket, GiveUp const& giveUp, int checkIntervalMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    // Moving the ticket to the back: with concurrent 1 and queue [5, 7], passTurn(5) gives [7, 5]
    // and 7 gets the turn; with queue [5] it returns TURN at once.
    leave(ticket);
    queue.push_back(ticket);
    return awaitTurn(lock, ticket, giveUp, checkIntervalMs);
}

int ComputationTurns::countWaiting()
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::max(0, static_cast<int>(queue.size()) - concurrent);
}

ComputationTurns::Outcome ComputationTurns::awaitTurn(std::unique_lock<std::mutex>& lock, uint64_t ticket,
                                                      GiveUp const& giveUp, int checkIntervalMs)
{
    for (;;) {
        if (changed.wait_for(lock, std::chrono::milliseconds(checkIntervalMs), [&] { return hasTurn(ticket); }))
            return TURN;
        // giveUp() runs unlocked, since it may poll a socket while other threads need the queue.
        lock.unlock();
        bool const givingUp = giveUp();
        lock.lock();
        // A turn that came while giveUp() ran is kept: the next wait_for checks the predicate
        // first and returns TURN.
        if (givingUp && !hasTurn(ticket)) {
            leave(ticket);
            return GAVE_UP;
        }
    }
}

void ComputationTurns::endTurn(uint64_t ticket)
{
    std::lock_guard<std::mutex> lock(mutex);
    leave(ticket);
}

bool ComputationTurns::hasTurn(uint64_t ticket) const
{
    auto const position = std::find(queue.begin(), queue.end(), ticket) - queue.begin();
    return position < concurrent;
}

void ComputationTurns::leave(uint64_t ticket)
{
    auto const place = std::find(queue.begin(), queue.end(), ticket);
    if (place != queue.end())
        queue.erase(place);
    // Notifies every waiter, since more than one position moves when a ticket leaves.
    changed.notify_all();
}
