#include "ComputationParameterFile.h"

#include "ComputationFiles.h"
#include "ComputationOptions.h"
#include "ParameterFileRefusal.h"
#include "SafeOutputFile.h"
#include "SolutionSet.h"
#include "WorkerPool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <sstream>

namespace {

// Reads the whole of an open file, or MAX_SIZE + 1 bytes of a longer one. Only a regular file is read:
// a FIFO would block the run forever and a device might never end.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the text, or why there is none
bool readRegularFile(int descriptor, std::string& text, std::string& reason)
{
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = std::string("it is ") + SafeOutputFile::describeKind(status.st_mode) + ", not a regular file";
        return false;
    }
    text.assign(ComputationParameterFile::MAX_SIZE + 1, '\0');
    size_t length = 0;
    while (length < text.size()) {
        const ssize_t count = ::read(descriptor, &text[length], text.size() - length);
        if (count == 0)
            break;
        if (count < 0 && errno != EINTR) {
            reason = std::strerror(errno);
            return false;
        }
        if (count > 0)
            length += static_cast<size_t>(count);
    }
    text.resize(length);
    return true;
}

// The refusal of the options at the head of a file's text, or empty when they are valid or do not read
// as four numbers (the file's reader then explains).
std::string findOptionRefusal(std::string const& text)
{
    std::istringstream head(text);
    ComputationOptions options;
    if (!(head >> options.ivpAccuracy >> options.zeroMargin >> options.maxLength >> options.maxDet))
        return std::string();
    return options.findRefusal();
}

} // namespace

bool ComputationParameterFile::readText(std::string const& fileName, std::string& text, std::string& reason)
{
    // Opened without blocking, so that a FIFO is refused instead of waiting for a writer.
    int const descriptor = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        return false;
    }
    bool const read = readRegularFile(descriptor, text, reason);
    close(descriptor);
    return read;
}

SolutionSet::ParallelRun ComputationParameterFile::runOn(WorkerPool& pool)
{
    return [&pool](int workers, std::function<void(int)> const& task) {
        pool.start(workers, task);
        pool.wait();
    };
}

std::string ComputationParameterFile::read(std::string const& text, SolutionSet& solutionSet,
                                           ComputationOptions& options, WorkerPool* pool)
{
    if (text.size() > MAX_SIZE)
        return "longer than " + std::to_string(MAX_SIZE) + " bytes";
    // Checked before the mesh is built: a refused option then costs nothing, however large the mesh.
    const std::string optionRefusal = findOptionRefusal(text);
    if (!optionRefusal.empty())
        return optionRefusal;
    std::istringstream parameters(text);
    return read(parameters, solutionSet, options, pool);
}

std::string ComputationParameterFile::read(std::istream& file, SolutionSet& solutionSet, ComputationOptions& options,
                                           WorkerPool* pool)
{
    const std::istream::pos_type start = file.tellg();
    const SolutionSet::ParallelRun run = pool != nullptr ? runOn(*pool) : SolutionSet::ParallelRun();
    if (!readDataForComputation(file, options, SolutionSet::MAX_NUM_POINTS, solutionSet,
                                pool != nullptr ? pool->size() : 1, run)) {
        file.clear();
        file.seekg(start);
        return ParameterFileRefusal::explain(file, SolutionSet::MAX_NUM_POINTS);
    }
    return options.findRefusal();
}
