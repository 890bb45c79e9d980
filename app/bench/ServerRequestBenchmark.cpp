// Requests to a computation server that is already running (scripts/bench-mpi-server.sh starts them, on
// one process or under mpirun): the default 100 x 100 solution set of each parametrization with the
// default options, sent by the window's client. An iteration's time is the server's computation time
// from its reply, the same figure as its log line; transfer and set-up are left out. The server's port
// is the environment variable QUELMAR_SERVER_PORT (default: the window's default port).
#include "ComputeThread.h"
#include "SolutionSet.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

int serverPort()
{
    char const* port = std::getenv("QUELMAR_SERVER_PORT");
    return port != nullptr ? std::atoi(port) : ComputeThread::DEFAULT_PORT;
}

void defaultMeshOnServer(benchmark::State& state)
{
    SolutionSet solutionSet;
    solutionSet.setParametrizType(static_cast<SolutionSet::ParametrizType>(state.range(0)));
    solutionSet.setMeshParameters(SolutionSet::DEF_MESH_SIZE, SolutionSet::DEF_MESH_SIZE);
    solutionSet.computeData();
    for (auto _ : state) {
        ComputeThread thread(&solutionSet, "127.0.0.1", serverPort(), ComputeThread::DEFAULT_IVP_ACCURACY,
                             ComputeThread::DEFAULT_NON_ZERO, ComputeThread::DEFAULT_MAX_LENGTH,
                             ComputeThread::DEFAULT_MAX_DET);
        thread.start();
        thread.wait();
        if (thread.getResult() != ComputeThread::NO_ERROR) {
            state.SkipWithError("the server did not compute the request");
            break;
        }
        state.SetIterationTime(thread.getComputationTime());
    }
}

} // namespace

BENCHMARK(defaultMeshOnServer)
    ->ArgName("type")
    ->Arg(SolutionSet::HYPERBOLOID_PARAMETRIZ)
    ->Arg(SolutionSet::MU1MU2_PARAMETRIZ)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
