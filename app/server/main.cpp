// quelmar-server: computes the critical lengths of whole solution sets for remote clients.
#include "ComputationServer.h"
#include "ServerCommandLine.h"
#include "ShutdownSignal.h"

#include <iostream>
#include <thread>

int main(int argc, char** argv)
{
    ServerCommandLine commandLine;
    if (!commandLine.parse(std::vector<std::string>(argv + 1, argv + argc))) {
        std::cerr << "quelmar-server: " << commandLine.getError() << "; " << ServerCommandLine::USAGE << std::endl;
        return 2;
    }
    if (commandLine.isHelpRequested()) {
        std::cout << ServerCommandLine::HELP << std::endl;
        return 0;
    }
    if (!ShutdownSignal::install()) {
        std::cerr << "quelmar-server: cannot install the signal handlers" << std::endl;
        return 1;
    }
    int threads = commandLine.getThreads();
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    const ClientSession::Limits limits{commandLine.getMaxPoints(), commandLine.getTimeoutSeconds() * 1000,
                                       commandLine.getTimeoutSeconds() * 1000};
    ComputationServer server(commandLine.getBindAddress(), commandLine.getPort(), limits, threads, std::cerr);
    std::string error;
    if (!server.listen(error)) {
        std::cerr << "quelmar-server: " << error << std::endl;
        return 1;
    }
    server.writeLog("listening on " + commandLine.getBindAddress() + ":" + std::to_string(server.getPort()) + ", "
                    + std::to_string(threads) + " threads, meshes up to " + std::to_string(limits.maxPoints)
                    + " points");
    server.serve(ShutdownSignal::descriptor());
    server.writeLog("stopped");
    return 0;
}
