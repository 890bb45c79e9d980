/*
 * Wraps one client socket so that every wait polls it together with an optional shutdown
 * descriptor, turning readiness, time-outs, hang-ups and errors into one Outcome. receive, send
 * and watch loop over wait and the socket calls. The destructor closes the socket unless release
 * has taken it.
 */
#include "ClientConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace {
using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll treats a negative timeout as no limit; a deadline that has passed
// therefore polls once without waiting.
int millisecondsLeft(Clock::time_point deadline)
{
    auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}
} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): own socket, then the shutdown signal's
ClientConnection::ClientConnection(int descriptor, int shutdownDescriptor, std::string peer)
    : descriptor(descriptor), shutdownDescriptor(shutdownDescriptor), peer(std::move(peer))
{
}

ClientConnection::~ClientConnection()
{
    if (descriptor != -1)
        close(descriptor);
}

void ClientConnection::interruptReading()
{
    // Shutting down the read side lets a receive in progress see the end of stream and return
    // CLOSED.
    shutdown(descriptor, SHUT_RD);
}

int ClientConnection::release()
{
    return std::exchange(descriptor, -1);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): bytes, then milliseconds, named so
ClientConnection::Outcome ClientConnection::receive(unsigned char* data, size_t size, int timeoutMs, size_t& received)
{
    // One deadline covers the whole message, so a client sending a byte at a time cannot stretch
    // the wait beyond timeoutMs.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    received = 0;
    while (received < size) {
        const Outcome ready = wait(POLLIN, millisecondsLeft(deadline));
        if (ready != DONE)
            return ready;
        const ssize_t count = recv(descriptor, data + received, size - received, 0);
        if (count == 0)
            return CLOSED;
        // Interrupted or would-block receives add nothing and loop back to wait.
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return FAILED;
        if (count > 0)
            received += static_cast<size_t>(count);
    }
    return DONE;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): bytes, then milliseconds, named so
ClientConnection::Outcome ClientConnection::send(unsigned char const* data, size_t size, int idleTimeoutMs)
{
    size_t sent = 0;
    while (sent < size) {
        // Unlike receive, each wait gets the full idleTimeoutMs, so only a stall with no progress
        // ends the send.
        const Outcome ready = wait(POLLOUT, idleTimeoutMs);
        if (ready != DONE)
            return ready;
        // MSG_NOSIGNAL keeps a write to a closed peer from raising SIGPIPE; the call then fails
        // with an error and the loop returns FAILED.
        const ssize_t count = ::send(descriptor, data + sent, size - sent, MSG_NOSIGNAL);
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return FAILED;
        if (count > 0)
            sent += static_cast<size_t>(count);
    }
    return DONE;
}

ClientConnection::Outcome ClientConnection::watch(int timeoutMs)
{
    const Outcome outcome = wait(POLLRDHUP, timeoutMs);
    // Only the peer's hang-up ends the wait: a time-out means the client is still there (DONE),
    // and readiness means it closed.
    return outcome == TIMED_OUT ? DONE : outcome == DONE ? CLOSED : outcome;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): poll events, then milliseconds
ClientConnection::Outcome ClientConnection::wait(short events, int timeoutMs)
{
    pollfd entries[2] = {{descriptor, events, 0}, {shutdownDescriptor, POLLIN, 0}};
    const nfds_t count = shutdownDescriptor >= 0 ? 2 : 1;
    int ready;
    do
        ready = poll(entries, count, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return FAILED;
    // This is checked before the time-out and the socket's state, so a stop wins even when data is
    // ready.
    if (count == 2 && entries[1].revents != 0)
        return SHUTDOWN;
    if (ready == 0)
        return TIMED_OUT;
    if (entries[0].revents & (POLLERR | POLLNVAL))
        return FAILED;
    // A hang-up with data still buffered is reported as ready: the reader sees the data, then the end.
    if ((entries[0].revents & POLLHUP) && !(entries[0].revents & events))
        return CLOSED;
    return DONE;
}

char const* ClientConnection::describe(Outcome outcome)
{
    switch (outcome) {
    case DONE:
        return "done";
    case TIMED_OUT:
        return "timed out";
    case CLOSED:
        return "closed by the client";
    case FAILED:
        return "connection failed";
    case SHUTDOWN:
        return "server stopping";
    }
    // Reached only for a value outside the enumeration.
    return "";
}
