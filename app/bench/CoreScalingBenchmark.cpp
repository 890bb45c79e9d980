// What the machine itself gives a compute-bound loop on 1 and on every core: each thread evaluates
// exponentials, sines and products on its own few registers (no memory traffic, nothing shared), so the
// throughput on N threads over that on 1 is the best speedup any computation of this kind can reach here.
// A virtual machine whose cores are hyperthreads of the host, or slow down together, shows it here.
// items_per_second is the work of every thread together; speedup = the N-thread rate / the 1-thread rate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

namespace {

int const STEPS = 1 << 16;

void floatingPointLoop(benchmark::State& state)
{
    double x = 0.1 + 0.01 * state.thread_index();
    double sum = 0.0;
    for (auto _ : state) {
        for (int step = 0; step < STEPS; ++step) {
            x = std::sin(x) * 1.0000001 + 0.3;
            sum += std::exp(-x) * x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * STEPS);
}

} // namespace

BENCHMARK(floatingPointLoop)
    ->Threads(1)
    ->Threads(static_cast<int>(std::thread::hardware_concurrency()))
    ->UseRealTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
