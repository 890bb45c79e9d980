/*
 * Runs one client's whole exchange on its session thread. run() calls serve(), which reads the
 * fixed-size request, checks it against the point limit and the estimated cost, and hands an
 * accepted request to computeAndReply(). That method gets a turn and computes through
 * computeInTurn(), then sends the encoded lengths followed by the seconds. phaseMutex, with
 * reading and slotYielded, is shared with the server's thread: yieldSlot() may interrupt the
 * reading only while reading is still true, and endReading() closes that window, so only one of
 * them decides whether the connection goes to the refused connections. closeConnection() runs
 * after serve() has built the log line, because logLine() still reads the connection's peer.
 */
#include "ClientSession.h"

#include "AnnouncedShare.h"
#include "ClientConnection.h"
#include "ComputationRequest.h"
#include "ComputationTurns.h"
#include "CriticalLength.h"
#include "RefusedConnections.h"
#include "RequestComputation.h"
#include "RequestTask.h"
#include "ShutdownSignal.h"
#include "SolutionSet.h"
#include "WireFormat.h"

#include <cstdint>
#include <sstream>
#include <utility>
#include <vector>

namespace {
// How often a waiting or computing session looks at its client.
int const CLIENT_CHECK_MS = 250;

double nowSeconds()
{
    return getTime() / 1e6;
}

std::string describeMesh(ComputationRequest const& request)
{
    std::ostringstream text;
    text << "mesh " << request.getHDiv() << " x " << request.getVDiv() << " type " << request.getParametrizType();
    return text.str();
}

// Ends the turn of a session on every way out of its computation.
class TurnEnd
{
public:
    // Built only after a TURN outcome, so every return from then on, refusals included, ends the
    // turn. When passTurn() gave up, the ticket has already left the queue and endTurn() finds
    // nothing to erase.
    TurnEnd(ComputationTurns& turns, uint64_t ticket) : turns(turns), ticket(ticket) {}
    ~TurnEnd() { turns.endTurn(ticket); }
    TurnEnd(TurnEnd const&) = delete;
    TurnEnd& operator=(TurnEnd const&) = delete;

private:
    ComputationTurns& turns;
    uint64_t ticket;
};
} // namespace

ClientSession::ClientSession(std::unique_ptr<ClientConnection> connection, ComputationTurns& turns,
                             RequestComputation const& computation, Limits const& limits, RefusedConnections& refused)
    : connection(std::move(connection)), turns(turns), computation(computation), limits(limits), refused(refused),
      startSeconds(nowSeconds())
{
}

ClientSession::~ClientSession() = default;

std::string ClientSession::run()
{
    const std::string line = serve();
    closeConnection();
    return line;
}

std::string ClientSession::serve()
{
    unsigned char bytes[ComputationRequest::SIZE];
    size_t received = 0;
    // The time-out covers the whole request, not each chunk, so a client trickling bytes is still
    // dropped after requestTimeoutMs.
    const ClientConnection::Outcome outcome = connection->receive(bytes, sizeof(bytes), limits.requestTimeoutMs,
                                                                  received);
    // Checked before the outcome: an interrupted receive looks like a close, so without this a
    // yielded client would be logged as closed and its socket closed instead of refused.
    if (endReading()) {
        // The refused connections answer it and wait for its close; the session ends at once.
        std::ostringstream result;
        result << "dropped: its slot was given to a new client after " << received << " of " << ComputationRequest::SIZE
               << " request bytes";
        const std::string line = logLine("mesh unknown", 0, result.str());
        // release() keeps the socket open when closeConnection() later destroys the connection;
        // the refused connections own it from here.
        refused.refuse(connection->release());
        return line;
    }
    if (outcome != ClientConnection::DONE) {
        std::ostringstream result;
        result << "dropped: " << ClientConnection::describe(outcome) << " after " << received << " of "
               << ComputationRequest::SIZE << " request bytes";
        return logLine("mesh unknown", 0, result.str());
    }
    const ComputationRequest request = ComputationRequest::decode(bytes);
    // The cost estimate is asked for only when the request passes the point check.
    std::string refusal = request.findRefusal(limits.maxPoints);
    if (refusal.empty())
        refusal = findCostRefusal(request);
    if (!refusal.empty()) {
        // The send's result is ignored: the log line says refused either way.
        sendAcknowledgment(0);
        return logLine(describeMesh(request), request.countPoints(), "refused: " + refusal);
    }
    return logLine(describeMesh(request), request.countPoints(), computeAndReply(request));
}

std::string ClientSession::computeAndReply(ComputationRequest const& request)
{
    std::vector<double> lengths;
    double seconds = 0.0;
    const std::string failure = computeInTurn(request, lengths, seconds);
    if (!failure.empty())
        return failure;

    // Eight bytes per length, then eight for the seconds: with 3 lengths the reply is 32 bytes and
    // the seconds start at byte 24.
    std::vector<unsigned char> reply(8 * lengths.size() + 8);
    wire::encode(lengths.data(), static_cast<int>(lengths.size()), reply.data());
    wire::encode(&seconds, 1, reply.data() + 8 * lengths.size());
    const ClientConnection::Outcome sent = connection->send(reply.data(), reply.size(), limits.replyIdleTimeoutMs);
    std::ostringstream result;
    // Fixed notation with precision 3 prints, for example, 1.25 s as 1.250.
    result.setf(std::ios::fixed);
    result.precision(3);
    if (sent == ClientConnection::DONE)
        result << "computed in " << seconds << " s on " << computation.describeWorkers();
    else
        result << "dropped while replying: " << ClientConnection::describe(sent);
    return result.str();
}

std::string ClientSession::computeInTurn(ComputationRequest const& request, std::vector<double>& lengths,
                                         double& seconds)
{
    // A client that has shut its sending side can no longer be watched for leaving while it computes:
    // it is refused while the protocol still allows it (a client that has gone does not read the refusal).
    auto const refuseGone = [this] {
        sendAcknowledgment(0);
        return std::string("refused while queued: the client closed its side or went away, or the server stops");
    };
    uint64_t ticket = 0;
    // While queued, clientGone() is asked every CLIENT_CHECK_MS, so a client that leaves gives its
    // place up.
    const ComputationTurns::Outcome turn = turns.waitForTurn([this] { return clientGone(); }, CLIENT_CHECK_MS, ticket);
    // FULL queues no ticket, so there is no turn to end.
    if (turn == ComputationTurns::FULL) {
        sendAcknowledgment(0);
        return "refused: the queue is full (" + std::to_string(turns.getCapacity()) + " requests)";
    }
    if (turn == ComputationTurns::GAVE_UP)
        return refuseGone();
    TurnEnd turnEnd(turns, ticket);
    // Checked again because the client may have gone between the last check in the queue and the
    // turn.
    if (clientGone())
        return refuseGone();
    RequestTask task(computation, request);
    bool overTime = false;
    // overTime keeps the reason of the last cancellation, so takeResults() can tell an over-time
    // cancel from a gone client.
    auto const cancelled = [&](double computingSeconds) {
        overTime = computingSeconds > limits.maxSeconds;
        return overTime || clientGone();
    };
    // A share pauses for a request waiting for its turn; this one then waits at the end of the queue.
    auto const pauseWanted = [this] { return turns.countWaiting() > 0; };
    RequestTask::Outcome outcome = RequestTask::CANCELLED;
    {
        // The other ranks rebuild the solution set while this process builds its own.
        AnnouncedShare share(task);
        // The set is built before acknowledging, so a mesh that cannot be allocated is still
        // refused with acknowledgment 0.
        if (!task.buildSolutionSet()) {
            sendAcknowledgment(0);
            return "refused: the mesh cannot be allocated";
        }
        if (!sendAcknowledgment(1))
            return "dropped: the acknowledgment cannot be sent";
        // This first share ends with its block; each later share starts only after passTurn() has
        // returned TURN, and the loop stops on any other outcome.
        outcome = share.run(cancelled, pauseWanted);
    }
    // Every further share comes after the requests that waited meanwhile have had their turn.
    while (outcome == RequestTask::PAUSED
           && turns.passTurn(
                  ticket, [this] { return clientGone(); }, CLIENT_CHECK_MS)
                  == ComputationTurns::TURN)
        outcome = AnnouncedShare(task).run(cancelled, pauseWanted);
    // When passTurn() gives up, outcome is still PAUSED; because it is not COMPUTED, takeResults()
    // reports it as cancelled.
    return takeResults(task, outcome, overTime, lengths, seconds);
}

std::string ClientSession::takeResults(RequestTask const& task, RequestTask::Outcome outcome, bool overTime,
                                       std::vector<double>& lengths, double& seconds)
{
    if (outcome == RequestTask::COMPUTED) {
        lengths = task.getLengths();
        seconds = task.getSeconds();
        return std::string();
    }
    // A broken job triggers the shutdown signal, so the other sessions end too.
    if (computation.isJobBroken()) {
        // Every other client is answered as the server stops, and the job ends (see main).
        ShutdownSignal::trigger();
        return std::string("cancelled: ") + RequestComputation::JOB_BROKEN;
    }
    return overTime ? "cancelled: over --max-seconds " + std::to_string(limits.maxSeconds)
                    : "cancelled: client gone or server stopping";
}

std::string ClientSession::findCostRefusal(ComputationRequest const& request) const
{
    double const estimate = computation.estimateSeconds(request);
    // An estimate equal to the limit passes: an estimate of 60 s with --max-seconds 60 is
    // accepted.
    if (estimate <= limits.maxSeconds)
        return std::string();
    std::ostringstream reason;
    reason.precision(3);
    reason << "estimated " << estimate << " s of computation on " << computation.describeWorkers()
           << ", more than --max-seconds " << limits.maxSeconds;
    return reason.str();
}

bool ClientSession::sendAcknowledgment(int value)
{
    const int32_t acknowledgment = value;
    unsigned char bytes[4];
    wire::encode(&acknowledgment, 1, bytes);
    return connection->send(bytes, sizeof(bytes), limits.replyIdleTimeoutMs) == ClientConnection::DONE;
}

bool ClientSession::yieldSlot()
{
    std::lock_guard<std::mutex> lock(phaseMutex);
    // Only while reading, and only once: a second call returns false, so the server never counts
    // one slot as freed twice.
    if (!reading || slotYielded)
        return false;
    slotYielded = true;
    connection->interruptReading();
    return true;
}

bool ClientSession::isReading()
{
    std::lock_guard<std::mutex> lock(phaseMutex);
    // Yielded sessions are excluded, so freeSlotOfSlowestReader() cannot pick the same session
    // again.
    return reading && !slotYielded;
}

bool ClientSession::holdsSlot()
{
    std::lock_guard<std::mutex> lock(phaseMutex);
    return !slotYielded;
}

bool ClientSession::endReading()
{
    std::lock_guard<std::mutex> lock(phaseMutex);
    // After this, yieldSlot() can no longer interrupt; the return tells whether a yield came
    // first.
    reading = false;
    return slotYielded;
}

void ClientSession::closeConnection()
{
    std::lock_guard<std::mutex> lock(phaseMutex);
    // Reset under phaseMutex, so it cannot overlap a yieldSlot() that is interrupting the reading.
    connection.reset();
}

bool ClientSession::clientGone()
{
    // watch(0) polls without waiting; any outcome but DONE counts as gone, a server shutdown
    // included.
    return connection->watch(0) != ClientConnection::DONE;
}

std::string ClientSession::logLine(std::string const& mesh, long long points, std::string const& result)
{
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(3);
    // The seconds are counted from construction, which happens just after the connection is
    // accepted.
    line << connection->getPeer() << ", " << mesh << ", " << points << " points, " << nowSeconds() - startSeconds
         << " s, " << result;
    return line.str();
}
