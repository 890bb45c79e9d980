#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "SolutionSet.h"

// Helpers shared by the fuzz targets.
namespace FuzzInput {
// Nodes of the largest mesh a target lets the readers allocate and compute: larger meshes are
// refused by the readers alike (their unit tests cover that), but allocating one per input would
// make each run take seconds and most of the memory.
long long const MAX_FUZZ_POINTS = 20000;

inline std::string text(uint8_t const* data, size_t size)
{
    return std::string(reinterpret_cast<char const*>(data), size);
}

// The one solution set of a target, put back into the state of a new one (on a 3 x 3 mesh) before
// every input: building a new one computes a 101 x 101 mesh, which would take most of each run.
inline SolutionSet& freshSolutionSet()
{
    static SolutionSet solutionSet;
    static std::vector<std::vector<double>> const defaults = [] {
        std::vector<std::vector<double>> params(SolutionSet::NUM_PARAMETRIZ, std::vector<double>(19));
        for (int type = SolutionSet::NUM_PARAMETRIZ - 1; type >= 0; --type) {
            solutionSet.setParametrizType(static_cast<SolutionSet::ParametrizType>(type));
            solutionSet.getComputationParameters(params[type].data());
        }
        return params;
    }();
    for (int type = SolutionSet::NUM_PARAMETRIZ - 1; type >= 0; --type) {
        std::vector<double> params = defaults[type];
        solutionSet.setupFromComputationParameters(3, 3, static_cast<SolutionSet::ParametrizType>(type), params.data());
    }
    return solutionSet;
}

// Whether the mesh size that follows the given number of leading values is small enough to read.
inline bool hasSmallMesh(std::string const& text, int leadingValues)
{
    std::istringstream stream(text);
    std::string skipped;
    for (int k = 0; k < leadingValues; ++k)
        stream >> skipped;
    long long hDiv = 0;
    long long vDiv = 0;
    if (!(stream >> hDiv >> vDiv))
        return true;
    hDiv = hDiv < 3 ? 3 : hDiv;
    vDiv = vDiv < 3 ? 3 : vDiv;
    return hDiv <= MAX_FUZZ_POINTS && vDiv <= MAX_FUZZ_POINTS && (hDiv + 1) * (vDiv + 1) <= MAX_FUZZ_POINTS;
}
}
