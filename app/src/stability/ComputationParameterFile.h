#pragma once

#include "ComputationOptions.h"
#include "SolutionSet.h"

#include <cstddef>
#include <iosfwd>
#include <string>

class WorkerPool;

// A computation-parameter file as the programs that compute from one take it: its text, read with a
// bound on its size, then the solution set and the four solver options it describes, every value
// checked, and the reason for a refusal in words.
class ComputationParameterFile
{
public:
    // Longest file read; a file the window writes has a few hundred bytes.
    static const size_t MAX_SIZE = 1 << 20;

    // Reads the whole file into text, or MAX_SIZE + 1 bytes of a longer one. False, with the reason,
    // when it cannot be read or is not a regular file (a FIFO, a device, a directory).
    static bool readText(std::string const& fileName, std::string& text, std::string& reason);

    // Configures solutionSet and computes its fields, and fills options, from the file's text;
    // the options are checked first, before the mesh is built.
    // Empty when the computation is usable; otherwise why not, naming the value at fault (a file
    // longer than MAX_SIZE, a value missing or not a number, a rod the parametrization does not take
    // as written, an option outside its valid range). solutionSet is then not to be used.
    // With a pool, the fields are computed on all its threads.
    static std::string read(std::string const& text, SolutionSet& solutionSet, ComputationOptions& options,
                            WorkerPool* pool = nullptr);
    // The same from the current position of a stream that can seek back there (a file, a string), of
    // any length; when the computation is usable the stream stands after the file's last value (a
    // critical-length file's lengths follow there).
    static std::string read(std::istream& file, SolutionSet& solutionSet, ComputationOptions& options,
                            WorkerPool* pool = nullptr);
    // Computes on every thread of pool: the parallel run SolutionSet::computeData takes.
    static SolutionSet::ParallelRun runOn(WorkerPool& pool);
};
