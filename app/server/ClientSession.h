#pragma once

#include <memory>
#include <string>
#include <vector>

class ClientConnection;
class ComputationRequest;
class ComputationTurns;
class RequestComputation;

// One client of the server from its connection to its end: reads the request within a time-out,
// refuses what the model cannot compute as it is (acknowledgment 0), waits for its turn, builds the
// solution set, acknowledges, computes (cancelled when the client goes away or the server stops),
// replies with every critical length and the computation time; its log line tells how it went.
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
    };
    ClientSession(std::unique_ptr<ClientConnection> connection, ComputationTurns& turns,
                  RequestComputation const& computation, Limits const& limits);
    ~ClientSession();
    ClientSession(ClientSession const&) = delete;
    ClientSession& operator=(ClientSession const&) = delete;

    // Serves the client until the exchange ends; returns the log line (peer, mesh, points, seconds,
    // result). The connection is closed when the session is destroyed.
    std::string run();

private:
    // The end of a request that was accepted: its turn, computation and reply; the log line's result.
    std::string computeAndReply(ComputationRequest const& request);
    // The critical lengths of the request, computed in this session's turn; the log line's result if
    // they cannot be computed (empty when they were).
    std::string computeInTurn(ComputationRequest const& request, std::vector<double>& lengths, double& seconds);
    bool sendAcknowledgment(int value);
    // Whether the client has gone away or the server stops (never waits).
    bool clientGone();
    std::string logLine(std::string const& mesh, long long points, std::string const& result);

    std::unique_ptr<ClientConnection> connection;
    ComputationTurns& turns;
    RequestComputation const& computation;
    Limits limits;
    double startSeconds;
};
