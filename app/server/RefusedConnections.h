#pragma once

#include <poll.h>

#include <chrono>
#include <mutex>
#include <vector>

// Connections the server refuses (it is busy, or the peer holds all its slots) or takes a slot from:
// each gets acknowledgment 0 at once, which the client reports as a rejected request, and its sending
// side is shut. Whatever the client still sends is read and dropped until it closes or LINGER passes, so
// that closing never resets the connection before the client has read the acknowledgment. No thread is
// spent on them: the server's accept loop polls them. At most MAX_KEPT are kept; beyond, the oldest is
// closed at once. Safe to use from several threads.
class RefusedConnections
{
public:
    static constexpr int MAX_KEPT = 256;
    static constexpr std::chrono::milliseconds LINGER{2000};

    RefusedConnections() = default;
    // Closes every connection still kept.
    ~RefusedConnections();
    RefusedConnections(RefusedConnections const&) = delete;
    RefusedConnections& operator=(RefusedConnections const&) = delete;

    // Takes over a connected socket (non-blocking): sends acknowledgment 0 and shuts its sending side.
    void refuse(int descriptor);
    // Appends a poll entry for every kept connection.
    void appendPollEntries(std::vector<pollfd>& entries);
    // Reads and drops what has arrived; closes the connections that have ended or lingered long enough.
    void service();

private:
    struct Kept
    {
        int descriptor;
        std::chrono::steady_clock::time_point until;
    };

    std::mutex mutex;
    std::vector<Kept> kept;
};
