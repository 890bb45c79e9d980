/*
 * Holds connections to a server, each stuck just short of a complete request. One thread runs a
 * round every PACE_MS. In each round, every client reconnects if the server has closed its
 * connection, then sends one zero byte until REQUEST_BYTES_SENT have gone out. The smallest count
 * is then published as leastSent. stop() clears running and joins the thread before closing the
 * descriptors, so the thread and the caller never use clients at the same time.
 */
#include "SlowClients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
// One byte short of the server's whole request.
int const REQUEST_BYTES_SENT = 32 + 12 + 152 - 1;

int connectFrom(std::string const& source, int port)
{
    // Binding to the source address with port 0 gives each client its own loopback address while
    // the system picks the port. SOCK_CLOEXEC keeps the descriptor out of programs started with
    // exec.
    int const descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return -1;
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &address.sin_addr);
    bool connected = bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    connected = connected && connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (!connected) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}
} // namespace

SlowClients::SlowClients(int port, std::vector<std::string> sources) : port(port)
{
    for (std::string& source : sources)
        clients.push_back(Client{std::move(source)});
    thread = std::thread([this] { run(); });
}

SlowClients::~SlowClients()
{
    stop();
}

std::vector<std::string> SlowClients::addresses(int first, int count)
{
    std::vector<std::string> result;
    for (int k = 0; k < count; ++k)
        result.push_back("127.0.0." + std::to_string(first + k));
    return result;
}

bool SlowClients::waitUntilEachHasSent(int bytes, int limitMs) const
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    // leastSent never exceeds REQUEST_BYTES_SENT, so asking for more always ends false at the
    // limit.
    while (leastSent.load() < bytes) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(PACE_MS));
    }
    return true;
}

void SlowClients::stop()
{
    running = false;
    if (thread.joinable())
        thread.join();
    for (Client& client : clients)
        if (client.descriptor >= 0)
            close(client.descriptor);
    clients.clear();
}

void SlowClients::run()
{
    while (running) {
        // Starting at the cap makes leastSent equal to it when there are no clients.
        int least = REQUEST_BYTES_SENT;
        for (Client& client : clients) {
            step(client);
            least = std::min(least, client.sent);
        }
        leastSent = least;
        std::this_thread::sleep_for(std::chrono::milliseconds(PACE_MS));
    }
}

void SlowClients::step(Client& client)
{
    if (client.descriptor >= 0 && closedByServer(client.descriptor)) {
        close(client.descriptor);
        client.descriptor = -1;
    }
    if (client.descriptor < 0) {
        // A new connection starts its count again, so a reconnected client lowers leastSent. A
        // failed connection is retried in the next round.
        client.sent = 0;
        client.descriptor = connectFrom(client.source, port);
        if (client.descriptor < 0)
            return;
        ++connections;
    }
    unsigned char const byte = 0;
    // The byte is sent without blocking and counted only when it went out. MSG_NOSIGNAL turns a
    // write to a closed connection into an error instead of SIGPIPE.
    if (client.sent < REQUEST_BYTES_SENT && send(client.descriptor, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
        ++client.sent;
}

bool SlowClients::closedByServer(int descriptor)
{
    pollfd entry = {descriptor, POLLIN, 0};
    // A zero timeout only looks without waiting. Readable data is drained, and a recv of 0 (end of
    // stream) or an error means the server closed the connection.
    while (poll(&entry, 1, 0) == 1) {
        unsigned char discarded[64];
        const ssize_t count = recv(descriptor, discarded, sizeof(discarded), MSG_DONTWAIT);
        if (count <= 0)
            return true;
    }
    return false;
}
