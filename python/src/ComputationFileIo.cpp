#include "ComputationFileIo.h"

#include "ComputationFiles.h"
#include "ComputationParameterFile.h"
#include "SafeOutputFile.h"
#include "SolutionSet.h"

#include <pybind11/pybind11.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <functional>
#include <stdexcept>
#include <vector>

namespace py = pybind11;

namespace {

const char* const PARAMETER_FILE = "computation-parameter file";
const char* const LENGTH_FILE = "critical-length file";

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

[[noreturn]] void refuse(std::string const& path, const char* kind, std::string const& reason)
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
std::unique_ptr<SolutionSet> readComputation(Source& source, std::string const& path, const char* kind,
                                             ComputationOptions& options)
{
    std::unique_ptr<SolutionSet> solutionSet(new SolutionSet());
    double values[4];
    const std::string refusal = ComputationParameterFile::read(source, *solutionSet, values);
    if (!refusal.empty())
        refuse(path, kind, refusal);
    options = ComputationOptions{values[0], values[1], values[2], values[3]};
    return solutionSet;
}

// A critical length as the batch program writes it: a number, "inf" (beyond the maximal determinant) or
// -1 (none). The stream's own reading of doubles takes no "inf".
bool readLength(std::istream& file, double& length)
{
    std::string token;
    if (!(file >> token))
        return false;
    char* end = nullptr;
    length = std::strtod(token.c_str(), &end);
    return end != token.c_str() && *end == '\0';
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
    std::unique_ptr<SolutionSet> solutionSet = readComputation(file, path, LENGTH_FILE, options);
    const int numPoints = solutionSet->getNumPoints();
    std::vector<double> lengths(static_cast<size_t>(numPoints));
    for (int index = 0; index < numPoints; ++index)
        if (!readLength(file, lengths[index]))
            refuse(path, LENGTH_FILE,
                   "critical length " + std::to_string(index + 1) + " of its " + std::to_string(numPoints)
                       + " nodes is missing or not a number");
    solutionSet->setCriticalLengthData(lengths.data());
    return solutionSet;
}

void writeParameters(std::string const& path, SolutionSet const& solutionSet, ComputationOptions const& options)
{
    requireValid(options);
    const double values[4] = {options.ivpAccuracy, options.zeroMargin, options.maxLength, options.maxDet};
    writeSafely(path, [&](std::string const& temporary) {
        std::ofstream file(temporary);
        writeComputationParameters(file, values, solutionSet);
        file.close();
        return !file.fail();
    });
}

void writeCriticalLengths(std::string const& path, SolutionSet& solutionSet, ComputationOptions const& options)
{
    requireValid(options);
    const double values[4] = {options.ivpAccuracy, options.zeroMargin, options.maxLength, options.maxDet};
    writeSafely(path, [&](std::string const& temporary) {
        return writeCriticalLengthData(temporary, values, solutionSet, nullptr);
    });
}

} // namespace ComputationFileIo
