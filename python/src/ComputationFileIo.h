#pragma once

#include "ComputationOptions.h"

#include <memory>
#include <string>

class SolutionSet;

// Computation-parameter and critical-length files for Python, read and written by the code of the
// batch program: a study hands a file to quelmar-compute (on one machine or under mpirun) and reads
// its result back. A file that cannot be opened or written raises OSError; one whose content the
// batch program would refuse raises ValueError with its reason. Files appear only when complete.
namespace ComputationFileIo {
// The solution set (fields computed) and the options of a computation-parameter file.
std::unique_ptr<SolutionSet> readParameters(std::string const& path, ComputationOptions& options);
// The same of a critical-length file, with every node's critical length stored in the solution set.
std::unique_ptr<SolutionSet> readCriticalLengths(std::string const& path, ComputationOptions& options);
// Writes the solution set's computation with the given options (ValueError when one is outside its range).
void writeParameters(std::string const& path, SolutionSet const& solutionSet, ComputationOptions const& options);
// Writes the solution set's computation and its critical lengths (-1 where there is none).
void writeCriticalLengths(std::string const& path, SolutionSet& solutionSet, ComputationOptions const& options);
}
