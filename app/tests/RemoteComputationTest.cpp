/*
 * Runs ComputeThread against a LoopbackServer on the local machine and checks the request bytes,
 * how the reply is read and stored into the SolutionSet, and the state and result code at which
 * each failure stops. The fixture fills every critical length with a sentinel before each case, so
 * nothingStored() detects any write made by a refused or failed run. Each run is started through
 * runToEnd, which waits for the thread's end within a fixed limit. Cases that let a reply be
 * stored call SetUp again to restore the sentinels before the next case.
 */
#include "ComputeThread.h"
#include "LoopbackServer.h"
#include "SolutionSet.h"
#include "ThreadEnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

// The four values are, in order, the IVP accuracy, the zero margin, the maximal length (150, the
// upper bound of a plausible critical length below) and the maximal determinant, as makeThread
// reads them.
const ComputationOptions OPTIONS{1e-9, 1e-11, 150.0, 1e50};
// Sentinel written into every critical length, a value none of these replies sends.
double const UNTOUCHED = 12345.5;
// A loopback exchange takes milliseconds; this only bounds a broken test.
unsigned long const RUN_LIMIT_MS = 20000;

class RemoteComputationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        solutionSet.setMeshParameters(30, 30); // 961 points: reply 2 is exactly 7688 bytes
        solutionSet.computeData();
        for (int index = 0; index < solutionSet.getNumPoints(); ++index)
            solutionSet.setCriticalLength(index, UNTOUCHED);
    }

    std::unique_ptr<ComputeThread> makeThread(std::string const& server, int port)
    {
        // The thread gets the fixture's solution set and the four options one by one, in the order
        // of OPTIONS.
        return std::unique_ptr<ComputeThread>(new ComputeThread(&solutionSet, server, port, OPTIONS.ivpAccuracy,
                                                                OPTIONS.zeroMargin, OPTIONS.maxLength, OPTIONS.maxDet));
    }

    void runToEnd(ComputeThread& thread)
    {
        // ThreadEnd is set up on the thread before start(). A run that does not end within
        // RUN_LIMIT_MS fails the assertion, which only returns from this helper; the calling test
        // continues.
        ThreadEnd end(thread);
        thread.start();
        ASSERT_TRUE(end.wait(RUN_LIMIT_MS));
    }

    // The three request messages as the protocol lays them out, built independently of the client.
    std::vector<unsigned char> expectedRequest()
    {
        // Expected layout: four doubles (32 bytes), then hDiv, vDiv and the parametrization type
        // as 4-byte ints (12 bytes), then 19 rod parameters as doubles (152 bytes), 196 bytes in
        // all. The size checks also pin the widths appendLittleEndian writes.
        std::vector<unsigned char> bytes;
        for (double option : {OPTIONS.ivpAccuracy, OPTIONS.zeroMargin, OPTIONS.maxLength, OPTIONS.maxDet})
            LoopbackServer::appendLittleEndian(bytes, option);
        EXPECT_EQ(bytes.size(), 32u);
        LoopbackServer::appendLittleEndian(bytes, solutionSet.getHDiv());
        LoopbackServer::appendLittleEndian(bytes, solutionSet.getVDiv());
        LoopbackServer::appendLittleEndian(bytes, static_cast<int>(solutionSet.getParametrizType()));
        EXPECT_EQ(bytes.size(), 32u + 12u);
        double rod[19];
        solutionSet.getComputationParameters(rod);
        for (double value : rod)
            LoopbackServer::appendLittleEndian(bytes, value);
        EXPECT_EQ(bytes.size(), 32u + 12u + 152u);
        return bytes;
    }

    // True only if every point still holds the sentinel.
    bool nothingStored()
    {
        for (int index = 0; index < solutionSet.getNumPoints(); ++index)
            if (solutionSet.getCriticalLength(index) != UNTOUCHED)
                return false;
        return true;
    }

    SolutionSet solutionSet;
};

} // namespace

// Every point with index % 7 == 3 sends -1, which is stored as NaN. The others send 0.25 + 0.125 *
// index, e.g. index 4 gives 0.75. The server's 42.75 comes back as the computation time.
TEST_F(RemoteComputationTest, FullReplyIsStoredWithTheServerTime)
{
    int const numPoints = solutionSet.getNumPoints();
    std::vector<double> results(static_cast<size_t>(numPoints));
    for (int index = 0; index < numPoints; ++index)
        results[index] = index % 7 == 3 ? -1.0 : 0.25 + 0.125 * index;
    LoopbackServer server(LoopbackServer::FULL_REPLY, results, 42.75);
    std::unique_ptr<ComputeThread> thread = makeThread("127.0.0.1", server.getPort());
    runToEnd(*thread);

    EXPECT_EQ(thread->getState(), ComputeThread::FINISHED);
    EXPECT_EQ(thread->getResult(), ComputeThread::NO_ERROR);
    EXPECT_EQ(thread->getComputationTime(), 42.75);
    EXPECT_GE(thread->getFullTime(), 0.0);
    // The server records what the client sent; it must equal the independently built request byte
    // for byte.
    EXPECT_EQ(server.finishAndGetRequest(), expectedRequest());
    for (int index = 0; index < numPoints; ++index) {
        if (results[index] == -1.0)
            EXPECT_TRUE(std::isnan(solutionSet.getCriticalLength(index))) << "index " << index;
        else
            EXPECT_EQ(solutionSet.getCriticalLength(index), results[index]) << "index " << index;
    }
}

// A rejected request stops at WAITING_FOR_ACKNOWLEDGMENT, and a connection closed part-way through
// the results stops at WAITING_FOR_RESULTS. In neither case is any point written, not even the
// results received before the close.
TEST_F(RemoteComputationTest, ServerFailuresLeaveTheCriticalLengthsAlone)
{
    struct Case
    {
        char const* what;
        LoopbackServer::Behaviour behaviour;
        int state;
        int result;
    };
    const Case cases[] = {
        {"acknowledgment 0", LoopbackServer::REJECT, ComputeThread::WAITING_FOR_ACKNOWLEDGMENT,
         ComputeThread::REQUEST_REJECTED},
        {"connection closed after part of the results", LoopbackServer::CLOSE_DURING_RESULTS,
         ComputeThread::WAITING_FOR_RESULTS, ComputeThread::RECEIVE_FAILED},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server(c.behaviour, std::vector<double>(solutionSet.getNumPoints(), 3.0), 1.0);
        // The host is given by name here, so it goes through name resolution rather than a literal
        // address.
        std::unique_ptr<ComputeThread> thread = makeThread("localhost", server.getPort());
        runToEnd(*thread);
        EXPECT_EQ(thread->getState(), c.state);
        EXPECT_EQ(thread->getResult(), c.result);
        EXPECT_TRUE(nothingStored());
    }
}

// A reply is stored only if every value is a critical length: from +0 to the maximal length (150 here),
// +infinity, or -1 for none; -0 and denormal values are not lengths a computation produces. One
// implausible value refuses the whole reply.
TEST_F(RemoteComputationTest, ImplausibleRepliesAreRefusedWhole)
{
    double const NaN = std::numeric_limits<double>::quiet_NaN();
    double const infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        char const* what;
        double value; // placed at one point, every other point gets 2.5
        bool stored;
    };
    // -0.0 == 0.0 holds in C++, so "-0 as written" differs from "0" only by its sign bit, and the
    // reply must be judged on the bits it carries.
    const Case cases[] = {
        {"NaN", NaN, false},
        {"-2", -2.0, false},
        {"-0.5", -0.5, false},
        {"-infinity", -infinity, false},
        {"-0 as written", -0.0, false},
        {"a denormal", std::numeric_limits<double>::denorm_min() * 3, false},
        {"above the maximal length", std::nextafter(OPTIONS.maxLength, infinity), false},
        {"-1, no critical length", -1.0, true},
        {"+infinity, determinant beyond its maximum", infinity, true},
        {"0", 0.0, true},
        {"the maximal length", OPTIONS.maxLength, true},
        {"the smallest normal length", std::numeric_limits<double>::min(), true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> results(static_cast<size_t>(solutionSet.getNumPoints()), 2.5);
        // One point near the middle of the 961 carries the tested value.
        results[480] = c.value;
        LoopbackServer server(LoopbackServer::FULL_REPLY, results, 1.0);
        std::unique_ptr<ComputeThread> thread = makeThread("127.0.0.1", server.getPort());
        runToEnd(*thread);
        // A refused reply ends with INVALID_RESULTS while the thread is still at
        // WAITING_FOR_FINAL_ACKNOWLEDGMENT, not FINISHED.
        EXPECT_EQ(thread->getResult(), c.stored ? ComputeThread::NO_ERROR : ComputeThread::INVALID_RESULTS);
        EXPECT_EQ(thread->getState(),
                  c.stored ? ComputeThread::FINISHED : ComputeThread::WAITING_FOR_FINAL_ACKNOWLEDGMENT);
        if (!c.stored) {
            EXPECT_TRUE(nothingStored());
            continue;
        }
        // A stored reply also writes the untouched 2.5 points.
        EXPECT_EQ(solutionSet.getCriticalLength(0), 2.5);
        if (c.value == -1.0)
            EXPECT_TRUE(std::isnan(solutionSet.getCriticalLength(480)));
        else
            EXPECT_EQ(solutionSet.getCriticalLength(480), c.value);
        // Restores the sentinels, so the next case's nothingStored() check starts from a clean
        // set.
        SetUp();
    }
}

// The acknowledgment must be 0 (refused, result 7) or 1, and the server's time finite and not negative;
// anything else refuses the reply (result 10) and stores nothing, not even the time.
TEST_F(RemoteComputationTest, ForeignAcknowledgmentsAndTimesAreRefused)
{
    double const infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        char const* what;
        int acknowledgment;
        double serverTime;
        int result;
    };
    const Case cases[] = {
        {"acknowledgment 7", 7, 1.0, ComputeThread::INVALID_RESULTS},
        {"acknowledgment -1", -1, 1.0, ComputeThread::INVALID_RESULTS},
        {"acknowledgment 0", 0, 1.0, ComputeThread::REQUEST_REJECTED},
        {"time 0", 1, 0.0, ComputeThread::NO_ERROR},
        {"time +infinity", 1, infinity, ComputeThread::INVALID_RESULTS},
        {"time NaN", 1, std::numeric_limits<double>::quiet_NaN(), ComputeThread::INVALID_RESULTS},
        {"time -0.5", 1, -0.5, ComputeThread::INVALID_RESULTS},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The reply is built raw: a 4-byte acknowledgment, one double per point, then the server's
        // time. The LoopbackServer constructed from these bytes sends them, which lets the
        // acknowledgment and the time take values FULL_REPLY would not.
        std::vector<unsigned char> reply;
        LoopbackServer::appendLittleEndian(reply, c.acknowledgment);
        for (int index = 0; index < solutionSet.getNumPoints(); ++index)
            LoopbackServer::appendLittleEndian(reply, 2.5);
        LoopbackServer::appendLittleEndian(reply, c.serverTime);
        LoopbackServer server(reply);
        std::unique_ptr<ComputeThread> thread = makeThread("127.0.0.1", server.getPort());
        runToEnd(*thread);
        EXPECT_EQ(thread->getResult(), c.result);
        if (c.result == ComputeThread::NO_ERROR) {
            EXPECT_EQ(thread->getComputationTime(), c.serverTime);
            EXPECT_EQ(solutionSet.getCriticalLength(0), 2.5);
            SetUp();
            continue;
        }
        // When refused, the computation time stays at -1.
        EXPECT_EQ(thread->getComputationTime(), -1.0);
        EXPECT_TRUE(nothingStored());
    }
}

// The server acknowledges and then never sends results, so only finish() can end the run.
TEST_F(RemoteComputationTest, StopWhileWaitingForResults)
{
    LoopbackServer server(LoopbackServer::SILENT_AFTER_ACKNOWLEDGMENT, {}, 0.0);
    std::unique_ptr<ComputeThread> thread = makeThread("127.0.0.1", server.getPort());
    thread->start();
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms for at most 10 s until the thread reaches the results wait.
    while (thread->getState() != ComputeThread::WAITING_FOR_RESULTS && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(thread->getState(), ComputeThread::WAITING_FOR_RESULTS);
    // The elapsed time advances while waiting (each half-second time-out marks progress).
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_GT(thread->getFullTime(), 0.4);

    thread->finish();
    // The flag is read after every wait of at most half a second; allow generous slack for a loaded machine.
    EXPECT_TRUE(thread->wait(1500));
    // An unbounded wait makes sure the thread has ended before it is destroyed, even if the
    // bounded wait above failed.
    thread->wait();
    // A stopped run ends TERMINATED with NO_ERROR and writes nothing.
    EXPECT_EQ(thread->getState(), ComputeThread::TERMINATED);
    EXPECT_EQ(thread->getResult(), ComputeThread::NO_ERROR);
    EXPECT_TRUE(nothingStored());
}

// Every case fails while still CONNECTING. Port 1023 on an unresolvable host gives WRONG_PORT, not
// UNKNOWN_HOST, which shows the port is checked first.
TEST_F(RemoteComputationTest, ConnectionFailures)
{
    struct Case
    {
        char const* what;
        std::string server;
        int port;
        int result;
    };
    const Case cases[] = {
        {"port below 1024, checked before the name is resolved", "quelmar-test.invalid", 1023,
         ComputeThread::WRONG_PORT},
        {"port above 65535", "localhost", 65536, ComputeThread::WRONG_PORT},
        {"host under the reserved .invalid domain", "quelmar-test.invalid", 4321, ComputeThread::UNKNOWN_HOST},
        {"nothing listening on the port", "127.0.0.1", LoopbackServer::unusedPort(), ComputeThread::CONNECTION_REFUSED},
        // The kernel refuses a TCP connection to the broadcast address at once (no packet is sent).
        {"connect itself fails at once", "255.255.255.255", 4321, ComputeThread::CONNECTION_ERROR},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ComputeThread> thread = makeThread(c.server, c.port);
        runToEnd(*thread);
        EXPECT_EQ(thread->getState(), ComputeThread::CONNECTING);
        EXPECT_EQ(thread->getResult(), c.result);
        EXPECT_TRUE(nothingStored());
    }
}

TEST_F(RemoteComputationTest, RemoteRunWithoutSolutionSetEndsQuietly)
{
    // A null solution set.
    ComputeThread thread(nullptr, "localhost", 4321, OPTIONS.ivpAccuracy, OPTIONS.zeroMargin, OPTIONS.maxLength,
                         OPTIONS.maxDet);
    runToEnd(thread);
    // Without a solution set the thread ends at once, still NOT_STARTED and with NO_ERROR.
    EXPECT_EQ(thread.getState(), ComputeThread::NOT_STARTED);
    EXPECT_EQ(thread.getResult(), ComputeThread::NO_ERROR);
}
