#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Clients that try to hold every slot of a computation server: each connects from its own source address,
// sends one byte of a request every PACE_MS and never the last one, and connects again whenever the
// server closes its connection (after reading whatever the server sent). They run on a thread of their
// own until stop() or the end of the object.
class SlowClients
{
public:
    static constexpr int PACE_MS = 50;

    // sources: the loopback address (127.x.y.z) each client connects from, one per client.
    SlowClients(int port, std::vector<std::string> sources);
    ~SlowClients();
    SlowClients(SlowClients const&) = delete;
    SlowClients& operator=(SlowClients const&) = delete;

    // count addresses 127.0.0.<first>, 127.0.0.<first + 1>, ...
    static std::vector<std::string> addresses(int first, int count);

    // Waits until every client has sent at least bytes bytes on one connection; false after limitMs.
    bool waitUntilEachHasSent(int bytes, int limitMs) const;
    // Connections made so far, the reconnections included.
    int getConnections() const { return connections.load(); }
    void stop();

private:
    struct Client
    {
        std::string source;
        int descriptor = -1;
        int sent = 0;
    };

    void run();
    void step(Client& client);
    // Whether the server has closed the connection (what it sent is read and dropped).
    static bool closedByServer(int descriptor);

    int port;
    std::vector<Client> clients;
    std::atomic<bool> running{true};
    std::atomic<int> connections{0};
    // The fewest bytes any client has sent on its current connection.
    std::atomic<int> leastSent{0};
    std::thread thread;
};
