#pragma once

#include "CriticalLength.h"
#include "SolutionSet.h"

#include <mathora/Vector3.h>

#include <array>
#include <vector>

struct ComputationOptions;

// One helix of a solution set's rod: its 22 data-field values, its critical length computed alone, and
// its framed centreline sampled over a length.
class Helix
{
public:
    // The helix of node index (a valid index), with the node's values (its critical length as stored).
    Helix(SolutionSet const& solutionSet, int index);
    // The helix of strain u of the solution set's rod, its values computed as a node's are; no
    // critical length yet.
    Helix(SolutionSet& solutionSet, mathora::Vector3<double> const& u);

    double getValue(SolutionSet::DataField field) const { return values[field]; }
    std::array<double, SolutionSet::NUM_DATA_FIELDS> const& getValues() const { return values; }

    // The critical length of this helix alone, computed as for a node of a whole computation (NaN where
    // there is none); options must be valid.
    double computeCriticalLength(ComputationOptions const& options, CriticalLengthMethod method) const;

    // count >= 2 samples of the centreline from s = 0 to s = length inclusive, starting at the origin with
    // the identity frame: positions (3 values each) and frames (3 x 3 row-major, columns d1, d2, d3).
    void sample(double length, int count, std::vector<double>& positions, std::vector<double>& frames) const;

private:
    std::array<double, SolutionSet::NUM_DATA_FIELDS> values;
    // Entries 0 to 11 of the parameter block: K^-1 and vHat of the rod.
    double rodParams[CLP_SIZE];
};
