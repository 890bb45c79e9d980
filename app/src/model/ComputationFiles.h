#pragma once

#include "ComputationOptions.h"
#include "SolutionSet.h"

#include <iosfwd>
#include <string>

// Writes a critical-length file: the four solver options, the solution set's computation
// parameters, two empty lines and one critical length per node (-1 for NaN).
// lengths: one value per node, or null to write the solution set's own critical-length field.
// Returns false (with a line on standard error when the file cannot be opened) on failure.
bool writeCriticalLengthData(std::string const& fileName, ComputationOptions const& solverOptions,
                             SolutionSet& solutionSet, double const* lengths);

// Writes a computation-parameter file to file: the four solver options, then the solution set's mesh
// size, parametrization type, ranges, K, uHat and vHat with 9 significant digits.
void writeComputationParameters(std::ostream& file, ComputationOptions const& solverOptions,
                                SolutionSet const& solutionSet);

// Reads a computation-parameter file: the four solver options into solverOptions, then
// configures the solution set and computes its fields. Returns false when the file cannot be read
// completely, names an invalid or corrected rod, or has more than maxPoints nodes; values read
// before such a failure stay applied.
bool readDataForComputation(std::string fileName, ComputationOptions& solverOptions, int maxPoints,
                            SolutionSet& solutionSet);
// The same from a stream. A rod that the parametrization would store otherwise than written (an
// asymmetric K, an entry it does not use, a derived entry that does not match) is refused as well.
// With run given, both compute the fields on workers parallel calls of it (SolutionSet::computeData).
bool readDataForComputation(std::istream& file, ComputationOptions& solverOptions, int maxPoints,
                            SolutionSet& solutionSet, int workers = 1,
                            SolutionSet::ParallelRun const& run = SolutionSet::ParallelRun());
// What both readers do with the file's values: configures the solution set for a hDiv x vDiv mesh of the
// parametrization type and the 19-value parameter vector (ranges, K column by column, uHat, vHat) and
// computes its fields. False, with the values applied so far kept, for an invalid type, a rod refused,
// corrected or not held as given, or a mesh of more than maxPoints nodes.
bool setUpComputation(int hDiv, int vDiv, int type, double const* params, int maxPoints, SolutionSet& solutionSet,
                      int workers = 1, SolutionSet::ParallelRun const& run = SolutionSet::ParallelRun());

// Index into the 19-value parameter vector of the first rod value (K, uHat, vHat: indices 4 to 18)
// that the solution set does not hold as given, up to the 9 digits a file carries; -1 when it
// holds them all.
int findRodValueNotTaken(SolutionSet const& solutionSet, double const* params);

// Prints the solver options and the solution set's configuration on standard output.
void printComputationData(SolutionSet const& solutionSet, ComputationOptions const& solverOptions);
