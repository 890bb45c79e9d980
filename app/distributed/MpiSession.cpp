/*
 * Starts MPI only for a process that a launcher started. It records the rank, the job size and the
 * number of processes sharing the host, and keeps a duplicate of the world communicator for
 * computations. Every static query checks isActive, so the same calls work in a process without
 * MPI and after finalize.
 */
#include "MpiSession.h"

#include <mpi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
MPI_Comm computationsComm = MPI_COMM_NULL;
} // namespace

MpiSession::MpiSession(int& argc, char**& argv)
{
    if (!startedByLauncher())
        return;
    int provided = MPI_THREAD_SINGLE;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_SERIALIZED, &provided);
    started = true;
    if (provided < MPI_THREAD_SERIALIZED) {
        // The computing threads never call MPI, but the calling thread may change between runs.
        std::fprintf(stderr, "MPI offers no serialized thread support (level %d)\n", provided);
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    MPI_Comm_rank(MPI_COMM_WORLD, &rankInJob);
    MPI_Comm_size(MPI_COMM_WORLD, &processes);
    MPI_Comm host;
    // The split groups processes that share memory, that is, one host; only its size is kept, so
    // it is freed at once.
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &host);
    MPI_Comm_size(host, &processesOnHost);
    MPI_Comm_free(&host);
    MPI_Comm_dup(MPI_COMM_WORLD, &computationsComm);
}

MpiSession::~MpiSession()
{
    finalize();
}

void MpiSession::finalize()
{
    // After MPI_Finalize isActive is false, so a second call, or the destructor after an explicit
    // finalize, does nothing.
    if (!started || !isActive())
        return;
    MPI_Comm_free(&computationsComm);
    MPI_Finalize();
}

void MpiSession::abortJob(int status)
{
    if (isActive())
        MPI_Abort(MPI_COMM_WORLD, status);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): threads asked for, then processes on the host
int MpiSession::threadsPerProcess(int requested, int processesOnHost)
{
    if (requested > 0)
        return requested;
    int const cores = static_cast<int>(std::thread::hardware_concurrency());
    // Example: 16 cores and 3 processes on the host give 5 threads each; 2 cores and 4 processes
    // give 0, raised to 1.
    return std::max(1, cores / std::max(1, processesOnHost));
}

bool MpiSession::startedByLauncher()
{
    // Open MPI's mpirun, PMIx launchers (Open MPI 5, Slurm) and PMI-1/2 launchers (Hydra, srun).
    for (char const* variable : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"})
        if (std::getenv(variable) != nullptr)
            return true;
    return false;
}

MPI_Comm MpiSession::computations()
{
    return isActive() ? computationsComm : MPI_COMM_NULL;
}

bool MpiSession::isActive()
{
    int initialized = 0;
    int finalized = 0;
    MPI_Initialized(&initialized);
    MPI_Finalized(&finalized);
    return initialized != 0 && finalized == 0;
}
