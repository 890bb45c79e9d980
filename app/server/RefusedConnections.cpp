#include "RefusedConnections.h"

#include "WireFormat.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

RefusedConnections::~RefusedConnections()
{
    for (Kept const& connection : kept)
        close(connection.descriptor);
}

void RefusedConnections::refuse(int descriptor)
{
    const int32_t refusal = 0;
    unsigned char bytes[4];
    wire::encode(&refusal, 1, bytes);
    // Four bytes always fit in the empty send buffer of a connection that has sent nothing yet.
    const ssize_t sent = send(descriptor, bytes, sizeof(bytes), MSG_NOSIGNAL);
    (void)sent;
    shutdown(descriptor, SHUT_WR);
    std::lock_guard<std::mutex> lock(mutex);
    if (kept.size() >= static_cast<size_t>(MAX_KEPT)) {
        close(kept.front().descriptor);
        kept.erase(kept.begin());
    }
    kept.push_back(Kept{descriptor, std::chrono::steady_clock::now() + LINGER});
}

void RefusedConnections::appendPollEntries(std::vector<pollfd>& entries)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (Kept const& connection : kept)
        entries.push_back(pollfd{connection.descriptor, POLLIN, 0});
}

void RefusedConnections::service()
{
    std::lock_guard<std::mutex> lock(mutex);
    auto const now = std::chrono::steady_clock::now();
    for (auto connection = kept.begin(); connection != kept.end();) {
        unsigned char discarded[512];
        ssize_t count;
        do
            count = recv(connection->descriptor, discarded, sizeof(discarded), 0);
        while (count > 0);
        bool const open = count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        if (open && now < connection->until) {
            ++connection;
            continue;
        }
        close(connection->descriptor);
        connection = kept.erase(connection);
    }
}
