#pragma once

#include "ClientSession.h"
#include "ComputationTurns.h"
#include "PeerLog.h"
#include "RefusedConnections.h"
#include "RequestComputation.h"
#include "ServerCommandLine.h"

#include <atomic>
#include <chrono>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The computation server: listens on one IPv4 address and port, reads and checks every client's
// request on a thread of its own, and lets the accepted ones take turns (ComputationTurns): in a process
// on its own they compute at once, sharing the cores; in an MPI job one at a time, each passing the turn
// on after a quarter second while another waits (round-robin).
// No client can lock the others out: at most MAX_CLIENTS hold a slot at once, at most maxPerPeer of them
// from one peer address, and when every slot is taken the client that has been sending its request the
// longest gives its slot to the new one. A connection that finds no slot is refused with
// acknowledgment 0 (RefusedConnections). Log lines go to the log stream, one per client; those of
// connections refused for want of a slot, or that gave their slot up, at most one per peer a minute
// (PeerLog).
class ComputationServer
{
public:
    static constexpr int MAX_CLIENTS = ServerCommandLine::MAX_CLIENTS;
    // Session threads, those that gave their slot up and are ending included.
    static constexpr int MAX_SESSION_THREADS = 2 * MAX_CLIENTS;
    static constexpr std::chrono::seconds PEER_LOG_WINDOW{60};

    // computation: computes the accepted requests; outlives the server. maxPerPeer: slots one peer
    // address may hold at once; maxQueue: requests queued or computing at once.
    ComputationServer(std::string bindAddress, int port, ClientSession::Limits const& limits, int maxPerPeer,
                      int maxQueue, RequestComputation const& computation, std::ostream& log);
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
        std::shared_ptr<ClientSession> session;
        // The peer's IPv4 address, without the port.
        std::string address;
    };

    void acceptClient(int shutdownDescriptor);
    // Why a new client from address finds no slot (a slot may be freed for it first), or empty.
    std::string findSlot(std::string const& address);
    // Frees the slot of the client that has been sending its request the longest; false if none is.
    bool freeSlotOfSlowestReader();
    // Joins the session threads that have ended (all of them when waitForAll).
    void reapSessions(bool waitForAll);

    std::string bindAddress;
    int port;
    ClientSession::Limits limits;
    int maxPerPeer;
    RequestComputation const& computation;
    ComputationTurns turns;
    std::ostream& log;
    std::mutex logMutex;
    PeerLog peerLog;
    RefusedConnections refused;
    int listener = -1;
    std::vector<std::unique_ptr<SessionThread>> sessions;
};
