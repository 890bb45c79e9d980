/*
 * Hands out point indices through one atomic cursor, next: claim moves it forward with a
 * compare-exchange, so concurrent claims get disjoint blocks, and close moves it straight to
 * numPoints so that no later claim succeeds.
 */
#include "BlockSchedule.h"

#include <algorithm>
#include <cstdint>

BlockSchedule::BlockSchedule(int numPoints, int totalThreads, int first)
    : numPoints(std::max(0, numPoints)), totalThreads(std::max(1, totalThreads)),
      next(std::min(std::max(0, first), this->numPoints))
{
}

void BlockSchedule::setTotalThreads(int count)
{
    totalThreads = std::max(1, count);
}

int BlockSchedule::blockSize(int threads) const
{
    threads = std::max(1, threads);
    const int64_t left = remaining();
    // 64-bit so that left * threads cannot overflow. With left 1000, threads 8 and totalThreads
    // 32: 1000 * 8 / 128 = 62. With left 5, guided is 0, raised to 8, then cut to 5.
    const int64_t guided = left * threads / (static_cast<int64_t>(SHARE) * totalThreads);
    const int64_t bounded = std::min<int64_t>(std::max<int64_t>(guided, threads),
                                              static_cast<int64_t>(threads) * MAX_POINTS_PER_THREAD);
    return static_cast<int>(std::min(bounded, left));
}

bool BlockSchedule::claim(int size, int& begin, int& end)
{
    int first = next.load(std::memory_order_relaxed);
    int last;
    // A failed exchange reloads first from next, so the block is sized again from the new cursor.
    do {
        if (first >= numPoints || size <= 0)
            return false;
        last = first + std::min(size, numPoints - first);
    } while (!next.compare_exchange_weak(first, last, std::memory_order_relaxed));
    begin = first;
    end = last;
    return true;
}

int BlockSchedule::close()
{
    return next.exchange(numPoints, std::memory_order_relaxed);
}

int BlockSchedule::remaining() const
{
    return numPoints - next.load(std::memory_order_relaxed);
}
