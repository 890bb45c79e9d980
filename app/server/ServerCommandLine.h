#pragma once

#include <string>
#include <vector>

// Command line of the computation server:
//   quelmar-server [--port N] [--bind ADDRESS] [--threads N] [--max-points N] [--timeout SECONDS]
//                  [--max-per-peer N] [--max-queue N] [--max-seconds SECONDS]
class ServerCommandLine
{
public:
    static char const* const USAGE;
    // The --help text: the usage, every option and how clients are served.
    static char const* const HELP;
    // Slots of the server (clients served at once), all of which one peer may be allowed.
    static constexpr int MAX_CLIENTS = 32;
    static constexpr int DEFAULT_MAX_PER_PEER = 4;
    static constexpr int DEFAULT_MAX_QUEUE = 8;
    static constexpr int DEFAULT_MAX_SECONDS = 3600;
    // A week.
    static constexpr int MAX_SECONDS = 604800;

    // The defaults: the window's default port, the loopback address, one thread per core, the model's
    // largest mesh.
    ServerCommandLine();

    // Parses the arguments after the program name. False on a usage error (see getError()).
    bool parse(std::vector<std::string> const& arguments);

    bool isHelpRequested() const { return helpRequested; }
    // The port to listen on; 0 lets the system choose a free one (the server logs which).
    int getPort() const { return port; }
    // The IPv4 address to listen on; the loopback address unless --bind.
    std::string const& getBindAddress() const { return bindAddress; }
    // Worker threads of one computation; 0 means one per core.
    int getThreads() const { return threads; }
    // Largest mesh, in nodes, that a request may ask for.
    int getMaxPoints() const { return maxPoints; }
    // Seconds a client has to send its request, and may take no reply bytes, before it is dropped.
    int getTimeoutSeconds() const { return timeoutSeconds; }
    // Clients one peer address may have served at once.
    int getMaxPerPeer() const { return maxPerPeer; }
    // Requests queued or computing at once; one more is refused.
    int getMaxQueue() const { return maxQueue; }
    // Longest computation of one request, estimated before it is queued and enforced while it runs.
    int getMaxSeconds() const { return maxSeconds; }
    std::string const& getError() const { return error; }

private:
    bool parseNumber(std::string const& option, std::string const& text, long min, long max, int& value);
    bool fail(std::string const& reason);

    bool helpRequested = false;
    int port;
    std::string bindAddress = "127.0.0.1";
    int threads = 0;
    int maxPoints;
    int timeoutSeconds = 10;
    int maxPerPeer = DEFAULT_MAX_PER_PEER;
    int maxQueue = DEFAULT_MAX_QUEUE;
    int maxSeconds = DEFAULT_MAX_SECONDS;
    std::string error;
};
