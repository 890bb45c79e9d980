#pragma once

#include "ParallelCriticalLengths.h"
#include "PointWorkerLoop.h"

#include <mpi.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class BlockSchedule;
class SolutionSet;
class WorkerPool;

// Critical lengths of every point of a solution set, computed by every process of an MPI job, each on
// all its threads. Collective: every process constructs it with an equal solution set and the same
// options and calls run(). Rank 0 hands out blocks of points on request (shrinking towards the end, see
// BlockSchedule) to the other processes and computes points itself on its own threads from the start
// of the run, while the others may still be on their way to it; the results are gathered on rank 0 in
// point-index order. Every point is computed exactly as on one thread, so the
// results are bit-identical to ParallelCriticalLengths on one process. In a job of one process (or with
// no MPI running) it is ParallelCriticalLengths.
class DistributedCriticalLengths
{
public:
    // Called on rank 0's calling thread about every progressInterval seconds, with the points done on
    // every process (those of the other processes as they last reported them).
    using Progress = ParallelCriticalLengths::Progress;
    // On rank 0, as ParallelCriticalLengths (in a job of several processes, once at the end).
    using Finished = ParallelCriticalLengths::Finished;

    // As ParallelCriticalLengths; threads is this process's number of threads (at most the pool's size
    // when a pool runs them). stop (may be null) is read on rank 0: once it reads true every process ends
    // within its current points.
    DistributedCriticalLengths(SolutionSet const& solutionSet, ComputationOptions const& options, int threads,
                               CriticalLengthMethod method = CriticalLengthMethod::CERTIFIED,
                               std::atomic<bool> const* stop = nullptr, WorkerPool* pool = nullptr);
    ~DistributedCriticalLengths();

    // On rank 0: fills lengths with one critical length per point in point-index order (-1 where there is
    // none) and returns the elapsed wall-clock seconds. On the other ranks lengths holds the points this
    // process computed (-1 elsewhere). Returns -1 on every rank, with every length -1, when the processes'
    // solution sets or options differ.
    double run(std::vector<double>& lengths, Progress const& progress = Progress(), double progressInterval = 0.5,
               Finished const& finished = Finished());
    // As run() without finished, over the points from first on (lengths keeps its values before first; it is made one
    // per point, -1 each, when it has another size), and with a pause: pause (may be null) is read on rank 0, and once
    // it reads true no further point is handed out; the run ends when those handed out are computed, and getEnd() tells
    // where they end, so that a later run can go on from there. Points are handed out in index order. In a process on
    // its own the pause is not read: it computes every point from first.
    double runFrom(int first, std::atomic<bool> const* pause, std::vector<double>& lengths,
                   Progress const& progress = Progress(), double progressInterval = 0.5);
    // Where the points of the last run end: those from first up to it are computed. The number of points
    // unless the run was paused; a stopped run, which is not to be gone on with, ends there too (its
    // lengths are incomplete). Known on every rank once the run has ended.
    int getEnd() const { return end; }

    // This process's threads, and those of every process together (known after run()).
    int getThreads() const { return threads; }
    int getTotalThreads() const { return totalThreads; }
    // Points of the last run over the method's work bound, on every process together.
    int getOverWorkBound() const { return overWorkBound; }
    // Whether the last run ended (with -1) because a process stopped answering. On every rank: a process
    // did not take part in the run within 20 s (on rank 0, or within two seconds of a stop); on rank 0
    // also: it sent nothing for seconds while computing, or did not report within two seconds of a stop.
    // The job cannot go on; it is to be aborted.
    bool hadStalledRank() const { return stalled; }
    // That process's rank, -1 when it is not known (it did not take part).
    int getStalledRank() const { return stalledRank; }

private:
    // Rank 0: hands out blocks of schedule (its own threads already take points from it), gathers; the
    // other ranks: ask for blocks, compute, report.
    void coordinate(MPI_Comm comm, BlockSchedule& schedule, std::atomic<bool> const* pause,
                    std::vector<double>& lengths, Progress const& progress, double progressInterval, int64_t start);
    void work(MPI_Comm comm, std::vector<double>& lengths);
    // Rank 0: a rank that has not reported and has sent nothing for too long (or since a halt), or -1.
    int findStalledRank(std::vector<int64_t> const& lastHeard, std::vector<bool> const& reported,
                        int64_t haltedAt) const;
    // Learns every rank's threads; true on every rank when every rank has the same solution set, options
    // and method as rank 0.
    bool agreeOnComputation(MPI_Comm comm);
    // Starts this process's threads; each computes the points nextPoint gives until it returns false.
    void startThreads(PointWorkerLoop::NextPoint const& nextPoint, std::vector<double>& lengths);
    void joinThreads();
    // The pool given, or one of this object's own.
    WorkerPool& workers();

    SolutionSet const& solutionSet;
    ComputationOptions options;
    int threads;
    CriticalLengthMethod method;
    std::atomic<bool> const* stop;
    WorkerPool* pool;
    std::unique_ptr<WorkerPool> ownPool;
    int totalThreads;
    int overWorkBound = 0;
    int end = 0;
    bool stalled = false;
    int stalledRank = -1;
    std::vector<int> threadsOfRank;

    // State of one run, shared with the computing threads: halted stops them within their current points.
    std::atomic<bool> halted{false};
    PointWorkerLoop loop;
};
