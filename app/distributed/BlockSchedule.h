#pragma once

#include <atomic>

// Rank 0's hand-out of the point indices first .. numPoints - 1 in consecutive blocks, each index once.
// The blocks shrink as the work runs out (guided scheduling): early blocks are large so that a remote
// process asks seldom, the last ones give each thread a single point so that no process is left with a
// long tail while the others wait; the cost of a point varies by a factor of a hundred. Safe to call
// from several threads at once.
class BlockSchedule
{
public:
    // A process is offered about 1/SHARE of its threads' share of the remaining points...
    static constexpr int SHARE = 4;
    // ...but at most this many points per thread, so that a block of costly points stays short.
    static constexpr int MAX_POINTS_PER_THREAD = 64;

    // totalThreads: the threads of every process together (at least 1). first: the first point handed
    // out (a run that goes on where an earlier one ended).
    BlockSchedule(int numPoints, int totalThreads, int first = 0);

    // Changes the count of every process's threads together, once it is known (before the first
    // blockSize(), on the thread that calls it; claims may go on meanwhile).
    void setTotalThreads(int count);

    // Size of the next block for a process with the given number of threads: at least that number
    // (one point per thread), at most MAX_POINTS_PER_THREAD per thread and never more than remain.
    int blockSize(int threads) const;
    // Claims the next block of at most size points as [begin, end); false when none remain.
    bool claim(int size, int& begin, int& end);
    // Ends the hand-out: every later claim is refused. Returns where it ended: every point before it was
    // claimed, none after it.
    int close();
    int remaining() const;

private:
    int const numPoints;
    int totalThreads;
    std::atomic<int> next{0};
};
