#pragma once

#include "ComputationOptions.h"

#include <fstream>
#include <memory>
#include <string>

class OutputBuffer;
class SolutionSet;

// A critical-length file written while its lengths are still being computed: the head (options and
// computation parameters) at open(), then the lengths in point-index order as runs of them become known,
// so that a long computation ends with little left to write. The disk is asked to take what has been
// written at every append, so that the final flush (an fsync) finds little left to do. The bytes are
// those of writeCriticalLengthData: one line per node, -1 for NaN.
class CriticalLengthFileWriter
{
public:
    CriticalLengthFileWriter();
    ~CriticalLengthFileWriter();
    CriticalLengthFileWriter(CriticalLengthFileWriter const&) = delete;
    CriticalLengthFileWriter& operator=(CriticalLengthFileWriter const&) = delete;

    // Creates or empties fileName and writes the head; false when it cannot (error() says why).
    bool open(std::string const& fileName, ComputationOptions const& options, SolutionSet const& solutionSet);
    // Writes the lines of lengths[begin, end): begin is where the last append ended (0 at first).
    void append(double const* lengths, int begin, int end);
    // Writes out what is held and closes the file; whether every byte reached it.
    bool close();
    // The system's reason for the first failure, empty when there was none.
    std::string const& error() const { return failure; }

private:
    // Keeps the system's reason for the first failure.
    void noteFailure();

    std::ofstream file;
    std::unique_ptr<OutputBuffer> buffer;
    // The same file, read-only: it starts the write-back of what was written.
    int descriptor = -1;
    std::string failure;
};
