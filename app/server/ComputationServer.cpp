/*
 * Runs the accept loop on the calling thread and one thread per accepted client; listen() must
 * succeed before serve(). serve() polls the listener, the shutdown descriptor and the refused
 * connections, waking at least every REAP_INTERVAL_MS to service refused connections, join ended
 * sessions and flush the peer log. acceptClient() asks findSlot() for room, which may take the
 * slot of the session reading its request the longest; a client that finds none is handed to the
 * refused connections. Each session thread runs ClientSession::run(), sets its ended flag and logs
 * its line; reapSessions() joins the flagged threads, or all of them on shutdown and destruction.
 */
#include "ComputationServer.h"

#include "ClientConnection.h"
#include "PrintableText.h"
#include "ShutdownSignal.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

namespace {
// Pending connections the kernel keeps while sessions are busy.
int const LISTEN_BACKLOG = 64;
// The accept loop also wakes this often to join the threads of ended sessions.
int const REAP_INTERVAL_MS = 1000;

std::string addressOf(sockaddr_in const& address)
{
    // "?" stays in the text when inet_ntop fails.
    char text[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
    return text;
}
} // namespace

ComputationServer::ComputationServer(std::string bindAddress, int port, ClientSession::Limits const& limits,
                                     // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): two limits, named
                                     int maxPerPeer, int maxQueue, RequestComputation const& computation,
                                     std::ostream& log)
    : bindAddress(std::move(bindAddress)), port(port), limits(limits), maxPerPeer(maxPerPeer), computation(computation),
      turns(computation.computesAlone() ? maxQueue : 1, maxQueue), log(log),
      peerLog([this](std::string const& line) { writeLog(line); }, PEER_LOG_WINDOW)
{
}

ComputationServer::~ComputationServer()
{
    // Session threads use turns, refused and peerLog, so they are joined before those members are
    // destroyed.
    reapSessions(true);
    if (listener != -1)
        close(listener);
}

bool ComputationServer::listen(std::string& error)
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1) {
        error = "'" + bindAddress + "' is not an IPv4 address";
        return false;
    }
    listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int const reuse = 1;
    socklen_t length = sizeof(address);
    // listener stays set when a later step fails, so the destructor closes it.
    if (listener == -1 || setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) != 0
        || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(listener, LISTEN_BACKLOG) != 0
        || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = "cannot listen on " + bindAddress + ":" + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    // Reads back the bound port, which is the kernel's choice when port 0 was asked for.
    port = ntohs(address.sin_port);
    return true;
}

void ComputationServer::serve(int shutdownDescriptor)
{
    std::vector<pollfd> entries;
    for (;;) {
        entries.assign({{listener, POLLIN, 0}, {shutdownDescriptor, POLLIN, 0}});
        refused.appendPollEntries(entries);
        int const ready = ShutdownSignal::poll(entries.data(), entries.size(), REAP_INTERVAL_MS);
        if (ready < 0 && errno != EINTR)
            break;
        // Shutdown is checked before accepting, so no new session starts once the server stops.
        if (entries[1].revents != 0)
            break;
        if (entries[0].revents & POLLIN)
            acceptClient(shutdownDescriptor);
        refused.service();
        reapSessions(false);
        peerLog.flush();
    }
    // The listener is closed first; reapSessions(true) then blocks until every session, which sees
    // the shutdown descriptor readable, has ended.
    close(listener);
    listener = -1;
    reapSessions(true);
}

void ComputationServer::acceptClient(int shutdownDescriptor)
{
    sockaddr_in peer;
    socklen_t length = sizeof(peer);
    int const client = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // A failed accept is dropped; the loop polls again.
    if (client == -1)
        return;
    const std::string address = addressOf(peer);
    const std::string describedPeer = address + ":" + std::to_string(ntohs(peer.sin_port));
    // Reaping first keeps ended threads from counting toward MAX_SESSION_THREADS.
    reapSessions(false);
    const std::string refusal = findSlot(address);
    if (!refusal.empty()) {
        refused.refuse(client);
        // Refused lines pass through peerLog, which limits how often one address is logged.
        peerLog.add(address, describedPeer + ", mesh unknown, 0 points, 0.000 s, refused: " + refusal);
        return;
    }
    std::unique_ptr<ClientConnection> connection(new ClientConnection(client, shutdownDescriptor, describedPeer));
    sessions.emplace_back(new SessionThread);
    SessionThread* session = sessions.back().get();
    session->address = address;
    session->session = std::make_shared<ClientSession>(std::move(connection), turns, computation, limits, refused);
    // The raw session pointer stays valid because reapSessions() joins a thread before erasing its
    // entry.
    session->thread = std::thread([this, session]() {
        ClientSession& clientSession = *session->session;
        const std::string line = clientSession.run();
        const bool gaveSlotUp = !clientSession.holdsSlot();
        // The client's place is free before its line appears: whoever reads the log may connect again.
        session->ended.store(true, std::memory_order_release);
        if (gaveSlotUp)
            peerLog.add(session->address, line);
        else
            writeLog(line);
    });
}

std::string ComputationServer::findSlot(std::string const& address)
{
    int holding = 0;
    int fromPeer = 0;
    for (auto const& session : sessions) {
        // Ended sessions and those that gave their slot up hold no slot.
        if (session->ended.load(std::memory_order_acquire) || !session->session->holdsSlot())
            continue;
        ++holding;
        fromPeer += session->address == address;
    }
    // The per-peer limit comes first: with maxPerPeer 2 and two slots held from one address, a
    // third client from it is refused even while other slots are free.
    if (fromPeer >= maxPerPeer)
        return "busy: " + std::to_string(fromPeer) + " clients from " + address + " are being served";
    if (holding < MAX_CLIENTS && sessions.size() < static_cast<size_t>(MAX_SESSION_THREADS))
        return std::string();
    // A yielded session keeps its thread until it ends, which is why threads are capped separately
    // at twice the slots.
    if (sessions.size() < static_cast<size_t>(MAX_SESSION_THREADS) && freeSlotOfSlowestReader())
        return std::string();
    return "busy: " + std::to_string(MAX_CLIENTS) + " clients are being served";
}

bool ComputationServer::freeSlotOfSlowestReader()
{
    ClientSession* slowest = nullptr;
    for (auto const& session : sessions)
        if (!session->ended.load(std::memory_order_acquire) && session->session->isReading()
            && (slowest == nullptr || session->session->getStartSeconds() < slowest->getStartSeconds()))
            slowest = session->session.get();
    // yieldSlot() returns false when the slowest reader has finished reading in the meantime, and
    // the new client is then refused.
    return slowest != nullptr && slowest->yieldSlot();
}

void ComputationServer::reapSessions(bool waitForAll)
{
    for (auto session = sessions.begin(); session != sessions.end();) {
        // join() blocks; with waitForAll it waits for every session, computing ones included.
        if (waitForAll || (*session)->ended.load(std::memory_order_acquire)) {
            (*session)->thread.join();
            session = sessions.erase(session);
        } else {
            ++session;
        }
    }
}

void ComputationServer::writeLog(std::string const& line)
{
    std::lock_guard<std::mutex> lock(logMutex);
    // escape() runs on each line, and logMutex keeps lines from different threads from
    // interleaving.
    log << "quelmar-server: " << PrintableText::escape(line) << std::endl;
}
