// Writing the large files of a 1000 x 1000 mesh (1 002 001 nodes): the data fields as CSV (the
// window's "Export data fields" and quelmar-compute --fields) and the critical-length file, on one
// core. "Format" writes to /dev/null: the cost of the text alone; "File" writes a file that appears
// only when complete (flushed to disk), as the programs do.
#include "ComputationFiles.h"
#include "FieldsCsv.h"
#include "SolutionSet.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

const ComputationOptions SOLVER_OPTIONS{1e-10, 1e-10, 200, 1e60};

// The default rod on a 1000 x 1000 mesh, with a critical length at every node.
SolutionSet const& largeMesh()
{
    static SolutionSet* set = [] {
        auto* made = new SolutionSet();
        made->setMeshParameters(1000, 1000);
        made->computeData();
        for (int index = 0; index < made->getNumPoints(); ++index)
            made->setCriticalLength(index, 1.0 + index * 1e-4);
        return made;
    }();
    return *set;
}

std::string temporaryFile(char const* name)
{
    return "/tmp/quelmar-bench-" + std::to_string(getpid()) + "-" + name;
}

void BM_FieldsCsvFormat(benchmark::State& state)
{
    SolutionSet const& set = largeMesh();
    for (auto _ : state) {
        std::ofstream sink("/dev/null");
        benchmark::DoNotOptimize(writeFieldsCsv(sink, set));
    }
}

void BM_FieldsCsvFile(benchmark::State& state)
{
    SolutionSet const& set = largeMesh();
    const std::string name = temporaryFile("fields.csv");
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(writeFieldsCsvFile(name, set, error));
    std::remove(name.c_str());
}

void BM_CriticalLengthFile(benchmark::State& state)
{
    SolutionSet& set = const_cast<SolutionSet&>(largeMesh());
    const std::string name = temporaryFile("lengths.txt");
    for (auto _ : state)
        benchmark::DoNotOptimize(writeCriticalLengthData(name, SOLVER_OPTIONS, set, nullptr));
    std::remove(name.c_str());
}

} // namespace

BENCHMARK(BM_FieldsCsvFormat)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FieldsCsvFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CriticalLengthFile)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
