#include "PointQueue.h"

void PointQueue::add(int begin, int end)
{
    if (end <= begin)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        blocks.push_back(Block{begin, end});
        waiting += end - begin;
    }
    changed.notify_all();
}

void PointQueue::close()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    changed.notify_all();
}

bool PointQueue::take(int& index)
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !blocks.empty() || closed; });
    if (blocks.empty())
        return false;
    Block& front = blocks.front();
    index = front.begin++;
    if (front.begin == front.end)
        blocks.pop_front();
    --waiting;
    // Only the take that brings the queue below the awaited count wakes the waiter: a wake-up per point
    // would cost the waiting thread a good share of a core.
    if (waiting < awaitedBelow)
        drained.notify_all();
    return true;
}

int PointQueue::unclaimed() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return waiting;
}

void PointQueue::waitUntilFewer(int count, std::chrono::microseconds limit)
{
    std::unique_lock<std::mutex> lock(mutex);
    awaitedBelow = count;
    drained.wait_for(lock, limit, [this, count] { return waiting < count; });
    awaitedBelow = 0;
}
