#pragma once

#include "SolutionSet.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class Rod;

// The solution set behind a Python SolutionSet: built from a rod, a parametrization, ranges and a mesh
// and checked exactly as quelmar-compute checks a computation-parameter file, then read by the module.
// Its fields are never reallocated, so that arrays viewing them stay valid; only the critical lengths
// change.
class PythonSolutionSet
{
public:
    using Ranges = std::array<double, 4>; // par1Min, par1Max, par2Min, par2Max

    // The Python names of the parametrizations: "hyperboloid", "mu1-mu2". parse throws
    // std::invalid_argument for any other name.
    static SolutionSet::ParametrizType parseParametrization(std::string const& name);
    static std::string parametrizationName(SolutionSet::ParametrizType type);
    // A data field by its name ("u1", "critical length", ...); throws std::invalid_argument, listing
    // the names, for any other.
    static SolutionSet::DataField parseField(std::string const& name);

    // rod, ranges: the parametrization's defaults when absent. Throws std::invalid_argument with the
    // batch program's reason when the parametrization does not take the rod as written, when a range
    // is not finite, a mesh side is below 3 divisions or the mesh has too many nodes.
    PythonSolutionSet(std::optional<Rod> const& rod, SolutionSet::ParametrizType type,
                      std::optional<Ranges> const& ranges, int hDiv, int vDiv);
    // A solution set read from a file, already checked.
    explicit PythonSolutionSet(std::unique_ptr<SolutionSet> solutionSet);

    SolutionSet& get() { return *solutionSet; }
    SolutionSet const& get() const { return *solutionSet; }
    Ranges getRanges() const;
    // The flat index of node (i, j); throws std::out_of_range outside the mesh.
    int nodeIndex(int i, int j) const;

private:
    std::unique_ptr<SolutionSet> solutionSet;
};
