#pragma once

#include "RequestTask.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ClientConnection;
class ComputationRequest;
class ComputationTurns;
class RefusedConnections;
class RequestComputation;

// One client of the server from its connection to its end: reads the request within a time-out,
// refuses what the model cannot compute as it is or would cost more than the longest computation
// allowed (acknowledgment 0), waits for its turn (refused when the queue is full), builds the
// solution set, acknowledges, computes (in shares, passing the turn on to waiting requests between them;
// cancelled when the client goes away, the server stops or it computes longer than allowed),
// replies with every critical length and the computation time; its log line tells how it went.
// A client still reading its request may have to give its slot to a new client (yieldSlot()); a client
// that closes its sending side before its computation starts is refused with acknowledgment 0.
class ClientSession
{
public:
    struct Limits
    {
        int maxPoints;
        // Time the client has to send its whole request.
        int requestTimeoutMs;
        // Time the client may take no reply bytes before it is dropped.
        int replyIdleTimeoutMs;
        // Longest computation of a request: one estimated to take longer is refused, one that takes
        // longer is cancelled.
        int maxSeconds;
    };
    // refused: takes the connection over when the session gives its slot up.
    ClientSession(std::unique_ptr<ClientConnection> connection, ComputationTurns& turns,
                  RequestComputation const& computation, Limits const& limits, RefusedConnections& refused);
    ~ClientSession();
    ClientSession(ClientSession const&) = delete;
    ClientSession& operator=(ClientSession const&) = delete;

    // Serves the client until the exchange ends; returns the log line (peer, mesh, points, seconds,
    // result). The connection is closed (or handed to the refused connections) before it returns.
    std::string run();

    // From another thread: when the client is still sending its request, ends its reading at once and
    // refuses it with acknowledgment 0, so that its slot is free for a new client; true then. False
    // when the request has been read (or the slot was given up already).
    bool yieldSlot();
    // Whether the client is still sending its request, and since when (seconds of getTime()).
    bool isReading();
    // Whether the session still holds its slot (it has not given it up).
    bool holdsSlot();
    double getStartSeconds() const { return startSeconds; }

private:
    // The whole exchange; the log line's result.
    std::string serve();
    // The end of a request that was accepted: its turn, computation and reply; the log line's result.
    std::string computeAndReply(ComputationRequest const& request);
    // The critical lengths of the request, computed in this session's turn; the log line's result if
    // they cannot be computed (empty when they were).
    std::string computeInTurn(ComputationRequest const& request, std::vector<double>& lengths, double& seconds);
    // The critical lengths and computing seconds of a task that ended with outcome; the log line's result
    // when they are not to be sent (empty when they are).
    std::string takeResults(RequestTask const& task, RequestTask::Outcome outcome, bool overTime,
                            std::vector<double>& lengths, double& seconds);
    bool sendAcknowledgment(int value);
    // Why the request is refused for its estimated cost, or empty.
    std::string findCostRefusal(ComputationRequest const& request) const;
    // Ends the reading phase; true when the slot was given up meanwhile.
    bool endReading();
    // Closes the connection (the last use of it).
    void closeConnection();
    // Whether the client has gone away or the server stops (never waits).
    bool clientGone();
    std::string logLine(std::string const& mesh, long long points, std::string const& result);

    std::unique_ptr<ClientConnection> connection;
    ComputationTurns& turns;
    RequestComputation const& computation;
    Limits limits;
    RefusedConnections& refused;
    double startSeconds;
    // Guards the reading phase and the connection against yieldSlot() from the server's thread.
    std::mutex phaseMutex;
    bool reading = true;
    bool slotYielded = false;
};
