#pragma once

#include <mpi.h>

// The process's part in an MPI job, for the lifetime of the object (one per process, made first in main).
// MPI is started only when a launcher (mpirun, mpiexec, srun) started the process; a process started on
// its own is a job of one (rank 0 of 1) and makes no MPI call at all, so the programs and their tests
// never need a launcher and never wait for MPI's singleton start-up.
// Thread level: serialized. Each process computes on several threads, but only one thread at a time
// calls MPI (the thread that runs the collective computation or waits for requests).
class MpiSession
{
public:
    MpiSession(int& argc, char**& argv);
    ~MpiSession();
    MpiSession(MpiSession const&) = delete;
    MpiSession& operator=(MpiSession const&) = delete;

    // This process's rank (0 for a process on its own) and the number of processes (1 on its own).
    int rank() const { return rankInJob; }
    int size() const { return processes; }
    // The processes of the job on this process's host (1 on its own): they share the host's cores.
    int sizeOnHost() const { return processesOnHost; }
    // Threads of one process: the requested number, or for a request of 0 the host's cores shared out
    // among the processes of the job on the host (at least one each).
    static int threadsPerProcess(int requested, int processesOnHost);
    // Ends MPI (collective over every process of the job); later calls do nothing.
    void finalize();
    // Ends the job at once, every process with status (a process has stopped answering, so the job
    // cannot end together). Returns only when MPI is not running.
    static void abortJob(int status);

    // True when the environment shows that an MPI launcher started this process.
    static bool startedByLauncher();
    // True while MPI is running in this process (initialized and not finalized).
    static bool isActive();
    // The communicator of the computations spread over the job (DistributedCriticalLengths), made once
    // with the session: a copy of the world's, so that their messages never meet anything else's.
    // MPI_COMM_NULL while MPI is not running.
    static MPI_Comm computations();

private:
    bool started = false;
    int rankInJob = 0;
    int processes = 1;
    int processesOnHost = 1;
};
