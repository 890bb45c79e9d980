#include "ComputationTurns.h"

#include <algorithm>
#include <chrono>

bool ComputationTurns::waitForTurn(GiveUp const& giveUp, int checkIntervalMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    const uint64_t ticket = nextTicket++;
    queue.push_back(ticket);
    for (;;) {
        if (changed.wait_for(lock, std::chrono::milliseconds(checkIntervalMs), [&] { return queue.front() == ticket; }))
            return true;
        lock.unlock();
        const bool givingUp = giveUp();
        lock.lock();
        if (givingUp && queue.front() != ticket) {
            queue.erase(std::find(queue.begin(), queue.end(), ticket));
            changed.notify_all();
            return false;
        }
    }
}

void ComputationTurns::endTurn()
{
    std::lock_guard<std::mutex> lock(mutex);
    queue.pop_front();
    changed.notify_all();
}
