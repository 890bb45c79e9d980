#pragma once

#include <functional>
#include <thread>
#include <vector>

// A parallel run as SolutionSet::ParallelRun takes one: every worker on a thread of its own, all at
// once, returning when each has ended.
inline void runOnThreads(int workers, std::function<void(int)> const& task)
{
    std::vector<std::thread> threads;
    for (int worker = 0; worker < workers; ++worker)
        threads.emplace_back(task, worker);
    for (std::thread& thread : threads)
        thread.join();
}
