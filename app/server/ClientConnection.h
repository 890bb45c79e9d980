#pragma once

#include <cstddef>
#include <string>

// One accepted TCP connection of the server, non-blocking, with bounded waits: every transfer ends
// when it is done, when the peer closes or fails, when its time runs out, or when the shutdown
// descriptor becomes readable. Closes the socket when destroyed.
class ClientConnection
{
public:
    enum Outcome { DONE, TIMED_OUT, CLOSED, FAILED, SHUTDOWN };

    // descriptor: the connected socket (taken over); shutdownDescriptor: readable once the server stops
    // (-1: never); peer: "address:port" for the log.
    ClientConnection(int descriptor, int shutdownDescriptor, std::string peer);
    ~ClientConnection();
    ClientConnection(ClientConnection const&) = delete;
    ClientConnection& operator=(ClientConnection const&) = delete;

    // Receives exactly size bytes within timeoutMs in all; received counts what arrived.
    Outcome receive(unsigned char* data, size_t size, int timeoutMs, size_t& received);
    // Sends exactly size bytes; fails when the peer takes nothing for idleTimeoutMs.
    Outcome send(unsigned char const* data, size_t size, int idleTimeoutMs);
    // Waits up to timeoutMs for the peer to close or fail, or the server to stop; DONE when neither
    // happened. Bytes the peer sends meanwhile are left unread.
    Outcome watch(int timeoutMs);

    // Ends a receive() under way, and every later one, as if the peer had closed (from any thread).
    void interruptReading();
    // Gives the socket away: this object no longer closes it.
    int release();

    std::string const& getPeer() const { return peer; }
    // The outcome's words for the log ("timed out", "closed by the client", ...).
    static char const* describe(Outcome outcome);

private:
    // Waits for events on the socket (and the shutdown descriptor) for up to timeoutMs.
    Outcome wait(short events, int timeoutMs);

    int descriptor;
    int shutdownDescriptor;
    std::string peer;
};
