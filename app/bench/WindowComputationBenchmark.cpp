// The window's local computation (its compute thread with its pool of workers, fed in breadth-first
// order from the mesh's centre, each point stored into the solution set) against the batch program's
// computation (the same pool in index order into a plain array), on the default 100 x 100 mesh of the
// mu1-mu2 parametrization with default options and the same number of threads. The two should take
// the same time: ordering the points and storing them as they come cost next to nothing.
// Also the stop latency of the window's computation on a rod stiff in torsion (k3 = 1.2e6: seconds per
// point with either method), every worker inside a point when the stop comes: the time from finish() to
// the end of wait(). The stop comes at several moments of a point, so that it meets every phase of the
// certified method (propagation, then the search for the first root).
#include "ComputeThread.h"
#include "ParallelCriticalLengths.h"
#include "SolutionSet.h"

#include <mathora/Matrix3.h>
#include <mathora/Vector3.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

const ComputationOptions OPTIONS{ComputeThread::DEFAULT_IVP_ACCURACY, ComputeThread::DEFAULT_NON_ZERO,
                                 ComputeThread::DEFAULT_MAX_LENGTH, ComputeThread::DEFAULT_MAX_DET};

void useMu1Mu2Mesh(SolutionSet& solutionSet)
{
    solutionSet.setParametrizType(SolutionSet::MU1MU2_PARAMETRIZ);
    solutionSet.computeData();
}

void reportPoints(benchmark::State& state, SolutionSet const& solutionSet)
{
    state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(solutionSet.getNumPoints()),
                                                        benchmark::Counter::kIsIterationInvariantRate);
}

void windowComputation(benchmark::State& state)
{
    SolutionSet solutionSet;
    useMu1Mu2Mesh(solutionSet);
    int const centre = solutionSet.getDataIndex(solutionSet.getHDiv() / 2, solutionSet.getVDiv() / 2);
    for (auto _ : state) {
        ComputeThread thread(&solutionSet, centre, true, OPTIONS.ivpAccuracy, OPTIONS.zeroMargin, OPTIONS.maxLength,
                             OPTIONS.maxDet);
        thread.setThreads(static_cast<int>(state.range(0)));
        thread.start();
        thread.wait();
    }
    reportPoints(state, solutionSet);
}

void batchComputation(benchmark::State& state)
{
    SolutionSet solutionSet;
    useMu1Mu2Mesh(solutionSet);
    ParallelCriticalLengths computation(solutionSet, OPTIONS, static_cast<int>(state.range(0)));
    std::vector<double> lengths;
    for (auto _ : state) {
        computation.run(lengths);
        solutionSet.setCriticalLengthData(lengths.data());
    }
    reportPoints(state, solutionSet);
}

void useStiffRod(SolutionSet& solutionSet)
{
    mathora::Matrix3<double> k = solutionSet.getK();
    k[2][2] = 1.2e6;
    mathora::Vector3<double> uHat = solutionSet.getUHat();
    mathora::Vector3<double> vHat = solutionSet.getVHat();
    solutionSet.updateParameters(k, uHat, vHat);
    solutionSet.setMeshParameters(10, 10);
    solutionSet.computeData();
}

// Arguments: threads, method (0 certified, 1 integrating), milliseconds from the start to the stop.
void stopLatencyOnStiffRod(benchmark::State& state)
{
    SolutionSet solutionSet;
    useStiffRod(solutionSet);
    for (auto _ : state) {
        ComputeThread thread(&solutionSet, 0, true, OPTIONS.ivpAccuracy, OPTIONS.zeroMargin, OPTIONS.maxLength,
                             OPTIONS.maxDet);
        thread.setMethod(state.range(1) == 0 ? CriticalLengthMethod::CERTIFIED : CriticalLengthMethod::INTEGRATE);
        thread.setThreads(static_cast<int>(state.range(0)));
        thread.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(2)));
        auto const stopAsked = std::chrono::steady_clock::now();
        thread.finish();
        thread.wait();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - stopAsked).count());
    }
}

void threadCounts(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("threads")->Arg(1)->Arg(static_cast<int>(std::thread::hardware_concurrency()));
}

void stopCases(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"threads", "method", "after_ms"});
    for (int threads : {1, static_cast<int>(std::thread::hardware_concurrency())})
        for (int method : {0, 1})
            for (int after : {300, 1100, 2300})
                benchmark->Args({threads, method, after});
}

} // namespace

BENCHMARK(windowComputation)->Apply(threadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(batchComputation)->Apply(threadCounts)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(stopLatencyOnStiffRod)->Apply(stopCases)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
