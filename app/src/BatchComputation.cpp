/*
 * Runs one batch computation of critical lengths. It reads a computation-parameter file into a
 * SolutionSet, creates the output files, runs ParallelCriticalLengths with an optional progress
 * line, writes the results under temporary names and commits them, then prints a summary on
 * standard output. Every failure goes through fail(), which prints one message with the program
 * prefix to the error stream and returns the status. When the parameter file is refused,
 * refusalReason rereads the file to give the reason.
 */
#include "BatchComputation.h"

#include "BatchCommandLine.h"
#include "ComputationFiles.h"
#include "FieldsCsv.h"
#include "ParallelCriticalLengths.h"
#include "SafeOutputFile.h"
#include "SolutionSet.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

const char* const PROGRAM = "quelmar-compute: ";

std::string quoted(std::string const& fileName)
{
    return "'" + fileName + "'";
}

// Why readDataForComputation refused a computation-parameter file. The file is read again in the
// same way and its checks are repeated in their order: the values, the parametrization type, the mesh
// size, the rod (tried on a small mesh, so that a refused mesh is never allocated).
std::string refusalReason(std::string const& fileName)
{
    std::ifstream file(fileName);
    double value = 0.0;
    // The four solver options come first; their values are read here only to check that they are
    // numbers.
    for (int k = 0; k < 4; ++k)
        if (!(file >> value))
            return "the four solver options are missing or not numbers";
    int hDiv = 0;
    int vDiv = 0;
    int type = 0;
    if (!(file >> hDiv >> vDiv >> type))
        return "the mesh size or the parametrization type is missing or not a whole number";
    // Nineteen numbers follow the mesh size and type: the parameter ranges, K, uHat and vHat.
    double params[19];
    for (double& param : params)
        if (!(file >> param))
            return "the parameter ranges, K, uHat or vHat are missing or not numbers";

    // The rod is set up on a 3 x 3 mesh, so the parameter checks run without the cost of the
    // requested mesh.
    SolutionSet scratch;
    const SolutionSet::ParamStatus status =
        scratch.setupFromComputationParameters(3, 3, static_cast<SolutionSet::ParametrizType>(type), params).first;
    // A wrong parametrization type is reported before the mesh size, in the same order as the
    // original checks.
    if (status == SolutionSet::PS_WRONG_PARAMETRIZ_TYPE)
        return "parametrization type " + std::to_string(type) + " is neither 0 nor 1";
    const std::string meshSize = std::to_string(hDiv) + " x " + std::to_string(vDiv) + " mesh";
    // Counted in 64 bits before the +1: a mesh size of INT_MAX must not overflow.
    const int64_t numPoints =
        (static_cast<int64_t>(std::max(hDiv, 3)) + 1) * (static_cast<int64_t>(std::max(vDiv, 3)) + 1);
    if (numPoints > SolutionSet::MAX_NUM_POINTS)
        return "its " + meshSize + " has " + std::to_string(numPoints) + " points, more than "
               + std::to_string(SolutionSet::MAX_NUM_POINTS);
    // Any other status, including a setup that succeeds on the small mesh, leaves the full-size
    // mesh allocation as the reason.
    switch (status) {
    case SolutionSet::PS_K_NOT_SPD:
        return "K is not symmetric positive definite";
    case SolutionSet::PS_WRONG_U_SURFACE_TYPE:
        return "the solution set of its rod is a surface the parametrization does not cover";
    case SolutionSet::PS_FIXED:
        return "its rod had to be corrected for the parametrization";
    default:
        return "its " + meshSize + " cannot be allocated";
    }
}

} // namespace

BatchComputation::BatchComputation(std::ostream& errorStream, bool progressLine)
    : errorStream(errorStream), progressLine(progressLine)
{
}

int BatchComputation::run(BatchCommandLine const& commandLine)
{
    const std::string& parameterFile = commandLine.getParameterFile();
    {
        std::ifstream probe(parameterFile);
        if (!probe)
            return fail(INPUT_ERROR, "cannot read " + quoted(parameterFile) + ": " + std::strerror(errno));
    }
    std::unique_ptr<SolutionSet> solutionSet(new SolutionSet());
    double options[4];
    // Meshes larger than MAX_NUM_POINTS are refused here, before anything is computed.
    if (!readDataForComputation(parameterFile, options, SolutionSet::MAX_NUM_POINTS, *solutionSet))
        return fail(INPUT_ERROR, quoted(parameterFile) + " is not a usable computation-parameter file: "
                                     + refusalReason(parameterFile));

    // The outputs are created before the long computation so that an unwritable place fails at once.
    SafeOutputFile lengthsFile(commandLine.getCriticalLengthFile());
    if (!lengthsFile.create())
        return fail(OUTPUT_ERROR, "cannot write " + quoted(lengthsFile.getTarget()) + ": " + lengthsFile.getError());
    std::unique_ptr<SafeOutputFile> fieldsFile;
    if (!commandLine.getFieldsFile().empty()) {
        fieldsFile.reset(new SafeOutputFile(commandLine.getFieldsFile()));
        if (!fieldsFile->create())
            return fail(OUTPUT_ERROR, "cannot write " + quoted(fieldsFile->getTarget()) + ": " + fieldsFile->getError());
    }

    printComputationData(*solutionSet, options);
    ParallelCriticalLengths computation(*solutionSet, options, threadsFor(commandLine.getThreads()),
                                        commandLine.getMethod());
    std::vector<double> lengths;
    ParallelCriticalLengths::Progress progress;
    // Without a progress line, an empty Progress is passed and run() gets no callback.
    if (progressLine)
        progress = [this](int done, int total, double seconds) {
            // The carriage return overwrites the previous progress text, so the progress stays on
            // one terminal line.
            errorStream << '\r' << formatProgress(done, total, seconds) << std::flush;
        };
    const double seconds = computation.run(lengths, progress);
    // The final line reports every point as done with the measured time, then ends the line.
    if (progressLine)
        errorStream << '\r' << formatProgress(solutionSet->getNumPoints(), solutionSet->getNumPoints(), seconds)
                    << std::endl;
    solutionSet->setCriticalLengthData(lengths.data());

    // Results go to the temporary name, and the target is replaced only by commit(). Both files
    // are fully written before either is committed.
    if (!writeCriticalLengthData(lengthsFile.getTemporaryName(), options, *solutionSet, nullptr))
        return fail(OUTPUT_ERROR, "cannot write " + quoted(lengthsFile.getTarget()) + ": write failed");
    if (fieldsFile) {
        std::ofstream fields(fieldsFile->getTemporaryName());
        const bool written = writeFieldsCsv(fields, *solutionSet);
        // The stream is closed before it is checked, so an error while flushing on close also
        // counts as a failed write.
        fields.close();
        if (!written || !fields)
            return fail(OUTPUT_ERROR, "cannot write " + quoted(fieldsFile->getTarget()) + ": write failed");
    }
    if (!lengthsFile.commit())
        return fail(OUTPUT_ERROR, "cannot write " + quoted(lengthsFile.getTarget()) + ": " + lengthsFile.getError());
    if (fieldsFile && !fieldsFile->commit())
        return fail(OUTPUT_ERROR, "cannot write " + quoted(fieldsFile->getTarget()) + ": " + fieldsFile->getError());

    std::cout << formatSummary(solutionSet->getNumPoints(), seconds, computation.getThreads(),
                               computation.getOverWorkBound())
              << std::endl;
    return SUCCESS;
}

std::string BatchComputation::formatProgress(int pointsDone, int numPoints, double seconds)
{
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(1);
    // For example, formatProgress(250, 1000, 5.0) gives "250/1000 points (25.0%), 50.0 points/s,
    // 15 s left". With zero points the percentage shows 100.0.
    const double percent = numPoints > 0 ? 100.0 * pointsDone / numPoints : 100.0;
    line << pointsDone << '/' << numPoints << " points (" << percent << "%), ";
    // With no points done or no time elapsed, no rate can be derived, so the time left is reported
    // as unknown.
    if (pointsDone > 0 && seconds > 0.0) {
        const double rate = pointsDone / seconds;
        line << rate << " points/s, ";
        // The remaining time is printed with no decimals; the rate above keeps one.
        line.precision(0);
        line << (numPoints - pointsDone) / rate << " s left";
    } else {
        line << "time left unknown";
    }
    return line.str();
}

// For example, formatSummary(1000, 2.5, 4, 0) gives "1000 points in 2.500 s, 400.0 points/s, 4
// threads". A zero time shows a rate of 0.0.
std::string BatchComputation::formatSummary(int numPoints, double seconds, int threads, int overWorkBound)
{
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(3);
    line << numPoints << " points in " << seconds << " s, ";
    line.precision(1);
    line << (seconds > 0.0 ? numPoints / seconds : 0.0) << " points/s, " << threads
         << (threads == 1 ? " thread" : " threads");
    if (overWorkBound > 0)
        line << ", " << overWorkBound << " over the work bound";
    return line.str();
}

int BatchComputation::threadsFor(int requested)
{
    // Zero or a negative request means one thread per hardware thread. If hardware_concurrency()
    // reports 0 (unknown), one thread is used.
    if (requested > 0)
        return requested;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

int BatchComputation::fail(int status, std::string const& message)
{
    errorStream << PROGRAM << message << std::endl;
    return status;
}
