#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

// The points a process has been given and not yet started, taken one at a time by its computing
// threads. Blocks arrive from the thread that talks to rank 0, which waits until the queue runs low;
// a thread that finds the queue empty waits until a block arrives or the queue is closed (no more
// blocks will come).
class PointQueue
{
public:
    // Appends the points [begin, end).
    void add(int begin, int end);
    // No more blocks: threads that find the queue empty return at once.
    void close();
    // Takes the next point; false once the queue is closed and empty.
    bool take(int& index);
    // Points added and not yet taken.
    int unclaimed() const;
    // Waits until fewer than count points are unclaimed, or at most for limit.
    void waitUntilFewer(int count, std::chrono::microseconds limit);

private:
    struct Block
    {
        int begin;
        int end;
    };

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::condition_variable drained;
    std::deque<Block> blocks;
    int waiting = 0;
    // The count waitUntilFewer waits to fall below; 0 when nobody waits.
    int awaitedBelow = 0;
    bool closed = false;
};
