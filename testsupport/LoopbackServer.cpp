/*
 * Runs a fake server for tests that handles one connection. The constructor binds a listener on an
 * ephemeral loopback port and starts serve() on a thread. serve() accepts one client, reads
 * REQUEST_SIZE bytes into request, then builds its reply from behaviour with the little-endian
 * helpers. Every poll waits at most WAIT_LIMIT_MS, so the thread returns on its own even when no
 * client comes. finishAndGetRequest() joins the thread and closes the listener, and the destructor
 * calls it, so request is read only after the thread has ended.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// Upper bound of every wait of the server: it always ends by itself.
int const WAIT_LIMIT_MS = 10000;

// Binding to port 0 lets the system choose a free port, which getsockname then reads back into
// port. A backlog of 1 is enough for the single connection, and any failing step throws.
int openListener(int& port)
{
    int const descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (descriptor < 0 || bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || listen(descriptor, 1) != 0 || getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on the loopback interface");
    port = ntohs(address.sin_port);
    return descriptor;
}

// True only when poll reports the descriptor ready within the limit; a timeout (0) or an error
// (-1) gives false, and callers then give up.
bool waitFor(int descriptor, short events)
{
    pollfd entry = {descriptor, events, 0};
    return poll(&entry, 1, WAIT_LIMIT_MS) == 1;
}

} // namespace

LoopbackServer::LoopbackServer(Behaviour behaviour, std::vector<double> results, double serverTime)
    : behaviour(behaviour), results(std::move(results)), serverTime(serverTime)
{
    // The listener and port are set before the thread starts, so serve() sees a valid descriptor
    // and getPort() is right once the constructor returns.
    listener = openListener(port);
    thread = std::thread(&LoopbackServer::serve, this);
}

LoopbackServer::LoopbackServer(std::vector<unsigned char> rawReply)
    : behaviour(RAW_REPLY), serverTime(0.0), rawReply(std::move(rawReply))
{
    listener = openListener(port);
    thread = std::thread(&LoopbackServer::serve, this);
}

LoopbackServer::~LoopbackServer()
{
    finishAndGetRequest();
}

std::vector<unsigned char> LoopbackServer::finishAndGetRequest()
{
    // Joining first means serve() no longer touches request or the listener. A second call finds
    // the thread not joinable and the listener already -1.
    if (thread.joinable())
        thread.join();
    if (listener >= 0) {
        close(listener);
        listener = -1;
    }
    return request;
}

void LoopbackServer::serve()
{
    if (!waitFor(listener, POLLIN))
        return;
    int const client = accept(listener, nullptr, nullptr);
    if (client < 0)
        return;
    request.resize(REQUEST_SIZE);
    if (!readExactly(client, request.data(), request.size())) {
        close(client);
        return;
    }
    if (behaviour == RAW_REPLY) {
        writeAll(client, rawReply.data(), rawReply.size());
        close(client);
        return;
    }
    std::vector<unsigned char> reply;
    // The acknowledgment is a 4-byte int: 0 for REJECT and 1 for every other behaviour here, so
    // SILENT_AFTER_ACKNOWLEDGMENT sends only these four bytes.
    appendLittleEndian(reply, behaviour == REJECT ? 0 : 1);
    if (behaviour == FULL_REPLY || behaviour == CLOSE_DURING_RESULTS) {
        for (double value : results)
            appendLittleEndian(reply, value);
        // A cut reply keeps the acknowledgment and half the result bytes. With 3 results, 4 + 24 /
        // 2 = 16 bytes go out: 12 of the 24 result bytes, and never the server time.
        if (behaviour == CLOSE_DURING_RESULTS)
            reply.resize(4 + 8 * results.size() / 2);
        else
            appendLittleEndian(reply, serverTime);
    }
    // Except after a cut reply, the connection stays open until the client closes it or the limit
    // passes, so the client reads the reply before any end of stream.
    if (writeAll(client, reply.data(), reply.size()) && behaviour != CLOSE_DURING_RESULTS)
        waitForClientToClose(client);
    close(client);
}

bool LoopbackServer::readExactly(int descriptor, unsigned char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        if (!waitFor(descriptor, POLLIN))
            return false;
        const ssize_t count = recv(descriptor, data + done, size - done, 0);
        // recv returns 0 when the client closed and -1 on error; request is then shortened to the
        // bytes actually received.
        if (count <= 0) {
            request.resize(done);
            return false;
        }
        done += static_cast<size_t>(count);
    }
    return true;
}

bool LoopbackServer::writeAll(int descriptor, unsigned char const* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        if (!waitFor(descriptor, POLLOUT))
            return false;
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE in the test program.
        const ssize_t count = send(descriptor, data + done, size - done, MSG_NOSIGNAL);
        if (count < 0)
            return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

void LoopbackServer::waitForClientToClose(int descriptor)
{
    unsigned char ignored[64];
    while (waitFor(descriptor, POLLIN) && recv(descriptor, ignored, sizeof(ignored), 0) > 0) {
    }
}

void LoopbackServer::appendLittleEndian(std::vector<unsigned char>& bytes, double value)
{
    // The double's bit pattern is copied into an integer and sent lowest byte first, whatever the
    // host's byte order.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int k = 0; k < 8; ++k)
        bytes.push_back(static_cast<unsigned char>(bits >> (8 * k)));
}

void LoopbackServer::appendLittleEndian(std::vector<unsigned char>& bytes, int value)
{
    // The int goes out the same way in four bytes: 1 becomes 01 00 00 00.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        bytes.push_back(static_cast<unsigned char>(bits >> (8 * k)));
}

int LoopbackServer::unusedPort()
{
    int port = 0;
    // The listener is closed at once, so nothing listens on the system-chosen port when it is
    // returned.
    close(openListener(port));
    return port;
}
