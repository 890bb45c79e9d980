#pragma once

#include <iosfwd>
#include <string>

class BatchCommandLine;
class SolutionSet;

// The batch program's run: reads a computation-parameter file, prints its summary, computes every
// critical length on several threads (of several processes in an MPI job) and writes the critical-length file (and
// optionally every node's data fields as CSV). Outputs appear only when complete. Diagnostics go to the error stream as
// single lines; the summaries go to standard output.
class BatchComputation
{
public:
    // JOB_BROKEN: a process of the MPI job stopped answering; the job is to be aborted with it (MPI cannot
    // end together with a process that does not answer).
    enum ExitStatus { SUCCESS = 0, INPUT_ERROR = 1, USAGE_ERROR = 2, OUTPUT_ERROR = 3, JOB_BROKEN = 4 };

    // progressLine: show a progress line on the error stream while computing (for a terminal).
    // processesOnHost: processes of the job on this host, which share its cores.
    BatchComputation(std::ostream& errorStream, bool progressLine, int processesOnHost = 1);

    // Runs the whole computation; returns the program's exit status. In an MPI job this is rank 0's
    // part: it reads the files, hands the parameter file's text to the other ranks (see serveRankZero)
    // and computes together with them; only rank 0 writes and prints.
    int run(BatchCommandLine const& commandLine);
    // The part of every other rank of an MPI job: computes, together with rank 0, each parameter text that
    // rank 0 hands out, until rank 0 ends the job; returns the job's exit status as rank 0 sent it, or
    // JOB_BROKEN when a process stopped answering.
    int serveRankZero(BatchCommandLine const& commandLine);

    // "done/total points (p%), r points/s, t s left", the progress line without its carriage return.
    static std::string formatProgress(int pointsDone, int numPoints, double seconds);
    // "N points in t s, r points/s, T threads", followed by ", K over the work bound" when points
    // needed more work than the method's bound allows (their critical length is -1).
    static std::string formatSummary(int numPoints, double seconds, int threads, int overWorkBound = 0);
    // ", N nodes without a critical length", and why when that is every node (all straight within
    // the zero margin, or the computation failed at each): appended to the summary.
    static std::string formatMissingLengths(SolutionSet const& solutionSet, double zeroMargin);
    // Threads used for a request of 0 (the host's cores shared out among its processes, at least one
    // each) or more.
    static int threadsFor(int requested, int processesOnHost = 1);

private:
    // The message of a job whose process stalledRank (-1: not known) stopped answering.
    static std::string jobBroken(int stalledRank);
    int fail(int status, std::string const& message);

    std::ostream& errorStream;
    bool progressLine;
    int processesOnHost;
};
