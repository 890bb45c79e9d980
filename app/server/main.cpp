// quelmar-server: computes the critical lengths of whole solution sets for remote clients. Under an MPI
// launcher (mpirun -n N quelmar-server ...) rank 0 serves the clients and every process computes.
#include "ComputationServer.h"
#include "MpiRequestChannel.h"
#include "MpiSession.h"
#include "PrintableText.h"
#include "ServerCommandLine.h"
#include "ShutdownSignal.h"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace {
// Exit status of a job ended because one of its processes stopped answering.
int const JOB_BROKEN_STATUS = 3;
// Time the end of MPI may take before rank 0 ends without it.
auto const FINALIZE_GRACE = std::chrono::seconds(1);

// Rank 0's part: listens and serves until a stop signal; returns the exit status. The log line names the
// process: under a launcher, signalling it (rather than the launcher) ends the job with that status.
int serveClients(ServerCommandLine const& commandLine, RequestComputation const& computation)
{
    const ClientSession::Limits limits{commandLine.getMaxPoints(), commandLine.getTimeoutSeconds() * 1000,
                                       commandLine.getTimeoutSeconds() * 1000, commandLine.getMaxSeconds()};
    ComputationServer server(commandLine.getBindAddress(), commandLine.getPort(), limits, commandLine.getMaxPerPeer(),
                             commandLine.getMaxQueue(), computation, std::cerr);
    std::string error;
    if (!server.listen(error)) {
        std::cerr << "quelmar-server: " << error << std::endl;
        return 1;
    }
    server.writeLog("listening on " + commandLine.getBindAddress() + ":" + std::to_string(server.getPort()) + ", "
                    + computation.describeWorkers() + ", meshes up to " + std::to_string(limits.maxPoints)
                    + " points, computations up to " + std::to_string(limits.maxSeconds) + " s, "
                    + std::to_string(commandLine.getMaxQueue()) + " requests at once, process ID "
                    + std::to_string(getpid()));
    server.serve(ShutdownSignal::descriptor());
    if (computation.isJobBroken()) {
        server.writeLog(std::string(RequestComputation::JOB_BROKEN) + ": ending the job");
        return JOB_BROKEN_STATUS;
    }
    server.writeLog("stopped");
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Every rank: a launcher passes a stop signal on to every process, and the other ranks must live on
    // until rank 0 has ended the computation and sends them the shutdown. Installed before MPI starts its
    // threads, so that they inherit the blocked stop signals too.
    if (!ShutdownSignal::install()) {
        std::cerr << "quelmar-server: cannot install the signal handlers" << std::endl;
        return 1;
    }
    MpiSession session(argc, argv);
    bool const speaks = session.rank() == 0;
    // Every process has the same command line, so they all take the same way out of a usage error or help.
    ServerCommandLine commandLine;
    if (!commandLine.parse(std::vector<std::string>(argv + 1, argv + argc))) {
        if (speaks)
            std::cerr << "quelmar-server: " << PrintableText::escape(commandLine.getError()) << "; "
                      << ServerCommandLine::USAGE << std::endl;
        return 2;
    }
    if (commandLine.isHelpRequested()) {
        if (speaks)
            std::cout << ServerCommandLine::HELP << std::endl;
        return 0;
    }
    const RequestComputation computation(MpiSession::threadsPerProcess(commandLine.getThreads(), session.sizeOnHost()));
    if (!speaks) {
        int const status = computation.followRankZero();
        // A process did not take part in a computation: the job cannot end together.
        if (computation.isJobBroken()) {
            std::cerr << "quelmar-server: rank " << session.rank() << ": " << RequestComputation::JOB_BROKEN
                      << ": ending the job" << std::endl;
            MpiSession::abortJob(JOB_BROKEN_STATUS);
        }
        return status;
    }
    int const status = serveClients(commandLine, computation);
    // A process that stopped answering takes no shutdown and would hold up the end of MPI: the job is
    // aborted instead (the launcher, or a service manager, can then start it again).
    if (status == JOB_BROKEN_STATUS || !MpiRequestChannel::sendShutdown(status))
        MpiSession::abortJob(JOB_BROKEN_STATUS);
    // The end of MPI waits for every process: one stopped after it took the shutdown would hold it up.
    if (session.size() > 1)
        std::thread([status] {
            std::this_thread::sleep_for(FINALIZE_GRACE);
            _exit(status);
        }).detach();
    return status;
}
