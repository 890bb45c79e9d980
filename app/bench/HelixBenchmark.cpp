// Regenerating a helix as the helix viewer does on every change of its settings: the sampled frame
// integration alone, and the whole node (integration, tube and ribbon meshes), for the viewer's default
// of 200 samples up to its maximum of 100000.
#include "HelixSamples.h"
#include "SoHelix.h"

#include <Inventor/SoDB.h>

#include <benchmark/benchmark.h>

using mathora::Vector3;

namespace {

Vector3<double> const DEFAULT_STRAIN(1.0, 1.0, -0.5);

void sampling(benchmark::State& state)
{
    int const samples = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(sampleHelix(DEFAULT_STRAIN, 2.0, samples));
    state.counters["samples_per_s"] = benchmark::Counter(static_cast<double>(samples) * state.iterations(),
                                                         benchmark::Counter::kIsRate);
}

void nodeGeneration(benchmark::State& state)
{
    SoHelix* helix = new SoHelix;
    helix->ref();
    helix->setArcLengthDiv(static_cast<int>(state.range(0)));
    for (auto _ : state)
        helix->generate();
    helix->unref();
}

} // namespace

BENCHMARK(sampling)->ArgName("samples")->Arg(200)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(nodeGeneration)->ArgName("samples")->Arg(200)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    SoDB::init();
    SoMeshShape::initClass();
    SoHelix::initClass();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
