// The batch program's computation (every critical length of a 30 x 30 mesh of the default rod, default
// options) on 1 thread and on one thread per core. Points per second and microseconds per point are
// reported as counters; the speedup is the ratio of the two rates.
#include "ComputeThread.h"
#include "ParallelCriticalLengths.h"
#include "SolutionSet.h"

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace {

void batchOn30x30Mesh(benchmark::State& state)
{
    SolutionSet solutionSet;
    solutionSet.setMeshParameters(30, 30);
    solutionSet.computeData();
    const ComputationOptions options{ComputeThread::DEFAULT_IVP_ACCURACY, ComputeThread::DEFAULT_NON_ZERO,
                                     ComputeThread::DEFAULT_MAX_LENGTH, ComputeThread::DEFAULT_MAX_DET};
    ParallelCriticalLengths computation(solutionSet, options, static_cast<int>(state.range(0)));
    std::vector<double> lengths;
    double seconds = 0.0;
    for (auto _ : state)
        seconds += computation.run(lengths);
    double const points = static_cast<double>(solutionSet.getNumPoints()) * state.iterations();
    state.counters["points_per_s"] = points / seconds;
    state.counters["us_per_point"] = 1e6 * seconds / points;
}

} // namespace

BENCHMARK(batchOn30x30Mesh)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(static_cast<int>(std::thread::hardware_concurrency()))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
