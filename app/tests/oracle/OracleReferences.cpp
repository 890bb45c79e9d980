// Writes the oracle's critical lengths of a reference rod's mesh, or of a family next to the straight rod:
//   quelmar-oracle ROD DIVISIONS STRIDE THREADS > FILE
//   quelmar-oracle FAMILY PARAMETER THREADS > FILE
// Every STRIDE-th node (by index) is computed, every node of a family; lines "index length precision".
#include "CriticalLengthOracle.h"
#include "CriticalLength.h"
#include "ReferenceRods.h"
#include "SolutionSet.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Nodes are handed out through one shared atomic counter, so every node is computed exactly once,
// however many threads run, and each worker writes only its own slots of answers. The order of the
// output does not depend on the threads.
int main(int argc, char** argv)
{
    // Five arguments select the rod form (ROD DIVISIONS STRIDE THREADS) and four select the family
    // form (FAMILY PARAMETER THREADS); anything else exits with status 2.
    if (argc != 5 && argc != 4) {
        std::fprintf(stderr, "usage: quelmar-oracle ROD DIVISIONS STRIDE THREADS > FILE\n"
                             "       quelmar-oracle FAMILY PARAMETER THREADS > FILE\n");
        return 2;
    }
    SolutionSet solutionSet;
    bool const family = argc == 4;
    if (family ? !ReferenceRods::setUpFamily(argv[1], std::atof(argv[2]), solutionSet)
               : !ReferenceRods::setUp(argv[1], std::atoi(argv[2]), solutionSet)) {
        std::fprintf(stderr, "unknown rod %s\n", argv[1]);
        return 2;
    }
    // Clamped to at least 1, so that k * stride keeps growing and the loop ends; std::atoi gives 0
    // for non-numeric text.
    int const stride = family ? 1 : std::max(1, std::atoi(argv[3]));
    // THREADS is the last argument in both forms, hence argv[argc - 1].
    int const threads = std::max(1, std::atoi(argv[argc - 1]));
    int const numPoints = solutionSet.getNumPoints();
    std::vector<CriticalLengthOracle::Answer> answers(static_cast<size_t>(numPoints));
    std::atomic<int> next{0};
    auto worker = [&] {
        double params[CLP_SIZE];
        fillRodParameters(solutionSet, params);
        // Claim k covers node k * stride: with stride 3 and 10 nodes, nodes 0, 3, 6 and 9 are
        // computed, and claim 4 (node 12) ends the worker.
        for (int k = next.fetch_add(1); k * stride < numPoints; k = next.fetch_add(1)) {
            fillHelixParameters(solutionSet, k * stride, params);
            answers[k * stride] = CriticalLengthOracle::compute(params, ReferenceRods::OPTIONS.zeroMargin,
                                                                ReferenceRods::OPTIONS.maxLength,
                                                                ReferenceRods::OPTIONS.maxDet);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (std::thread& thread : pool)
        thread.join();
    if (family)
        std::printf("# oracle critical lengths: family %s, parameter %s, every node, largest grid step %g\n", argv[1],
                    argv[2], CriticalLengthOracle::GRID_STEP);
    else
        std::printf("# oracle critical lengths: rod %s, %s x %s mesh, every %d-th node, grid step %g\n", argv[1],
                    argv[2], argv[2], stride, CriticalLengthOracle::GRID_STEP);
    // %.17g round-trips a double, and infinite or NaN lengths print as text that std::stod in
    // ReferenceRods::read parses again.
    for (int index = 0; index < numPoints; index += stride)
        std::printf("%d %.17g %d\n", index, answers[index].length, answers[index].precision);
    return 0;
}
