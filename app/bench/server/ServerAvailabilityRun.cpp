// How the computation server serves legitimate requests while others try to lock it out: quelmar-server
// (built beside this program) is started on its own, 32 slow clients (each sending a byte every 50 ms,
// never a whole request, connecting again when dropped) try to hold its slots, and the window's client
// sends default 10 x 10 requests one after the other for SECONDS. Printed: requests served of those sent,
// the mean and longest time of a served one, and the slow clients' connections. Run twice: slow clients
// from 32 peer addresses, then from one other address (the peer limit). Then the wait of a short request
// (10 x 10) alone, and beside a long one (a rod stiff in torsion, minutes a node) that computes meanwhile.
//
//   build/app/ServerAvailabilityRun [SECONDS]
#include "ComputeThread.h"
#include "ServerProcess.h"
#include "SlowClients.h"
#include "SolutionSet.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs a default 10 x 10 request of the window's client to its end; its wall-clock seconds, or -1 when
// it was not served.
// The window's client for solutionSet with the default options, on the server at port.
std::unique_ptr<ComputeThread> remoteComputation(SolutionSet& solutionSet, int port)
{
    return std::unique_ptr<ComputeThread>(new ComputeThread(
        &solutionSet, "127.0.0.1", port, ComputeThread::DEFAULT_IVP_ACCURACY, ComputeThread::DEFAULT_NON_ZERO,
        ComputeThread::DEFAULT_MAX_LENGTH, ComputeThread::DEFAULT_MAX_DET));
}

double timeShortRequest(int port)
{
    SolutionSet solutionSet;
    solutionSet.setMeshParameters(10, 10);
    solutionSet.computeData();
    std::unique_ptr<ComputeThread> computation = remoteComputation(solutionSet, port);
    ComputeThread& thread = *computation;
    const auto start = std::chrono::steady_clock::now();
    thread.start();
    thread.wait();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return thread.getResult() == ComputeThread::NO_ERROR ? took : -1.0;
}

void measureShortBesideLong()
{
    ServerProcess server;
    if (!server.isListening())
        return;
    const double alone = timeShortRequest(server.getPort());
    SolutionSet stiff;
    stiff.setMeshParameters(20, 20);
    mathora::Matrix3<double> k = stiff.getK();
    k[2][2] = 1.2e6;
    mathora::Vector3<double> uHat = stiff.getUHat();
    mathora::Vector3<double> vHat = stiff.getVHat();
    stiff.updateParameters(k, uHat, vHat);
    stiff.computeData();
    std::unique_ptr<ComputeThread> longComputation = remoteComputation(stiff, server.getPort());
    ComputeThread& longThread = *longComputation;
    longThread.start();
    while (longThread.getState() < ComputeThread::WAITING_FOR_RESULTS && longThread.isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double beside = timeShortRequest(server.getPort());
    const bool longStillComputing = longThread.isRunning();
    longThread.finish();
    longThread.wait();
    std::printf("short 10 x 10 request: %.3f s alone, %.3f s beside a long one (%s)\n", alone, beside,
                longStillComputing ? "still computing when the short one was served" : "the long one had ended");
    std::fflush(stdout);
    server.stop(SIGTERM);
}

void measure(const char* title, std::vector<std::string> const& slowSources, double seconds)
{
    ServerProcess server;
    if (!server.isListening()) {
        std::printf("%s: the server did not start\n", title);
        return;
    }
    SlowClients slowClients(server.getPort(), slowSources);
    slowClients.waitUntilEachHasSent(3, 10000);
    int sent = 0;
    int served = 0;
    double total = 0.0;
    double longest = 0.0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const double took = timeShortRequest(server.getPort());
        ++sent;
        // Takes in the server's log as it comes, so that the server never waits to write it.
        server.waitForLog("\n", 5);
        if (took >= 0.0) {
            ++served;
            total += took;
            longest = std::max(longest, took);
        }
    }
    slowClients.stop();
    std::printf("%s: %d of %d requests served in %.0f s, %.3f s mean, %.3f s longest; %d slow connections, %zu log "
                "lines\n",
                title, served, sent, seconds, served > 0 ? total / served : 0.0, longest, slowClients.getConnections(),
                server.getLog().size());
    std::fflush(stdout);
    server.stop(SIGTERM);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    measure("32 slow clients, 32 peers", SlowClients::addresses(2, 32), seconds);
    measure("32 slow clients from one other peer", std::vector<std::string>(32, "127.0.0.2"), seconds);
    measureShortBesideLong();
    return 0;
}
