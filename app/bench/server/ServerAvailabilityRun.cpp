// How the computation server serves legitimate requests while others try to lock it out or keep it busy:
// quelmar-server (built beside this program) is started on its own, or under mpirun with PROCESSES
// processes (Open MPI's mpirun on the path; as root it needs OMPI_ALLOW_RUN_AS_ROOT=1 and
// OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1). First 32 slow clients (each sending a byte every 50 ms, never a
// whole request, connecting again when dropped) try to hold its slots while the window's client sends
// default 10 x 10 requests one after the other for SECONDS: printed are the requests served of those
// sent, the mean and longest time of a served one, and the slow clients' connections; run twice, slow
// clients from 32 peer addresses, then from one other address (the peer limit). Then the time of a short
// request (10 x 10) alone and beside a long one that computes meanwhile: the default rod on a
// 1000 x 1000 mesh, a million nodes, tens of seconds of one core. Each line ends with the machine's load.
//
//   build/app/ServerAvailabilityRun [SECONDS [PROCESSES]]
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
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

int const SHORT_DIVISIONS = 10;
int const LONG_DIVISIONS = 1000;
// Short requests timed alone, and as many beside the long one.
int const SHORT_SAMPLES = 5;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The machine's load averages over 1, 5 and 15 minutes, as uptime shows them.
std::string load()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return "load " + one + ", " + five + ", " + fifteen;
}

// The launcher's words for a server of processes processes (none for one).
std::vector<std::string> launcherFor(int processes)
{
    if (processes <= 1)
        return {};
    return {"mpirun", "--oversubscribe", "-n", std::to_string(processes)};
}

// The window's client for solutionSet with the default options, on the server at port.
std::unique_ptr<ComputeThread> remoteComputation(SolutionSet& solutionSet, int port)
{
    return std::unique_ptr<ComputeThread>(new ComputeThread(
        &solutionSet, "127.0.0.1", port, ComputeThread::DEFAULT_IVP_ACCURACY, ComputeThread::DEFAULT_NON_ZERO,
        ComputeThread::DEFAULT_MAX_LENGTH, ComputeThread::DEFAULT_MAX_DET));
}

// Runs a default 10 x 10 request of the window's client to its end; its wall-clock seconds, or -1 when
// it was not served.
double timeShortRequest(int port)
{
    SolutionSet solutionSet;
    solutionSet.setMeshParameters(SHORT_DIVISIONS, SHORT_DIVISIONS);
    solutionSet.computeData();
    std::unique_ptr<ComputeThread> computation = remoteComputation(solutionSet, port);
    const Clock::time_point start = Clock::now();
    computation->start();
    computation->wait();
    return computation->getResult() == ComputeThread::NO_ERROR ? secondsSince(start) : -1.0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double longest(std::vector<double> const& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// Short requests, one after the other; each takes in the server's log as it comes, so that the server
// never waits to write it.
std::vector<double> timeShortRequests(ServerProcess& server, int count, std::function<void()> const& afterEach)
{
    std::vector<double> seconds;
    for (int request = 0; request < count; ++request) {
        seconds.push_back(timeShortRequest(server.getPort()));
        server.waitForLog("\n", 5);
        afterEach();
    }
    return seconds;
}

void measureShortBesideLong(std::vector<std::string> const& launcher, char const* serverName)
{
    ServerProcess server({}, launcher);
    if (!server.isListening()) {
        std::printf("%s: the server did not start\n", serverName);
        return;
    }
    const std::vector<double> alone = timeShortRequests(server, SHORT_SAMPLES, [] {});
    SolutionSet longSet;
    longSet.setMeshParameters(LONG_DIVISIONS, LONG_DIVISIONS);
    longSet.computeData();
    std::unique_ptr<ComputeThread> longComputation = remoteComputation(longSet, server.getPort());
    ComputeThread& longThread = *longComputation;
    const Clock::time_point longStart = Clock::now();
    longThread.start();
    while (longThread.getState() < ComputeThread::WAITING_FOR_RESULTS && longThread.isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int whileComputing = 0;
    const std::vector<double> beside = timeShortRequests(server, SHORT_SAMPLES,
                                                         [&] { whileComputing += longThread.isRunning() ? 1 : 0; });
    longThread.wait();
    double const longSeconds = secondsSince(longStart);
    bool const longServed = longThread.getResult() == ComputeThread::NO_ERROR;
    std::printf("%s: short %d x %d request alone: median %.3f s, longest %.3f s of %d; beside a long %d x %d "
                "request (%d nodes): median %.3f s, longest %.3f s of %d, %d of them while the long one was "
                "still computing; the long one %s in %.1f s; %s\n",
                serverName, SHORT_DIVISIONS, SHORT_DIVISIONS, median(alone), longest(alone), SHORT_SAMPLES,
                LONG_DIVISIONS, LONG_DIVISIONS, longSet.getNumPoints(), median(beside), longest(beside), SHORT_SAMPLES,
                whileComputing, longServed ? "was served" : "FAILED", longSeconds, load().c_str());
    std::fflush(stdout);
    server.stop(SIGTERM);
}

void measureUnderSlowClients(std::vector<std::string> const& launcher, char const* serverName, char const* title,
                             std::vector<std::string> const& slowSources, double seconds)
{
    ServerProcess server({}, launcher);
    if (!server.isListening()) {
        std::printf("%s, %s: the server did not start\n", serverName, title);
        return;
    }
    SlowClients slowClients(server.getPort(), slowSources);
    slowClients.waitUntilEachHasSent(3, 10000);
    int sent = 0;
    std::vector<double> served;
    const Clock::time_point start = Clock::now();
    while (secondsSince(start) < seconds) {
        const std::vector<double> took = timeShortRequests(server, 1, [] {});
        ++sent;
        if (took.front() >= 0.0)
            served.push_back(took.front());
    }
    slowClients.stop();
    double total = 0.0;
    for (double took : served)
        total += took;
    std::printf("%s, %s: %zu of %d requests served in %.0f s, %.3f s mean, %.3f s longest; %d slow connections, "
                "%zu log lines; %s\n",
                serverName, title, served.size(), sent, seconds, served.empty() ? 0.0 : total / served.size(),
                longest(served), slowClients.getConnections(), server.getLog().size(), load().c_str());
    std::fflush(stdout);
    server.stop(SIGTERM);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    double const seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    int const processes = argc > 2 ? std::atoi(argv[2]) : 1;
    const std::vector<std::string> launcher = launcherFor(processes);
    const std::string serverName = processes > 1 ? "server of " + std::to_string(processes) + " processes"
                                                 : std::string("server on its own");
    measureUnderSlowClients(launcher, serverName.c_str(), "32 slow clients, 32 peers", SlowClients::addresses(2, 32),
                            seconds);
    measureUnderSlowClients(launcher, serverName.c_str(), "32 slow clients from one other peer",
                            std::vector<std::string>(32, "127.0.0.2"), seconds);
    measureShortBesideLong(launcher, serverName.c_str());
    return 0;
}
