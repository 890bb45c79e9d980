#pragma once

#include "ComputationOptions.h"

#include <string>
#include <vector>

class SolutionSet;

// The rods whose whole meshes are compared with the oracle, and the reference files of that comparison.
namespace ReferenceRods {

// Options of every comparison.
extern const ComputationOptions OPTIONS;

// Names: "hyperboloid" (the default rod of the hyperboloid parametrization, ranges [-10, 10] x [0, 1]),
// "mu1mu2" (the default rod of the mu1-mu2 parametrization, ranges [-1, 0.12] x [-1, 1]) and
// "nearstraight" (the hyperboloid rod on [-10, 10] x [0, 0.001]: every helix next to a straight rod).
// Sets the solution set up with that rod on a divisions x divisions mesh; false for an unknown name.
bool setUp(std::string const& name, int divisions, SolutionSet& solutionSet);

// Families of rods next to the straight rod, each with one parameter:
//   "isotropic" (eps): the mu1-mu2 rod K = diag(0.3, 0.3, 0.4), vHat = e3, uHat = (eps, 0, 1), ranges
//     [0.1, 0.25] x [-0.1, 0.1], 3 x 3 divisions: nearly straight helices, |u1| about eps;
//   "anisotropic" (eps): the same with K = diag(0.28, 0.32, 0.4);
//   "twisted" (eps): the isotropic rod with uHat = (eps, 0, 1e6): nearly straight helices under moments
//     of 1e5 to 7e5 and forces up to 3e5 (in units of K), twisted at u3 above 1e6;
//   "compression" (delta): the default hyperboloid rod on [-10, 10] x [1 - delta, 1], 4 x 4 divisions:
//     huge compressive forces next to the hyperboloid's straight line;
//   "tension" (delta): the same on [-10, 10] x [0, delta]: huge tensions.
// False for an unknown name.
bool setUpFamily(std::string const& name, double parameter, SolutionSet& solutionSet);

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
