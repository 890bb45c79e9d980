// computeData of the default rod (hyperboloid parametrization) and of the default mu1-mu2 rod,
// reported as time per mesh node.
#include "SolutionSet.h"

#include <benchmark/benchmark.h>

static void computeData(benchmark::State& state, SolutionSet::ParametrizType type)
{
    SolutionSet set;
    set.setParametrizType(type);
    int divisions = static_cast<int>(state.range(0));
    set.setMeshParameters(divisions, divisions);
    for (auto _ : state) {
        set.computeData();
        benchmark::DoNotOptimize(set.getData(SolutionSet::DUAL_LAGRANGIAN));
        benchmark::ClobberMemory();
    }
    // Seconds per node, printed with an SI prefix (n = nanoseconds).
    state.counters["time/node"] = benchmark::Counter(set.getNumPoints(), benchmark::Counter::kIsIterationInvariantRate
                                                                             | benchmark::Counter::kInvert);
}

static void BM_ComputeDataHyperboloid(benchmark::State& state)
{
    computeData(state, SolutionSet::HYPERBOLOID_PARAMETRIZ);
}

static void BM_ComputeDataMu1Mu2(benchmark::State& state)
{
    computeData(state, SolutionSet::MU1MU2_PARAMETRIZ);
}

BENCHMARK(BM_ComputeDataHyperboloid)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeDataMu1Mu2)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
