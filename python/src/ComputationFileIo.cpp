#include "ComputationFileIo.h"

#include "ComputationFiles.h"
#include "ComputationParameterFile.h"
#include "SafeOutputFile.h"
#include "SolutionSet.h"

#include <pybind11/pybind11.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace py = pybind11;

namespace {

char const* const PARAMETER_FILE = "computation-parameter file";
char const* const LENGTH_FILE = "critical-length file";

// OSError (FileNotFoundError, PermissionError, ...) for the system's error number.
[[noreturn]] void raiseFromErrno(std::string const& path)
{
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
    throw py::error_already_set();
}

[[noreturn]] void raiseOsError(std::string const& message)
{
    PyErr_SetString(PyExc_OSError, message.c_str());
    throw py::error_already_set();
}

[[noreturn]] void refuse(std::string const& path, char const* kind, std::string const& reason)
{
    throw std::invalid_argument("'" + path + "' is not a usable " + kind + ": " + reason);
}

void requireValid(ComputationOptions const& options)
{
    const std::string refusal = options.findRefusal();
    if (!refusal.empty())
        throw std::invalid_argument(refusal);
}

// Reads the computation of a file's first values (its text, or a stream at its start) into a new
// solution set and options.
template <class Source>
std::unique_ptr<SolutionSet> readComputation(Source& source, std::string const& path, char const* kind,
                                             ComputationOptions& options)
{
    std::unique_ptr<SolutionSet> solutionSet(new SolutionSet());
    const std::string refusal = ComputationParameterFile::read(source, *solutionSet, options);
    if (!refusal.empty())
        refuse(path, kind, refusal);
    return solutionSet;
}

// Writes through a temporary that replaces path only once write has succeeded on it.
void writeSafely(std::string const& path, std::function<bool(std::string const&)> const& write)
{
    SafeOutputFile file(path);
    if (!file.create())
        raiseOsError("cannot write '" + path + "': " + file.getError());
    errno = 0;
    if (!write(file.getTemporaryName()))
        raiseOsError("cannot write '" + path + "': " + (errno != 0 ? std::strerror(errno) : "write failed"));
    if (!file.commit())
        raiseOsError("cannot write '" + path + "': " + file.getError());
}

} // namespace

namespace ComputationFileIo {

std::unique_ptr<SolutionSet> readParameters(std::string const& path, ComputationOptions& options)
{
    std::string text;
    std::string reason;
    if (!ComputationParameterFile::readText(path, text, reason))
        raiseOsError("cannot read '" + path + "': " + reason);
    return readComputation(text, path, PARAMETER_FILE, options);
}

std::unique_ptr<SolutionSet> readCriticalLengths(std::string const& path, ComputationOptions& options)
{
    std::ifstream file(path);
    if (!file)
        raiseFromErrno(path);
    // The computation is checked as quelmar-compute checks a parameter file; the solution set's own
    // reader then reads it again, finds it unchanged, and reads the lengths after it.
    std::unique_ptr<SolutionSet> solutionSet = readComputation(file, path, LENGTH_FILE, options);
    file.clear();
    file.seekg(0);
    // Past the options, which the solution set's reader does not take.
    ComputationOptions skipped;
    if (!(file >> skipped.ivpAccuracy >> skipped.zeroMargin >> skipped.maxLength >> skipped.maxDet)
        || solutionSet->readCriticalLengthData(file).first != SolutionSet::PS_CORRECT_CHANGED)
        refuse(path, LENGTH_FILE,
               "not all of the " + std::to_string(solutionSet->getNumPoints()) + " critical lengths of its mesh read");
    return solutionSet;
}

void writeParameters(std::string const& path, SolutionSet const& solutionSet, ComputationOptions const& options)
{
    requireValid(options);
    writeSafely(path, [&](std::string const& temporary) {
        std::ofstream file(temporary);
        writeComputationParameters(file, options, solutionSet);
        file.close();
        return !file.fail();
    });
}

void writeCriticalLengths(std::string const& path, SolutionSet& solutionSet, ComputationOptions const& options)
{
    requireValid(options);
    writeSafely(path, [&](std::string const& temporary) {
        return writeCriticalLengthData(temporary, options, solutionSet, nullptr);
    });
}

} // namespace ComputationFileIo
