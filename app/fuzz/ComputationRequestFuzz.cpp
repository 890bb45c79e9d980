// Fuzz target: the server's request reader. The bytes arrive through a socket at a client session,
// which must end with an acknowledgment of 0, a dropped connection, an acknowledgment cut short by the
// stop, or a full reply, never anything else; and the request decoded from the first bytes is either refused or builds
// a solution set of exactly its mesh and rod.
#include "ClientConnection.h"
#include "ClientSession.h"
#include "ComputationRequest.h"
#include "ComputationTurns.h"
#include "RefusedConnections.h"
#include "RequestComputation.h"
#include "SolutionSet.h"

#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// Meshes up to 5 x 5: a request the session accepts is computed within the run.
int const MAX_REQUEST_POINTS = 36;
// An extreme rod (an intrinsic strain of 1e24, say) takes the certified method seconds per node: the
// session is stopped after this long, as the server stops a session when it shuts down.
int const SESSION_LIMIT_SECONDS = 1;

// A descriptor that becomes readable after SESSION_LIMIT_SECONDS: the session's stop signal.
int sessionLimit()
{
    int const timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    itimerspec expiry = {};
    expiry.it_value.tv_sec = SESSION_LIMIT_SECONDS;
    if (timer == -1 || timerfd_settime(timer, 0, &expiry, nullptr) != 0)
        std::abort();
    return timer;
}

std::vector<unsigned char> serveThroughSocket(uint8_t const* data, size_t size)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        std::abort();
    // A fuzz input fits the socket's buffer, so all of it is written before the session reads.
    if (size > 0 && write(ends[0], data, size) != static_cast<ssize_t>(size))
        std::abort();
    static ComputationTurns turns(1, 1);
    static RefusedConnections refused;
    static RequestComputation const computation(1);
    const ClientSession::Limits limits{MAX_REQUEST_POINTS, 0, 1000, SESSION_LIMIT_SECONDS};
    int const limit = sessionLimit();
    ClientSession(std::unique_ptr<ClientConnection>(new ClientConnection(ends[1], limit, "fuzz")), turns, computation,
                  limits, refused)
        .run();
    close(limit);
    std::vector<unsigned char> reply;
    unsigned char buffer[4096];
    for (ssize_t count; (count = read(ends[0], buffer, sizeof(buffer))) > 0;)
        reply.insert(reply.end(), buffer, buffer + count);
    close(ends[0]);
    return reply;
}

void checkBuiltSolutionSet(ComputationRequest const& request)
{
    if (!request.findRefusal(MAX_REQUEST_POINTS).empty())
        return;
    std::unique_ptr<SolutionSet> solutionSet = request.buildSolutionSet();
    if (!solutionSet || solutionSet->getNumPoints() != request.countPoints()
        || solutionSet->getParametrizType() != request.getParametrizType())
        std::abort();
    unsigned char sent[ComputationRequest::SIZE];
    unsigned char rebuilt[ComputationRequest::SIZE];
    request.encode(sent);
    ComputationRequest::describe(*solutionSet, request.getOptions()).encode(rebuilt);
    if (std::memcmp(sent, rebuilt, sizeof(sent)) != 0)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    const std::vector<unsigned char> reply = serveThroughSocket(data, size);
    bool const dropped = reply.empty();
    bool const refused = reply == std::vector<unsigned char>{0, 0, 0, 0};
    // Accepted, then stopped at the session's limit.
    bool const stopped = reply == std::vector<unsigned char>{1, 0, 0, 0};
    bool answered = false;
    if (size >= static_cast<size_t>(ComputationRequest::SIZE)) {
        const ComputationRequest request = ComputationRequest::decode(data);
        // A full reply: acknowledgment 1, one double per node of the request's mesh, the time.
        answered = reply.size() >= 12 && reply[0] == 1 && (reply.size() - 12) % 8 == 0
                   && static_cast<long long>((reply.size() - 12) / 8) == request.countPoints();
        checkBuiltSolutionSet(request);
    }
    if (!dropped && !refused && !stopped && !answered)
        std::abort();
    return 0;
}
