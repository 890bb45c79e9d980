#pragma once

#include "ClientSession.h"
#include "ComputationTurns.h"
#include "RequestComputation.h"

#include <atomic>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The computation server: listens on one IPv4 address and port, reads and checks every client's
// request on a thread of its own (at most MAX_CLIENTS at once; more are closed at once), and lets the
// accepted ones compute one at a time (ComputationTurns). Log lines go to the log stream, one per client.
class ComputationServer
{
public:
    static constexpr int MAX_CLIENTS = 32;

    // computation: computes the accepted requests; outlives the server.
    ComputationServer(std::string bindAddress, int port, ClientSession::Limits const& limits,
                      RequestComputation const& computation, std::ostream& log);
    // Waits for every client's session to end.
    ~ComputationServer();
    ComputationServer(ComputationServer const&) = delete;
    ComputationServer& operator=(ComputationServer const&) = delete;

    // Binds and listens; false with the reason in error.
    bool listen(std::string& error);
    // The port listened on (the chosen one when 0 was asked for).
    int getPort() const { return port; }

    // Serves clients until shutdownDescriptor becomes readable, then closes the listening socket, lets
    // every session end (computations are cancelled) and returns.
    void serve(int shutdownDescriptor);

    // Writes one line to the log stream, whole even when sessions log at the same time.
    void writeLog(std::string const& line);

private:
    struct SessionThread
    {
        std::thread thread;
        std::atomic<bool> ended{false};
    };

    void acceptClient(int shutdownDescriptor);
    // Joins the session threads that have ended (all of them when waitForAll).
    void reapSessions(bool waitForAll);

    std::string bindAddress;
    int port;
    ClientSession::Limits limits;
    RequestComputation const& computation;
    ComputationTurns turns;
    std::ostream& log;
    std::mutex logMutex;
    int listener = -1;
    std::vector<std::unique_ptr<SessionThread>> sessions;
};
