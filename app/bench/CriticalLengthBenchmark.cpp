// Critical lengths with the default options: one node at a time on the default rod's 100 x 100 mesh, and
// both methods side by side over every node of the default rods of both parametrizations (100 x 100),
// one thread, with the time per node as median, 90th percentile and maximum.
#include "ComputeThread.h"
#include "CriticalLength.h"
#include "SolutionSet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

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
    fillHelixParameters(solutionSet,
                        solutionSet.getDataIndex(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))),
                        params);
    double length = 0.0;
    for (auto _ : state) {
        length = computeCriticalLength(params, ComputeThread::DEFAULT_IVP_ACCURACY, ComputeThread::DEFAULT_NON_ZERO,
                                       ComputeThread::DEFAULT_MAX_LENGTH, ComputeThread::DEFAULT_MAX_DET);
        benchmark::DoNotOptimize(length);
    }
    state.counters["critical_length"] = length;
}

// Every node of the default rod of parametrization range(0), by method range(1), each node timed alone.
void criticalLengthsPerNode(benchmark::State& state)
{
    SolutionSet solutionSet;
    solutionSet.setParametrizType(static_cast<SolutionSet::ParametrizType>(state.range(0)));
    solutionSet.computeData();
    auto const method = static_cast<CriticalLengthMethod>(state.range(1));
    double params[CLP_SIZE];
    fillRodParameters(solutionSet, params);
    int const numPoints = solutionSet.getNumPoints();
    std::vector<double> microseconds(static_cast<size_t>(numPoints));
    for (auto _ : state) {
        for (int index = 0; index < numPoints; ++index) {
            fillHelixParameters(solutionSet, index, params);
            auto const start = std::chrono::steady_clock::now();
            double length = computeCriticalLength(params, ComputeThread::DEFAULT_IVP_ACCURACY,
                                                  ComputeThread::DEFAULT_NON_ZERO, ComputeThread::DEFAULT_MAX_LENGTH,
                                                  ComputeThread::DEFAULT_MAX_DET, method);
            benchmark::DoNotOptimize(length);
            microseconds[index] =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
    }
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["nodes"] = numPoints;
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p90_us"] = microseconds[microseconds.size() * 9 / 10];
    state.counters["max_us"] = microseconds.back();
    state.SetLabel(std::string(solutionSet.getParametrizName()) + ", " + criticalLengthMethodName(method));
}

} // namespace

BENCHMARK(criticalLengthsPerNode)
    ->ArgNames({"parametrization", "method"})
    ->ArgsProduct({{SolutionSet::HYPERBOLOID_PARAMETRIZ, SolutionSet::MU1MU2_PARAMETRIZ},
                   {static_cast<int>(CriticalLengthMethod::CERTIFIED),
                    static_cast<int>(CriticalLengthMethod::INTEGRATE)}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(criticalLengthAtNode)
    ->ArgNames({"i", "j"})
    ->Args({50, 1})
    ->Args({10, 30})
    ->Args({50, 50})
    ->Args({80, 20})
    ->Args({30, 90})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
