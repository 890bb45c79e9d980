#include "ServerCommandLine.h"

#include "ComputeThread.h"
#include "ParallelCriticalLengths.h"
#include "SolutionSet.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>

char const* const ServerCommandLine::USAGE =
    "usage: quelmar-server [--port N] [--bind ADDRESS] [--threads N] [--max-points N] [--timeout SECONDS]\n"
    "                      [--max-per-peer N] [--max-queue N] [--max-seconds SECONDS]";

char const* const ServerCommandLine::HELP =
    "usage: quelmar-server [--port N] [--bind ADDRESS] [--threads N] [--max-points N] [--timeout SECONDS]\n"
    "                      [--max-per-peer N] [--max-queue N] [--max-seconds SECONDS]\n"
    "Computes the critical lengths of whole solution sets for Quelmar's \"Compute stability remotely\".\n"
    "  --port N            TCP port to listen on (default 1234, the window's default; 0: any free port)\n"
    "  --bind ADDRESS      IPv4 address to listen on (default 127.0.0.1: this machine only)\n"
    "  --threads N         worker threads of a computation in each process (default: one per core, shared\n"
    "                      among the processes of an MPI job on the same host)\n"
    "  --max-points N      largest mesh, in nodes, a request may ask for (default 4000000)\n"
    "  --timeout SECONDS   time a client has to send its whole request, or may take no reply bytes (default 10)\n"
    "  --max-per-peer N    clients one peer address may have served at once (default 4, at most 32)\n"
    "  --max-queue N       requests queued or computing at once; one more is refused (default 8)\n"
    "  --max-seconds S     longest computation of one request: a request estimated (from a trial of its\n"
    "                      rod) to take longer is refused, one that takes longer is cancelled (default 3600)\n"
    "Clients are served concurrently: each connection is read and checked on its own, and accepted requests\n"
    "compute at once, sharing the threads, so a short request never waits for a long one (under mpirun\n"
    "they take turns on every process, round-robin: while another waits, a request computes for a quarter\n"
    "second, then passes the turn on).\n"
    "At most 32 clients are served at once; when all 32 slots are taken, the client that has been sending\n"
    "its request the longest gives its slot to the new one, and a client that finds no slot (or whose peer\n"
    "holds --max-per-peer slots) is refused with acknowledgment 0, as is a request that is refused, a client\n"
    "that shuts its sending side before its computation starts; a client silent beyond the time-out is\n"
    "dropped; a client that disconnects cancels its computation. One line per client on standard error,\n"
    "but at most one a minute per peer for those refused for want of a slot. SIGINT or SIGTERM stop.\n"
    "Across machines: mpirun -n N quelmar-server ... ; rank 0 serves the clients, every process computes.";

ServerCommandLine::ServerCommandLine() : port(ComputeThread::DEFAULT_PORT), maxPoints(SolutionSet::MAX_NUM_POINTS) {}

bool ServerCommandLine::parse(std::vector<std::string> const& arguments)
{
    for (size_t k = 0; k < arguments.size(); ++k) {
        std::string const& argument = arguments[k];
        if (argument == "-h" || argument == "--help") {
            helpRequested = true;
            return true;
        }
        if (argument != "--port" && argument != "--bind" && argument != "--threads" && argument != "--max-points"
            && argument != "--timeout" && argument != "--max-per-peer" && argument != "--max-queue"
            && argument != "--max-seconds")
            return fail("unknown argument " + argument);
        if (k + 1 == arguments.size())
            return fail("option " + argument + " needs a value");
        std::string const& value = arguments[++k];
        if (argument == "--port" && !parseNumber(argument, value, 0, 65535, port))
            return false;
        if (argument == "--threads" && !parseNumber(argument, value, 1, ParallelCriticalLengths::MAX_THREADS, threads))
            return false;
        if (argument == "--max-points" && !parseNumber(argument, value, 16, SolutionSet::MAX_NUM_POINTS, maxPoints))
            return false;
        if (argument == "--timeout" && !parseNumber(argument, value, 1, 3600, timeoutSeconds))
            return false;
        if (argument == "--max-per-peer" && !parseNumber(argument, value, 1, MAX_CLIENTS, maxPerPeer))
            return false;
        if (argument == "--max-queue" && !parseNumber(argument, value, 1, MAX_CLIENTS, maxQueue))
            return false;
        if (argument == "--max-seconds" && !parseNumber(argument, value, 1, MAX_SECONDS, maxSeconds))
            return false;
        if (argument == "--bind") {
            in_addr address;
            if (inet_pton(AF_INET, value.c_str(), &address) != 1)
                return fail("--bind needs an IPv4 address such as 0.0.0.0 or 192.168.1.10, got '" + value + "'");
            bindAddress = value;
        }
    }
    return true;
}

bool ServerCommandLine::parseNumber(std::string const& option, std::string const& text, long min, long max, int& value)
{
    char* end = nullptr;
    errno = 0;
    long const number = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || number < min || number > max)
        return fail(option + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max)
                    + ", got '" + text + "'");
    value = static_cast<int>(number);
    return true;
}

bool ServerCommandLine::fail(std::string const& reason)
{
    error = reason;
    return false;
}
