// The program quelmar-server, run as a process on a loopback port: the window's client against it,
// hostile requests, several clients, a client that vanishes, and the stop signals. Results are
// compared with a computation of the same solution set in this process. Built a second time with
// QUELMAR_SERVER_LAUNCHER (the words of an MPI launcher, separated by spaces), the same tests run
// against a server whose processes compute together.
#include "ComputeThread.h"
#include "CriticalLength.h"
#include "LoopbackServer.h"
#include "ParallelCriticalLengths.h"
#include "ServerProcess.h"
#include "SlowClients.h"
#include "SolutionSet.h"
#include "ThreadEnd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const ComputationOptions OPTIONS{ComputeThread::DEFAULT_IVP_ACCURACY, ComputeThread::DEFAULT_NON_ZERO,
                                 ComputeThread::DEFAULT_MAX_LENGTH, ComputeThread::DEFAULT_MAX_DET};
// Bounds of a broken test only: a small request is answered in well under a second (a few seconds
// under a sanitizer).
int const REPLY_LIMIT_MS = 120000;
unsigned long const RUN_LIMIT_MS = 120000;
double const NaN = std::numeric_limits<double>::quiet_NaN();

std::vector<std::string> launcherWords()
{
    std::vector<std::string> words;
#ifdef QUELMAR_SERVER_LAUNCHER
    std::istringstream text(QUELMAR_SERVER_LAUNCHER);
    for (std::string word; text >> word;)
        words.push_back(word);
#endif
    return words;
}
// The server is started after these words: none (a process on its own) or an MPI launcher's.
const std::vector<std::string> LAUNCHER = launcherWords();

// The fields of a request, laid out on the wire independently of the code under test.
struct RequestFields
{
    ComputationOptions options;
    int mesh[3];
    double rod[19];

    std::vector<unsigned char> bytes() const
    {
        std::vector<unsigned char> bytes;
        for (double option : {options.ivpAccuracy, options.zeroMargin, options.maxLength, options.maxDet})
            LoopbackServer::appendLittleEndian(bytes, option);
        for (int value : mesh)
            LoopbackServer::appendLittleEndian(bytes, value);
        for (double value : rod)
            LoopbackServer::appendLittleEndian(bytes, value);
        return bytes;
    }
};

RequestFields fieldsOf(SolutionSet const& solutionSet)
{
    RequestFields fields;
    fields.options = OPTIONS;
    fields.mesh[0] = solutionSet.getHDiv();
    fields.mesh[1] = solutionSet.getVDiv();
    fields.mesh[2] = solutionSet.getParametrizType();
    solutionSet.getComputationParameters(fields.rod);
    return fields;
}

void setUp(SolutionSet& solutionSet, SolutionSet::ParametrizType type, int divisions)
{
    solutionSet.setParametrizType(type);
    solutionSet.setMeshParameters(divisions, divisions);
    solutionSet.computeData();
}

// The critical lengths of a solution set computed here, one point after the other; NaN where none.
std::vector<double> localLengths(SolutionSet& solutionSet)
{
    computeAllCriticalLengths(solutionSet, OPTIONS);
    std::vector<double> lengths;
    for (int index = 0; index < solutionSet.getNumPoints(); ++index)
        lengths.push_back(solutionSet.getCriticalLength(index));
    return lengths;
}

// Whether the critical lengths stored in remote are those of a local computation of the same solution
// set (NaN where there is none), and some point has one.
void expectLocalLengths(SolutionSet const& remote)
{
    SolutionSet local;
    setUp(local, remote.getParametrizType(), remote.getHDiv());
    const std::vector<double> expected = localLengths(local);
    int computed = 0;
    for (int index = 0; index < remote.getNumPoints(); ++index) {
        if (std::isnan(expected[index])) {
            EXPECT_TRUE(std::isnan(remote.getCriticalLength(index))) << "index " << index;
        } else {
            EXPECT_EQ(remote.getCriticalLength(index), expected[index]) << "index " << index;
            ++computed;
        }
    }
    EXPECT_GT(computed, 0);
}

// The double at offset of little-endian bytes, assembled from its bit pattern.
double doubleAt(std::vector<unsigned char> const& bytes, size_t offset)
{
    uint64_t bits = 0;
    for (int k = 7; k >= 0; --k)
        bits = (bits << 8) | bytes[offset + k];
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A connection to the server from the loopback address source (every 127.x.y.z is this machine, so
// that one test can play clients of many peers).
int connectFrom(char const* source, int port)
{
    int const descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    inet_pton(AF_INET, source, &address.sin_addr);
    if (descriptor >= 0 && bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(descriptor);
        return -1;
    }
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (descriptor >= 0 && connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

int connectTo(int port)
{
    return connectFrom("127.0.0.1", port);
}

bool sendAll(int descriptor, std::vector<unsigned char> const& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = send(descriptor, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

// Up to size bytes, fewer when the server closes the connection first (or the limit passes).
std::vector<unsigned char> receiveUpTo(int descriptor, size_t size)
{
    std::vector<unsigned char> bytes(size);
    size_t received = 0;
    pollfd entry = {descriptor, POLLIN, 0};
    while (received < size && poll(&entry, 1, REPLY_LIMIT_MS) == 1) {
        const ssize_t count = recv(descriptor, bytes.data() + received, size - received, 0);
        if (count <= 0)
            break;
        received += static_cast<size_t>(count);
    }
    bytes.resize(received);
    return bytes;
}

// Everything the server sends until it closes the connection (at most limit bytes).
std::vector<unsigned char> receiveToEnd(int descriptor, size_t limit = 1 << 20)
{
    return receiveUpTo(descriptor, limit);
}

// Whether bytes are exactly the full reply to a request whose critical lengths are expected (NaN where
// there is none): a non-zero acknowledgment, the lengths (-1 for none), and a computation time.
void expectFullReply(std::vector<unsigned char> const& reply, std::vector<double> const& expected)
{
    ASSERT_EQ(reply.size(), 4 + 8 * expected.size() + 8);
    EXPECT_NE(reply[0] | reply[1] | reply[2] | reply[3], 0);
    for (size_t index = 0; index < expected.size(); ++index) {
        double const value = doubleAt(reply, 4 + 8 * index);
        if (std::isnan(expected[index]))
            EXPECT_EQ(value, -1.0) << "index " << index;
        else
            EXPECT_EQ(value, expected[index]) << "index " << index;
    }
    EXPECT_GE(doubleAt(reply, 4 + 8 * expected.size()), 0.0);
}

// As above, for a request of solutionSet, against a local computation.
void expectFullReply(std::vector<unsigned char> const& reply, SolutionSet& solutionSet)
{
    expectFullReply(reply, localLengths(solutionSet));
}

// A small request that the server must answer in full, as after every hostile one.
void expectServed(int port, char const* source = "127.0.0.1")
{
    SolutionSet solutionSet;
    setUp(solutionSet, SolutionSet::HYPERBOLOID_PARAMETRIZ, 3);
    int const descriptor = connectFrom(source, port);
    ASSERT_GE(descriptor, 0);
    ASSERT_TRUE(sendAll(descriptor, fieldsOf(solutionSet).bytes()));
    const std::vector<unsigned char> reply = receiveToEnd(descriptor);
    close(descriptor);
    expectFullReply(reply, solutionSet);
}

// Sends request (it may be empty) and expects acknowledgment 0 and the end of the connection.
void expectRefused(int port, std::vector<unsigned char> const& request)
{
    int const descriptor = connectTo(port);
    ASSERT_GE(descriptor, 0);
    ASSERT_TRUE(sendAll(descriptor, request));
    EXPECT_EQ(receiveToEnd(descriptor), (std::vector<unsigned char>{0, 0, 0, 0}));
    close(descriptor);
}

void runToEnd(ComputeThread& thread)
{
    ThreadEnd end(thread);
    thread.start();
    ASSERT_TRUE(end.wait(RUN_LIMIT_MS));
}

// Computes remote on the server at port as the window does, with the tests' options; gives the result.
int computeRemotely(SolutionSet& remote, int port)
{
    ComputeThread thread(&remote, "127.0.0.1", port, OPTIONS.ivpAccuracy, OPTIONS.zeroMargin, OPTIONS.maxLength,
                         OPTIONS.maxDet);
    runToEnd(thread);
    return thread.getResult();
}

// The solution set of the long request: the default hyperboloid rod on a 500 x 500 mesh, about 10 s of
// one core's work (far longer in a sanitizer's build). Its fields are computed only when asked for.
std::unique_ptr<SolutionSet> longSolutionSet(bool withFields)
{
    std::unique_ptr<SolutionSet> solutionSet(new SolutionSet());
    solutionSet->setParametrizType(SolutionSet::HYPERBOLOID_PARAMETRIZ);
    solutionSet->setMeshParameters(500, 500);
    if (withFields)
        solutionSet->computeData();
    return solutionSet;
}

std::vector<unsigned char> longRequest()
{
    return fieldsOf(*longSolutionSet(false)).bytes();
}

// Connects with the long request (longRequest()) and reads its acknowledgment. Rank 0 builds its mesh
// before it acknowledges, in a fraction of the computation's time: a cancel or stop sent after the
// acknowledgment meets the computation.
int startLongComputation(int port)
{
    int const descriptor = connectTo(port);
    EXPECT_TRUE(sendAll(descriptor, longRequest()));
    const std::vector<unsigned char> acknowledgment = receiveUpTo(descriptor, 4);
    EXPECT_EQ(acknowledgment, (std::vector<unsigned char>{1, 0, 0, 0}));
    return descriptor;
}

} // namespace

TEST(ComputationServerTest, RemoteComputationStoresWhatALocalOneComputes)
{
    ServerProcess server({}, LAUNCHER);
    ASSERT_TRUE(server.isListening());
    for (SolutionSet::ParametrizType type : {SolutionSet::HYPERBOLOID_PARAMETRIZ, SolutionSet::MU1MU2_PARAMETRIZ}) {
        SCOPED_TRACE(type);
        SolutionSet remote;
        setUp(remote, type, 12);
        ComputeThread thread(&remote, "127.0.0.1", server.getPort(), OPTIONS.ivpAccuracy, OPTIONS.zeroMargin,
                             OPTIONS.maxLength, OPTIONS.maxDet);
        runToEnd(thread);
        EXPECT_EQ(thread.getResult(), ComputeThread::NO_ERROR);
        EXPECT_EQ(thread.getState(), ComputeThread::FINISHED);
        EXPECT_GT(thread.getComputationTime(), 0.0);

        expectLocalLengths(remote);
        const std::string mesh = "mesh 12 x 12 type " + std::to_string(type) + ", 169 points, ";
        EXPECT_TRUE(server.waitForLog(mesh, REPLY_LIMIT_MS));
        // "computed in T s on ..."; under a launcher on every process (its last word is their number).
        const std::string workers = LAUNCHER.empty() ? std::string() : LAUNCHER.back() + " processes, ";
        EXPECT_TRUE(server.waitForLog(" s on " + workers, REPLY_LIMIT_MS));
    }
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

TEST(ComputationServerTest, HostileRequestsAreRefusedOrDroppedAndTheServerKeepsServing)
{
    ServerProcess server({"--max-points", "5000", "--timeout", "1"}, LAUNCHER);
    ASSERT_TRUE(server.isListening());
    SolutionSet solutionSet;
    setUp(solutionSet, SolutionSet::HYPERBOLOID_PARAMETRIZ, 10);
    const RequestFields valid = fieldsOf(solutionSet);
    const std::vector<unsigned char> refused{0, 0, 0, 0};
    const std::vector<unsigned char> dropped;

    struct Case
    {
        char const* what;
        std::function<void(RequestFields&)> change;
        // Bytes of the request sent (-1: all), and whether the client then closes its side.
        int bytesSent;
        bool closesAfterSending;
        std::vector<unsigned char> reply;
    };
    const Case cases[] = {
        {"huge mesh", [](RequestFields& f) { f.mesh[0] = f.mesh[1] = 100000; }, -1, false, refused},
        {"mesh above --max-points", [](RequestFields& f) { f.mesh[0] = f.mesh[1] = 80; }, -1, false, refused},
        {"mesh side the model would raise to 3", [](RequestFields& f) { f.mesh[0] = 2; }, -1, false, refused},
        {"negative mesh", [](RequestFields& f) { f.mesh[1] = -7; }, -1, false, refused},
        {"unknown parametrization type", [](RequestFields& f) { f.mesh[2] = 2; }, -1, false, refused},
        {"NaN IVP accuracy", [](RequestFields& f) { f.options.ivpAccuracy = NaN; }, -1, false, refused},
        {"infinite maximal length", [](RequestFields& f) { f.options.maxLength = INFINITY; }, -1, false, refused},
        {"negative zero margin", [](RequestFields& f) { f.options.zeroMargin = -1e-10; }, -1, false, refused},
        {"K not positive definite", [](RequestFields& f) { f.rod[4] = -1.0; }, -1, false, refused},
        {"NaN in uHat", [](RequestFields& f) { f.rod[13] = NaN; }, -1, false, refused},
        {"ranges the model would reorder", [](RequestFields& f) { std::swap(f.rod[0], f.rod[1]); }, -1, false, refused},
        {"garbled bytes", [](RequestFields& f) { std::memset(&f, 0xA5, sizeof(f)); }, -1, false, refused},
        {"whole request, then its sending side shut", [](RequestFields&) {}, -1, true, refused},
        {"short request, then silence", [](RequestFields&) {}, 100, false, dropped},
        {"short request, then close", [](RequestFields&) {}, 50, true, dropped},
        {"nothing, then close", [](RequestFields&) {}, 0, true, dropped},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        RequestFields fields = valid;
        c.change(fields);
        std::vector<unsigned char> bytes = fields.bytes();
        if (c.bytesSent >= 0)
            bytes.resize(static_cast<size_t>(c.bytesSent));
        int const descriptor = connectTo(server.getPort());
        ASSERT_GE(descriptor, 0);
        // Corked, the request and the end of the client's sending side arrive in one segment: the server
        // sees both at once.
        int const cork = c.closesAfterSending ? 1 : 0;
        setsockopt(descriptor, IPPROTO_TCP, TCP_CORK, &cork, sizeof(cork));
        ASSERT_TRUE(sendAll(descriptor, bytes));
        if (c.closesAfterSending)
            shutdown(descriptor, SHUT_WR);
        EXPECT_EQ(receiveToEnd(descriptor), c.reply);
        close(descriptor);
        expectServed(server.getPort());
    }
    EXPECT_TRUE(
        server.waitForLog("refused: mesh 100000 x 100000 has 10000200001 points, more than 5000", REPLY_LIMIT_MS));
    EXPECT_TRUE(server.waitForLog("dropped: timed out after 100 of 196 request bytes", REPLY_LIMIT_MS));
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

TEST(ComputationServerTest, AClientThatVanishesCancelsItsComputation)
{
    ServerProcess server({}, LAUNCHER);
    ASSERT_TRUE(server.isListening());
    close(startLongComputation(server.getPort()));
    EXPECT_TRUE(server.waitForLog("cancelled: client gone", REPLY_LIMIT_MS));
    expectServed(server.getPort());
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

// Requests are read on their own: a silent client does not hold up the others, and requests sent at
// once are all computed (one after the other).
TEST(ComputationServerTest, SeveralClientsAreServedWhileOneIsSilent)
{
    ServerProcess server({"--timeout", "600"}, LAUNCHER);
    ASSERT_TRUE(server.isListening());
    int const silent = connectTo(server.getPort());
    ASSERT_GE(silent, 0);

    SolutionSet first;
    setUp(first, SolutionSet::HYPERBOLOID_PARAMETRIZ, 10);
    SolutionSet second;
    setUp(second, SolutionSet::MU1MU2_PARAMETRIZ, 8);
    ComputeThread firstThread(&first, "127.0.0.1", server.getPort(), OPTIONS.ivpAccuracy, OPTIONS.zeroMargin,
                              OPTIONS.maxLength, OPTIONS.maxDet);
    ComputeThread secondThread(&second, "127.0.0.1", server.getPort(), OPTIONS.ivpAccuracy, OPTIONS.zeroMargin,
                               OPTIONS.maxLength, OPTIONS.maxDet);
    ThreadEnd firstEnd(firstThread);
    ThreadEnd secondEnd(secondThread);
    firstThread.start();
    secondThread.start();
    ASSERT_TRUE(firstEnd.wait(RUN_LIMIT_MS));
    ASSERT_TRUE(secondEnd.wait(RUN_LIMIT_MS));
    expectLocalLengths(first);
    expectLocalLengths(second);
    EXPECT_EQ(firstThread.getResult(), ComputeThread::NO_ERROR);
    EXPECT_EQ(secondThread.getResult(), ComputeThread::NO_ERROR);
    // The silent client is still connected: nothing has been sent to it, nor was it closed.
    pollfd entry = {silent, POLLIN, 0};
    EXPECT_EQ(poll(&entry, 1, 0), 0);
    close(silent);
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

// Clients of many peers that send their requests a byte at a time and connect again whenever they are
// dropped, enough to hold every slot of the server: a good client is still served, as often as it asks,
// because a slow client gives its slot to a new one. The server's time-out is far beyond the test.
TEST(ComputationServerTest, SlowClientsHoldingEverySlotDoNotLockAGoodClientOut)
{
    ServerProcess server({"--timeout", "600"}, LAUNCHER);
    ASSERT_TRUE(server.isListening());
    SlowClients slowClients(server.getPort(), SlowClients::addresses(2, 32));
    ASSERT_TRUE(slowClients.waitUntilEachHasSent(3, REPLY_LIMIT_MS));
    for (int request = 0; request < 3; ++request) {
        SCOPED_TRACE(request);
        SolutionSet remote;
        setUp(remote, SolutionSet::HYPERBOLOID_PARAMETRIZ, 10);
        EXPECT_EQ(computeRemotely(remote, server.getPort()), ComputeThread::NO_ERROR);
        expectLocalLengths(remote);
    }
    // Every slot was taken when the good client came: a slow one gave its slot up.
    EXPECT_TRUE(server.waitForLog("dropped: its slot was given to a new client after", REPLY_LIMIT_MS));
    slowClients.stop();
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

// A peer holds at most --max-per-peer slots: beyond, its connections get acknowledgment 0 and a clean
// close (the window reports a rejected request, not a lost connection), while other peers are served.
// Refused connections of a peer leave one log line a minute, not one each.
TEST(ComputationServerTest, APeerBeyondItsSlotsIsRefusedWithAcknowledgmentZero)
{
    ServerProcess server({"--timeout", "600", "--max-per-peer", "2"}, LAUNCHER);
    ASSERT_TRUE(server.isListening());
    // The window's client connects from 127.0.0.1, the peer whose slots the slow clients hold.
    SlowClients slowClients(server.getPort(), {"127.0.0.1", "127.0.0.1"});
    ASSERT_TRUE(slowClients.waitUntilEachHasSent(1, REPLY_LIMIT_MS));
    for (int refused = 0; refused < 20; ++refused)
        expectRefused(server.getPort(), {});
    SolutionSet remote;
    setUp(remote, SolutionSet::HYPERBOLOID_PARAMETRIZ, 4);
    EXPECT_EQ(computeRemotely(remote, server.getPort()), ComputeThread::REQUEST_REJECTED);

    expectServed(server.getPort(), "127.0.0.9");
    ASSERT_TRUE(server.waitForLog("127.0.0.9:", REPLY_LIMIT_MS));
    int refusalLines = 0;
    for (std::string const& line : server.getLog())
        refusalLines += line.find("refused: busy: 2 clients from 127.0.0.1 are being served") != std::string::npos;
    EXPECT_EQ(refusalLines, 1);
    slowClients.stop();
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

// Requests of different clients share the workers: a short request is served in full while a long one
// computes (under a launcher the long one passes its turn on to the short one, and goes on after it).
TEST(ComputationServerTest, AShortRequestIsServedWhileALongOneComputes)
{
    ServerProcess server({}, LAUNCHER);
    ASSERT_TRUE(server.isListening());
    int const longClient = startLongComputation(server.getPort());
    expectServed(server.getPort());
    // The long request is still computing: nothing more has come to its client.
    pollfd entry = {longClient, POLLIN, 0};
    EXPECT_EQ(poll(&entry, 1, 0), 0);
    // It goes on where it was: its lengths are those of one computation on this process's threads.
    std::unique_ptr<SolutionSet> longSet = longSolutionSet(true);
    std::vector<unsigned char> reply{1, 0, 0, 0};
    const std::vector<unsigned char> rest = receiveToEnd(longClient, 8 * longSet->getNumPoints() + 8);
    reply.insert(reply.end(), rest.begin(), rest.end());
    close(longClient);
    std::vector<double> expected;
    ParallelCriticalLengths(*longSet, OPTIONS, static_cast<int>(std::thread::hardware_concurrency())).run(expected);
    std::replace(expected.begin(), expected.end(), -1.0, NaN);
    expectFullReply(reply, expected);
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

// The work a request may cost is bounded: one whose estimate (from a trial of its rod) exceeds
// --max-seconds is refused before it is queued, and a request beyond --max-queue is refused while the
// queue is full; both with acknowledgment 0, and the server goes on serving. The costly request is
// 1 000 000 nodes on one thread a process: some 20 s of one core, estimated at several seconds even on
// three processes of a fast machine, and only more on a loaded one.
TEST(ComputationServerTest, CostlyRequestsAndRequestsBeyondTheQueueAreRefused)
{
    {
        ServerProcess server({"--max-seconds", "1", "--threads", "1"}, LAUNCHER);
        ASSERT_TRUE(server.isListening());
        SolutionSet costly;
        costly.setParametrizType(SolutionSet::HYPERBOLOID_PARAMETRIZ);
        costly.setMeshParameters(1000, 1000);
        expectRefused(server.getPort(), fieldsOf(costly).bytes());
        EXPECT_TRUE(server.waitForLog("refused: estimated ", REPLY_LIMIT_MS));
        EXPECT_TRUE(server.waitForLog(", more than --max-seconds 1", REPLY_LIMIT_MS));
        expectServed(server.getPort());
        EXPECT_EQ(server.stop(SIGTERM), 0);
    }
    ServerProcess server({"--max-queue", "1"}, LAUNCHER);
    ASSERT_TRUE(server.isListening());
    int const longClient = startLongComputation(server.getPort());
    SolutionSet solutionSet;
    setUp(solutionSet, SolutionSet::HYPERBOLOID_PARAMETRIZ, 3);
    expectRefused(server.getPort(), fieldsOf(solutionSet).bytes());
    EXPECT_TRUE(server.waitForLog("refused: the queue is full (1 requests)", REPLY_LIMIT_MS));
    close(longClient);
    EXPECT_TRUE(server.waitForLog("cancelled: client gone", REPLY_LIMIT_MS));
    expectServed(server.getPort());
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

// The launcher's words for a server whose processes all run on the machine's first core.
std::vector<std::string> onOneCore()
{
    std::vector<std::string> words{"taskset", "-c", "0"};
    words.insert(words.end(), LAUNCHER.begin(), LAUNCHER.end());
    // A launcher that binds its processes to cores of its own choosing would undo it.
    if (!LAUNCHER.empty())
        words.insert(words.begin() + 4, {"--bind-to", "none"});
    return words;
}

// A request that its estimate lets in but that computes longer than --max-seconds is cancelled when it
// passes the limit. The server claims far more threads than it has cores (128 on one core), so the
// estimate (the request's points shared out over every thread) is a small part of the computation's
// time, by that ratio whatever the machine's load: 160 801 nodes of the default rod, some 6 s of one core,
// are estimated at 0.05 s (0.017 s on three processes) on an idle machine. After its acknowledgment the
// protocol has no refusal: the client gets no results, only the end of the connection (the window
// reports it as lost), and the server goes on.
TEST(ComputationServerTest, ARequestThatComputesLongerThanAllowedIsCancelled)
{
    ServerProcess server({"--max-seconds", "1", "--threads", "128"}, onOneCore());
    ASSERT_TRUE(server.isListening());
    SolutionSet solutionSet;
    solutionSet.setParametrizType(SolutionSet::HYPERBOLOID_PARAMETRIZ);
    solutionSet.setMeshParameters(400, 400);
    int const descriptor = connectTo(server.getPort());
    ASSERT_TRUE(sendAll(descriptor, fieldsOf(solutionSet).bytes()));
    EXPECT_EQ(receiveToEnd(descriptor), (std::vector<unsigned char>{1, 0, 0, 0}));
    close(descriptor);
    EXPECT_TRUE(server.waitForLog("mesh 400 x 400 type 0, 160801 points", REPLY_LIMIT_MS));
    EXPECT_TRUE(server.waitForLog("cancelled: over --max-seconds 1", REPLY_LIMIT_MS));
    expectServed(server.getPort());
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

// Under a launcher: a process of the job that stops answering (SIGSTOP) is found within a bounded time;
// the server cancels the computation, answers its other clients as it stops, and aborts the job (exit
// status 3), which a launcher or service manager can then start again. And a stop signal to the serving
// process ends the job whatever the stopped process does.
TEST(ComputationServerTest, AStoppedProcessEndsTheJob)
{
    if (LAUNCHER.empty())
        GTEST_SKIP() << "a server on its own has no other process";
    {
        ServerProcess server({}, LAUNCHER);
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(server.signalAnotherProcess(SIGSTOP));
        SolutionSet solutionSet;
        setUp(solutionSet, SolutionSet::HYPERBOLOID_PARAMETRIZ, 10);
        int const descriptor = connectTo(server.getPort());
        ASSERT_TRUE(sendAll(descriptor, fieldsOf(solutionSet).bytes()));
        // At most the acknowledgment: never the results.
        EXPECT_LE(receiveToEnd(descriptor).size(), 4u);
        close(descriptor);
        EXPECT_TRUE(server.waitForLog("cancelled: a process of the MPI job stopped answering", REPLY_LIMIT_MS));
        EXPECT_TRUE(server.waitForLog("stopped answering: ending the job", REPLY_LIMIT_MS));
        EXPECT_EQ(server.waitForEnd(REPLY_LIMIT_MS), 3);
    }
    ServerProcess server({}, LAUNCHER);
    ASSERT_TRUE(server.isListening());
    int const client = startLongComputation(server.getPort());
    ASSERT_TRUE(server.signalAnotherProcess(SIGSTOP));
    EXPECT_NE(server.stop(SIGTERM), -1);
    EXPECT_TRUE(receiveToEnd(client).empty());
    close(client);
}

TEST(ComputationServerTest, StopSignalsEndTheServerDuringAComputation)
{
    for (int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        ServerProcess server({}, LAUNCHER);
        ASSERT_TRUE(server.isListening());
        int const client = startLongComputation(server.getPort());
        EXPECT_EQ(server.stop(signalNumber), 0);
        // The client gets no results: the connection just ends.
        EXPECT_TRUE(receiveToEnd(client).empty());
        close(client);
        EXPECT_TRUE(server.waitForLog("cancelled: client gone or server stopping", REPLY_LIMIT_MS));
        EXPECT_TRUE(server.waitForLog("stopped", REPLY_LIMIT_MS));
    }
}

// A stop signal to the started process itself (under a launcher, as a terminal's Ctrl-C reaches it: the
// launcher passes it on to every process) ends the server cleanly during a computation: no process dies
// before rank 0 has stopped serving and ended the others.
TEST(ComputationServerTest, StopSignalToTheStartedProcessEndsEveryProcessCleanly)
{
    ServerProcess server({}, LAUNCHER);
    ASSERT_TRUE(server.isListening());
    int const client = startLongComputation(server.getPort());
    // Open MPI's launcher reports a job that it was signalled to end as failed, whatever its processes did.
    EXPECT_EQ(server.stopStarted(SIGINT), LAUNCHER.empty() ? 0 : 1);
    EXPECT_TRUE(receiveToEnd(client).empty());
    close(client);
    EXPECT_TRUE(server.waitForLog("cancelled: client gone or server stopping", REPLY_LIMIT_MS));
    EXPECT_TRUE(server.waitForLog("stopped", REPLY_LIMIT_MS));
    for (std::string const& line : server.getLog())
        EXPECT_EQ(line.find("signal"), std::string::npos) << line;
}
