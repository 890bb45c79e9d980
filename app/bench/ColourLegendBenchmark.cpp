// Rebuilding the colour legend, as a solution-set viewer does at every recolouring (each step of a
// dragged gradient slider, each status poll of a computation shown by critical length): on a linear
// and on a log scale, with a colour table.
#include <orvista/ColourMapPreset.h>
#include <orvista/ColourMapper.h>
#include <orvista/SoColourLegend.h>

#include <Inventor/SoDB.h>

#include <benchmark/benchmark.h>

namespace {

void legendRebuild(benchmark::State& state)
{
    ColourMapper mapper(0.44, 200.0);
    mapper.setColourTable(ColourMapPreset::find("viridis")->colours);
    mapper.setLogScale(state.range(0) != 0);
    SoColourLegend* legend = new SoColourLegend;
    legend->ref();
    for (auto _ : state)
        legend->setMap(mapper, "critical length");
    legend->unref();
}

} // namespace

BENCHMARK(legendRebuild)->ArgName("log")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    SoDB::init();
    SoColourLegend::initClass();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
