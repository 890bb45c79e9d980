// One critical length (default options) at several nodes of the default rod's 100 x 100 mesh.
#include "ComputeThread.h"
#include "CriticalLength.h"
#include "SolutionSet.h"

#include <benchmark/benchmark.h>

namespace {

SolutionSet& defaultSolutionSet()
{
    static SolutionSet solutionSet;
    return solutionSet;
}

void criticalLengthAtNode(benchmark::State& state)
{
    SolutionSet& solutionSet = defaultSolutionSet();
    double params[CLP_SIZE];
    fillRodParameters(solutionSet, params);
    fillHelixParameters(solutionSet, solutionSet.getDataIndex(static_cast<int>(state.range(0)),
                                                             static_cast<int>(state.range(1))),
                        params);
    double length = 0.0;
    for (auto _ : state) {
        length = computeCriticalLength(params, ComputeThread::DEFAULT_IVP_ACCURACY, ComputeThread::DEFAULT_NON_ZERO,
                                       ComputeThread::DEFAULT_MAX_LENGTH, ComputeThread::DEFAULT_MAX_DET);
        benchmark::DoNotOptimize(length);
    }
    state.counters["critical_length"] = length;
}

} // namespace

BENCHMARK(criticalLengthAtNode)
    ->ArgNames({"i", "j"})
    ->Args({50, 1})
    ->Args({10, 30})
    ->Args({50, 50})
    ->Args({80, 20})
    ->Args({30, 90})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
