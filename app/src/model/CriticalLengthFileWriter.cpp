/*
 * Writes a critical-length file in stages: open() writes the head, append() formats runs of
 * lengths through an OutputBuffer into the file, and close() flushes and closes. A second,
 * read-only descriptor on the same file lets append() start write-back early. Only the first
 * failure is kept, with errno's text, and any failure makes later appends do nothing.
 */
#include "CriticalLengthFileWriter.h"

#include "ComputationFiles.h"
#include "NumberText.h"
#include "OutputBuffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// As the stream would write each length in scientific format, right-aligned.
int const LENGTH_PRECISION = 8;
int const LENGTH_WIDTH = 16;
// Written for a node whose critical length has not been computed.
double const NO_CRITICAL_LENGTH = -1;

} // namespace

CriticalLengthFileWriter::CriticalLengthFileWriter() = default;

CriticalLengthFileWriter::~CriticalLengthFileWriter()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

bool CriticalLengthFileWriter::open(std::string const& fileName, ComputationOptions const& options,
                                    SolutionSet const& solutionSet)
{
    // Cleared so that noteFailure can tell a system error from a stream failure that set none.
    errno = 0;
    file.open(fileName, std::ios::out | std::ios::trunc);
    if (!file.is_open()) {
        noteFailure();
        return false;
    }
    // If this open fails, descriptor stays -1 and only the early write-back is skipped.
    descriptor = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    writeComputationParameters(file, options, solutionSet);
    file << "\n\n";
    buffer.reset(new OutputBuffer(file));
    if (!file.good())
        noteFailure();
    return file.good();
}

void CriticalLengthFileWriter::append(double const* lengths, int begin, int end)
{
    if (!buffer || !failure.empty())
        return;
    for (int index = begin; index < end; ++index) {
        double const length = lengths[index];
        // Room for one formatted number and its line break.
        char* out = buffer->reserve(NumberText::MAX_LENGTH + 1);
        out = NumberText::scientific(out, std::isnan(length) ? NO_CRITICAL_LENGTH : length, LENGTH_PRECISION,
                                     LENGTH_WIDTH);
        *out++ = '\n';
        buffer->advance(out);
    }
    errno = 0;
    // The OutputBuffer is flushed into the stream first, then the stream into the file, so both
    // levels reach the system before write-back starts.
    if (!buffer->flush() || !file.flush()) {
        noteFailure();
        return;
    }
    // Only starts the write-back; a failure here leaves it to the final flush.
    if (descriptor >= 0)
        sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool CriticalLengthFileWriter::close()
{
    if (!file.is_open())
        return false;
    errno = 0;
    if (buffer)
        buffer->flush();
    file.close();
    if (file.fail())
        noteFailure();
    return failure.empty();
}

void CriticalLengthFileWriter::noteFailure()
{
    if (failure.empty())
        failure = errno != 0 ? std::strerror(errno) : "write failed";
}
