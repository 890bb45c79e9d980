/*
 * Drives one batch computation from the parameter text to the committed output files, and serves
 * the same computations on the other ranks of an MPI job. run first checks everything that can
 * fail cheaply: reading the text, clashing output names, parsing, and creating the outputs. Only
 * then does it print the computation data, hand the text to the other ranks and compute, streaming
 * known lengths to the writer. Outputs are written under temporary names and committed only after
 * every write has succeeded. serveRankZero repeats the compute step for each text it receives, and
 * every failure passes through fail, which prints one line and returns the exit status.
 */
#include "BatchComputation.h"

#include "BatchCommandLine.h"
#include "ComputationFiles.h"
#include "ComputationParameterFile.h"
#include "CriticalLengthFileWriter.h"
#include "FieldsCsv.h"
#include "DistributedCriticalLengths.h"
#include "MpiRequestChannel.h"
#include "MpiSession.h"
#include "PrintableText.h"
#include "SafeOutputFile.h"
#include "SolutionSet.h"
#include "WorkerPool.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// Prefix of every diagnostic that fail prints; main prints the same prefix before usage errors.
char const* const PROGRAM = "quelmar-compute: ";
// Seconds between writes of the lengths known so far (and redraws of the progress line).
double const WRITE_INTERVAL = 0.1;

std::string quoted(std::string const& fileName)
{
    // Quoting keeps an empty name or one with spaces visible inside a message.
    return "'" + fileName + "'";
}

// The reason a write failed: the system's, when it gave one.
std::string writeFailure()
{
    // Callers zero errno just before the write, so a nonzero value belongs to that write;
    // strerror's text is copied into the returned string at once.
    return errno != 0 ? std::strerror(errno) : "write failed";
}

// The refusal of an output that would replace the input or the other output, or empty.
std::string findSameFile(BatchCommandLine const& commandLine)
{
    std::string const& input = commandLine.getParameterFile();
    std::string const& lengths = commandLine.getCriticalLengthFile();
    std::string const& fields = commandLine.getFieldsFile();
    std::pair<std::string, std::string> clash;
    // The checks run in order: the lengths output against the input, then the optional fields
    // output against the input and against the lengths output. The first clash found is the one
    // reported, and without --fields only the first test runs.
    if (SafeOutputFile::wouldReplace(lengths, input))
        clash = {lengths, input};
    else if (!fields.empty() && SafeOutputFile::wouldReplace(fields, input))
        clash = {fields, input};
    else if (!fields.empty() && SafeOutputFile::wouldReplace(fields, lengths))
        clash = {fields, lengths};
    else
        return std::string();
    return "refusing to write " + quoted(clash.first) + ": it is the same file as " + quoted(clash.second);
}

// Prints on standard output; false with the reason when it did not take everything (a full device).
bool printOnStandardOutput(std::function<void()> const& print, std::string& reason)
{
    // errno is cleared so that writeFailure reports only this print. The flush forces buffered
    // text out now, so a full device shows as a failed std::cout here rather than unnoticed at
    // exit.
    errno = 0;
    print();
    std::cout.flush();
    if (std::cout)
        return true;
    reason = writeFailure();
    return false;
}

} // namespace

BatchComputation::BatchComputation(std::ostream& errorStream, bool progressLine, int processesOnHost)
    : errorStream(errorStream), progressLine(progressLine), processesOnHost(processesOnHost)
{
}

int BatchComputation::run(BatchCommandLine const& commandLine)
{
    std::string const& parameterFile = commandLine.getParameterFile();
    std::string text;
    std::string reason;
    // The input is read once as text, and that same text is parsed here and sent to the other
    // ranks by sendRequest.
    if (!ComputationParameterFile::readText(parameterFile, text, reason))
        return fail(INPUT_ERROR, "cannot read " + quoted(parameterFile) + ": " + reason);
    // Checked after reading but before anything is created, so no output is opened over the input.
    const std::string sameFile = findSameFile(commandLine);
    if (!sameFile.empty())
        return fail(INPUT_ERROR, sameFile);
    // The threads that compute the critical lengths build the solution set's fields first.
    WorkerPool pool(threadsFor(commandLine.getThreads(), processesOnHost));
    // Every process of the job reads the computation from this text, so that they all compute the same.
    std::unique_ptr<SolutionSet> solutionSet(new SolutionSet());
    // Without fields of its own, the set gets the file's mesh when it computes them, on the workers.
    solutionSet->clear();
    ComputationOptions options;
    // An empty refusal means the text was accepted.
    const std::string refusal = ComputationParameterFile::read(text, *solutionSet, options, &pool);
    if (!refusal.empty())
        return fail(INPUT_ERROR, quoted(parameterFile) + " is not a usable computation-parameter file: " + refusal);

    // The outputs are created before the long computation so that an unwritable place fails at once.
    SafeOutputFile lengthsFile(commandLine.getCriticalLengthFile());
    if (!lengthsFile.create())
        return fail(OUTPUT_ERROR, "cannot write " + quoted(lengthsFile.getTarget()) + ": " + lengthsFile.getError());
    // The lengths are written out while the others are computed: the run then ends with little to write.
    CriticalLengthFileWriter lengthsWriter;
    // The writer fills the temporary file of lengthsFile, never the target, which only commit
    // replaces.
    if (!lengthsWriter.open(lengthsFile.getTemporaryName(), options, *solutionSet))
        return fail(OUTPUT_ERROR, "cannot write " + quoted(lengthsFile.getTarget()) + ": " + lengthsWriter.error());
    // Stays null without --fields, so the later write and commit of the fields are skipped.
    std::unique_ptr<SafeOutputFile> fieldsFile;
    if (!commandLine.getFieldsFile().empty()) {
        fieldsFile.reset(new SafeOutputFile(commandLine.getFieldsFile()));
        if (!fieldsFile->create())
            return fail(OUTPUT_ERROR,
                        "cannot write " + quoted(fieldsFile->getTarget()) + ": " + fieldsFile->getError());
    }

    // The computation data is printed before the long work, so a full standard output ends the run
    // before any computing.
    if (!printOnStandardOutput([&] { printComputationData(*solutionSet, options); }, reason))
        return fail(OUTPUT_ERROR, "cannot write to standard output: " + reason);
    // Sent only after every check above has passed, so the other ranks never receive a text that
    // this rank refused.
    MpiRequestChannel::sendRequest(text);
    DistributedCriticalLengths computation(*solutionSet, options, pool.size(), commandLine.getMethod(), nullptr, &pool);
    std::vector<double> lengths;
    DistributedCriticalLengths::Progress progress;
    // Left empty when there is no progress line; otherwise each call starts with a carriage return
    // so that the same terminal line is redrawn.
    if (progressLine)
        progress = [this](int done, int total, double seconds) {
            errorStream << '\r' << formatProgress(done, total, seconds) << std::flush;
        };
    // The returned seconds also carry a status: a negative value is taken below as the processes
    // disagreeing about the computation.
    double const seconds = computation.run(
        lengths, progress, WRITE_INTERVAL,
        [&lengthsWriter](double const* known, int begin, int end) { lengthsWriter.append(known, begin, end); });
    // The stalled rank is tested before the negative time, so a broken job is always reported as
    // JOB_BROKEN.
    if (computation.hadStalledRank())
        return fail(JOB_BROKEN, jobBroken(computation.getStalledRank()));
    if (seconds < 0.0)
        return fail(INPUT_ERROR, "the processes of the job read different computations from " + quoted(parameterFile));
    // The last line is drawn with done equal to total, so it reads 100.0% whatever the last
    // callback showed, and endl ends the redrawn line.
    if (progressLine)
        errorStream << '\r' << formatProgress(solutionSet->getNumPoints(), solutionSet->getNumPoints(), seconds)
                    << std::endl;
    // formatMissingLengths below reads the lengths from the set, so they are stored here first.
    solutionSet->setCriticalLengthData(lengths.data());

    // close only finishes the temporary file; neither target is replaced until the fields file has
    // also been written.
    if (!lengthsWriter.close())
        return fail(OUTPUT_ERROR, "cannot write " + quoted(lengthsFile.getTarget()) + ": " + lengthsWriter.error());
    if (fieldsFile) {
        errno = 0;
        // errno was cleared just before this, so writeFailure reports only this write; close
        // flushes before the state is tested, so a failed final flush also counts.
        std::ofstream fields(fieldsFile->getTemporaryName());
        bool const written = writeFieldsCsv(fields, *solutionSet, pool.size(), ComputationParameterFile::runOn(pool));
        fields.close();
        if (!written || !fields)
            return fail(OUTPUT_ERROR, "cannot write " + quoted(fieldsFile->getTarget()) + ": " + writeFailure());
    }
    // Both commits come last, after every write has succeeded.
    if (!lengthsFile.commit())
        return fail(OUTPUT_ERROR, "cannot write " + quoted(lengthsFile.getTarget()) + ": " + lengthsFile.getError());
    if (fieldsFile && !fieldsFile->commit())
        return fail(OUTPUT_ERROR, "cannot write " + quoted(fieldsFile->getTarget()) + ": " + fieldsFile->getError());

    // formatMissingLengths starts with ", ", so the two parts print as one summary line.
    auto const printSummary = [&] {
        std::cout << formatSummary(solutionSet->getNumPoints(), seconds, computation.getTotalThreads(),
                                   computation.getOverWorkBound())
                  << formatMissingLengths(*solutionSet, options.zeroMargin) << std::endl;
    };
    if (!printOnStandardOutput(printSummary, reason))
        return fail(OUTPUT_ERROR, "cannot write to standard output: " + reason);
    return SUCCESS;
}

// Builds one pool for all requests, then joins the shared computation for each parameter text that
// waitForRequest delivers. Its own lengths are dropped, since only rank 0 writes. When the loop
// ends, status holds what rank 0 sent.
int BatchComputation::serveRankZero(BatchCommandLine const& commandLine)
{
    std::string text;
    int status = SUCCESS;
    WorkerPool pool(threadsFor(commandLine.getThreads(), processesOnHost));
    while (MpiRequestChannel::waitForRequest(text, status)) {
        std::unique_ptr<SolutionSet> solutionSet(new SolutionSet());
        solutionSet->clear();
        ComputationOptions options;
        std::istringstream parameters(text);
        // Rank 0 has read the same text; were the outcome to differ, the computation ends on every rank.
        readDataForComputation(parameters, options, SolutionSet::MAX_NUM_POINTS, *solutionSet, pool.size(),
                               ComputationParameterFile::runOn(pool));
        DistributedCriticalLengths computation(*solutionSet, options, pool.size(), commandLine.getMethod(), nullptr,
                                               &pool);
        std::vector<double> lengths;
        computation.run(lengths);
        // A stalled rank ends this rank at once with JOB_BROKEN, which main turns into an abort of
        // the job.
        if (computation.hadStalledRank())
            return fail(JOB_BROKEN, jobBroken(computation.getStalledRank()));
    }
    return status;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): points done of all, then seconds
std::string BatchComputation::formatProgress(int pointsDone, int numPoints, double seconds)
{
    // Example: 250 of 1000 points after 5 s prints "250/1000 points (25.0%), 50.0 points/s, 15 s
    // left", where (1000 - 250) / 50 = 15 is shown with no decimals after the precision drops to
    // 0.
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(1);
    // An empty mesh counts as complete rather than dividing by zero.
    double const percent = numPoints > 0 ? 100.0 * pointsDone / numPoints : 100.0;
    line << pointsDone << '/' << numPoints << " points (" << percent << "%), ";
    // With no points done or no time elapsed the rate is unknown, so no division is attempted.
    if (pointsDone > 0 && seconds > 0.0) {
        double const rate = pointsDone / seconds;
        line << rate << " points/s, ";
        line.precision(0);
        line << (numPoints - pointsDone) / rate << " s left";
    } else {
        line << "time left unknown";
    }
    return line.str();
}

std::string BatchComputation::formatSummary(int numPoints, double seconds, int threads, int overWorkBound)
{
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(3);
    // Example: 900 points in 12.5 s on 4 threads prints "900 points in 12.500 s, 72.0 points/s, 4
    // threads"; a zero time prints a rate of 0.0 instead of dividing.
    line << numPoints << " points in " << seconds << " s, ";
    line.precision(1);
    line << (seconds > 0.0 ? numPoints / seconds : 0.0) << " points/s, " << threads
         << (threads == 1 ? " thread" : " threads");
    if (overWorkBound > 0)
        line << ", " << overWorkBound << " over the work bound";
    return line.str();
}

std::string BatchComputation::formatMissingLengths(SolutionSet const& solutionSet, double zeroMargin)
{
    int const numPoints = solutionSet.getNumPoints();
    double const* u1 = solutionSet.getData(SolutionSet::U1);
    double const* u2 = solutionSet.getData(SolutionSet::U2);
    int missing = 0;
    int straight = 0;
    for (int index = 0; index < numPoints; ++index) {
        // Only a NaN length counts as missing; the -1 given to nodes over the work bound is not
        // counted here.
        if (!std::isnan(solutionSet.getCriticalLength(index)))
            continue;
        ++missing;
        // The computation does not integrate a helix whose u1 and u2 are both within the zero margin.
        if (std::fabs(u1[index]) <= zeroMargin && std::fabs(u2[index]) <= zeroMargin)
            ++straight;
    }
    std::ostringstream text;
    text << ", " << missing << (missing == 1 ? " node" : " nodes") << " without a critical length";
    // The explanation appears only when every node lacks a length. numPoints > 0 keeps an empty
    // mesh, where both counts are 0, from getting one. Example: 100 missing with 40 straight
    // prints "(40 straight rods within the zero margin, the integration failed at the 60 others)".
    if (missing == numPoints && numPoints > 0) {
        if (straight == numPoints)
            text << " (every node is a straight rod: u1 and u2 within the zero margin; are the parameter ranges"
                    " degenerate?)";
        else if (straight == 0)
            text << " (the integration failed at every node: K, uHat or the parameter ranges may be too large for"
                    " the solver)";
        else
            text << " (" << straight << " straight rods within the zero margin, the integration failed at the "
                 << numPoints - straight << " others)";
    }
    return text.str();
}

int BatchComputation::threadsFor(int requested, int processesOnHost)
{
    return MpiSession::threadsPerProcess(requested, processesOnHost);
}

std::string BatchComputation::jobBroken(int stalledRank)
{
    // Any negative rank is reported as an unknown process.
    const std::string process = stalledRank >= 0 ? "process " + std::to_string(stalledRank) : "a process";
    return process + " of the MPI job stopped answering: ending the job";
}

int BatchComputation::fail(int status, std::string const& message)
{
    // The message goes through PrintableText::escape because it embeds file names and reasons
    // taken from the command line and the input.
    errorStream << PROGRAM << PrintableText::escape(message) << std::endl;
    return status;
}
