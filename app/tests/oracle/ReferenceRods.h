#pragma once

#include <string>
#include <vector>

class SolutionSet;

// The rods whose whole meshes are compared with the oracle, and the reference files of that comparison.
namespace ReferenceRods {

// Options of every comparison: IVP accuracy, zero margin, maximal length, maximal determinant.
extern const double OPTIONS[4];

// Names: "hyperboloid" (the default rod of the hyperboloid parametrization, ranges [-10, 10] x [0, 1]),
// "mu1mu2" (the default rod of the mu1-mu2 parametrization, ranges [-1, 0.12] x [-1, 1]) and
// "nearstraight" (the hyperboloid rod on [-10, 10] x [0, 0.001]: every helix next to a straight rod).
// Sets the solution set up with that rod on a divisions x divisions mesh; false for an unknown name.
bool setUp(std::string const& name, int divisions, SolutionSet& solutionSet);

// One line of a reference file: the node index, the oracle's length and the precision it needed.
struct Reference
{
    int index;
    double length;
    int precision;
};

// Whether a computed length agrees with the oracle's reference length under OPTIONS: the same category
// (no length, unbounded, the maximal length, a crossing) and, for a crossing, the same arc length to a
// relative 1e-9 (the oracle bisects to below 1e-16, the certified method locates crossings to about 1e-14).
bool agrees(double length, double reference);

// Reads a reference file ("index length precision" per line, '#' starts a comment); empty on failure.
std::vector<Reference> read(std::string const& fileName);

} // namespace ReferenceRods
