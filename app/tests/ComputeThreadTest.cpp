#include "ComputeThread.h"
#include "CriticalLength.h"
#include "SolutionSet.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <limits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Read by ThreadSanitizer (when the tests are built with it) at start-up. QThread wakes the callers of
// wait() through a wait condition under Qt's own futex-based mutex, which ThreadSanitizer cannot see;
// when wait() is called after the thread has ended, destroying the thread object then looks like a race
// with that last wake-up. Everything the thread did before is ordered by runToEnd() below.
extern "C" __attribute__((visibility("default"))) char const* __tsan_default_suppressions()
{
    return "race:QWaitCondition::~QWaitCondition\n";
}

namespace {

// Larger than any critical length the tests compute, so it marks a point the run did not touch.
double const UNTOUCHED = 12345.5;

// Options that keep each point cheap: a short maximal length.
double const ACCURACY = 1e-10;
double const ZERO_MARGIN = 1e-10;
double const SHORT_LENGTH = 2.0;
double const DEFAULT_LENGTH = 200.0;
// A maximal length and determinant no point reaches within the work bound.
double const HUGE_LENGTH = 1e12;
double const NO_MAX_DET = std::numeric_limits<double>::infinity();
double const MAX_DET = 1e60;

class ComputeThreadTest : public ::testing::Test
{
protected:
    void useMesh(int divisions)
    {
        solutionSet.setMeshParameters(divisions, divisions);
        solutionSet.computeData();
    }

    // The default rod of the mu1-mu2 parametrization: on a 30 x 30 mesh a few points stay stable up to
    // the default maximal length.
    void useMu1Mu2Mesh(int divisions)
    {
        solutionSet.setParametrizType(SolutionSet::MU1MU2_PARAMETRIZ);
        useMesh(divisions);
    }

    // The default hyperboloid rod made stiff in torsion: k3 = 1.2e6.
    void useStiffRod(int divisions)
    {
        solutionSet.setParametrizType(SolutionSet::HYPERBOLOID_PARAMETRIZ);
        mathora::Matrix3<double> k = solutionSet.getK();
        k[2][2] = 1.2e6;
        mathora::Vector3<double> uHat = solutionSet.getUHat();
        mathora::Vector3<double> vHat = solutionSet.getVHat();
        ASSERT_FALSE(SolutionSet::isError(solutionSet.updateParameters(k, uHat, vHat).first));
        useMesh(divisions);
    }

    // The first point (by index) that the certified method finds stable up to maxLength; -1 if none.
    int firstPointStableTo(double maxLength)
    {
        double params[CLP_SIZE];
        fillRodParameters(solutionSet, params);
        for (int index = 0; index < solutionSet.getNumPoints(); ++index) {
            fillHelixParameters(solutionSet, index, params);
            if (computeCriticalLength(params, ACCURACY, ZERO_MARGIN, maxLength, MAX_DET) == maxLength)
                return index;
        }
        return -1;
    }

    void markAll(double value)
    {
        for (int index = 0; index < solutionSet.getNumPoints(); ++index)
            solutionSet.setCriticalLength(index, value);
    }

    // The critical length a run stores for a point: NaN where the computation gives -1.
    double expectedLength(int index, double maxLength)
    {
        double params[CLP_SIZE];
        fillRodParameters(solutionSet, params);
        fillHelixParameters(solutionSet, index, params);
        double const length = computeCriticalLength(params, ACCURACY, ZERO_MARGIN, maxLength, MAX_DET);
        return length == -1.0 ? std::nan("") : length;
    }

    // Chebyshev distance on the mesh: clamped along H, cyclic along V (the move directions' geometry).
    int meshDistance(int from, int to)
    {
        int i0, j0, i1, j1;
        solutionSet.getMeshIndices(from, i0, j0);
        solutionSet.getMeshIndices(to, i1, j1);
        int const n = solutionSet.getVDiv() + 1;
        int const dj = std::abs(j1 - j0);
        return std::max(std::abs(i1 - i0), std::min(dj, n - dj));
    }

    // Runs the thread and waits for its end. The flag set by the finished() signal, on the worker thread,
    // orders the worker's writes before the reads that follow in a way ThreadSanitizer can see (Qt's own
    // waiting is invisible to it: Qt is not instrumented).
    void runToEnd(ComputeThread& thread)
    {
        std::atomic<bool> ended{false};
        QMetaObject::Connection connection = QObject::connect(
            &thread, &QThread::finished, [&ended] { ended.store(true, std::memory_order_release); });
        thread.start();
        ASSERT_TRUE(thread.wait(120000));
        EXPECT_TRUE(ended.load(std::memory_order_acquire));
        QObject::disconnect(connection);
    }

    SolutionSet solutionSet;
};

bool sameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

TEST_F(ComputeThreadTest, DefaultsAndInitialState)
{
    EXPECT_EQ(ComputeThread::DEFAULT_IVP_ACCURACY, 1e-10);
    EXPECT_EQ(ComputeThread::DEFAULT_NON_ZERO, 1e-10);
    EXPECT_EQ(ComputeThread::DEFAULT_MAX_LENGTH, 200.0);
    EXPECT_EQ(ComputeThread::DEFAULT_MAX_DET, 1e60);
    EXPECT_EQ(ComputeThread::DEFAULT_PORT, 1234);
    EXPECT_EQ(ComputeThread::DEFAULT_SERVER, "localhost");

    ComputeThread localThread(&solutionSet, 0, false, ACCURACY, ZERO_MARGIN, SHORT_LENGTH, MAX_DET);
    ComputeThread remoteThread(&solutionSet, "localhost", 1234, ACCURACY, ZERO_MARGIN, SHORT_LENGTH, MAX_DET);
    for (ComputeThread* thread : {&localThread, &remoteThread}) {
        EXPECT_EQ(thread->getState(), ComputeThread::NOT_STARTED);
        EXPECT_EQ(thread->getResult(), ComputeThread::NO_ERROR);
        EXPECT_EQ(thread->getComputationTime(), -1.0);
        EXPECT_EQ(thread->getFullTime(), 0.0);
    }
}

TEST_F(ComputeThreadTest, OrderIsBreadthFirstFromTheStartPoint)
{
    useMesh(10);
    int const numPoints = solutionSet.getNumPoints();
    struct Case
    {
        char const* what;
        int startIndex;
        int expectedFirst;
    };
    const Case cases[] = {
        {"interior start", solutionSet.getDataIndex(4, 7), solutionSet.getDataIndex(4, 7)},
        {"start on the V seam", solutionSet.getDataIndex(10, 0), solutionSet.getDataIndex(10, 0)},
        {"negative start index", -5, 0},
        {"start index equal to N", numPoints, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> order = ComputeThread::orderPoints(solutionSet, c.startIndex, true);
        ASSERT_EQ(static_cast<int>(order.size()), numPoints);
        EXPECT_EQ(order.front(), c.expectedFirst);
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), order.size()) << "a point is repeated";
        for (size_t k = 1; k < order.size(); ++k)
            ASSERT_LE(meshDistance(order.front(), order[k - 1]), meshDistance(order.front(), order[k]))
                << "position " << k;
    }
}

TEST_F(ComputeThreadTest, OrderWithoutOverwriteKeepsOnlyUncomputedPoints)
{
    useMesh(10);
    markAll(UNTOUCHED);
    const std::vector<int> uncomputed = {0, 17, 60, 61, 120};
    for (int index : uncomputed)
        solutionSet.setCriticalLength(index, -1.0); // stored as NaN: not computed
    int const start = solutionSet.getDataIndex(5, 5);
    const std::vector<int> all = ComputeThread::orderPoints(solutionSet, start, true);
    std::vector<int> expected;
    std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                 [&](int index) { return std::find(uncomputed.begin(), uncomputed.end(), index) != uncomputed.end(); });
    EXPECT_EQ(ComputeThread::orderPoints(solutionSet, start, false), expected);
}

// Whatever the number of workers, every point gets the value one sequential computation gives it.
TEST_F(ComputeThreadTest, LocalRunStoresEveryPointAndFinishes)
{
    useMesh(8);
    std::vector<double> expected;
    for (int index = 0; index < solutionSet.getNumPoints(); ++index)
        expected.push_back(expectedLength(index, SHORT_LENGTH));
    for (int threads : {1, 2, 3, 8, 200}) {
        SCOPED_TRACE(threads);
        markAll(UNTOUCHED);
        ComputeThread thread(&solutionSet, 10, true, ACCURACY, ZERO_MARGIN, SHORT_LENGTH, MAX_DET);
        thread.setThreads(threads);
        runToEnd(thread);
        EXPECT_EQ(thread.getState(), ComputeThread::FINISHED);
        EXPECT_EQ(thread.getResult(), ComputeThread::NO_ERROR);
        EXPECT_GE(thread.getComputationTime(), 0.0);
        EXPECT_GE(thread.getFullTime(), thread.getComputationTime());
        EXPECT_EQ(thread.getPointsToCompute(), solutionSet.getNumPoints());
        EXPECT_EQ(thread.getPointsDone(), solutionSet.getNumPoints());
        for (int index = 0; index < solutionSet.getNumPoints(); ++index)
            EXPECT_PRED2(sameValue, solutionSet.getCriticalLength(index), expected[index]) << "index " << index;
    }
}

// The cores the calling thread may run on, as the kernel lists them.
static int allowedCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    EXPECT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    return CPU_COUNT(&allowed);
}

TEST_F(ComputeThreadTest, ThreadsDefaultToTheCoresAndAreAtLeastOne)
{
    ComputeThread thread(&solutionSet, 0, true, ACCURACY, ZERO_MARGIN, SHORT_LENGTH, MAX_DET);
    EXPECT_EQ(thread.getThreads(), std::max(1, allowedCores()));
    EXPECT_EQ(ComputeThread::defaultThreads(), thread.getThreads());
    for (int asked : {0, -3}) {
        thread.setThreads(asked);
        EXPECT_EQ(thread.getThreads(), 1) << "asked for " << asked;
    }
    thread.setThreads(5);
    EXPECT_EQ(thread.getThreads(), 5);
}

TEST_F(ComputeThreadTest, OverwriteDecidesWhichPointsAreComputed)
{
    useMesh(5);
    const std::vector<int> uncomputed = {3, 14, 35};
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite on" : "overwrite off");
        markAll(UNTOUCHED);
        for (int index : uncomputed)
            solutionSet.setCriticalLength(index, -1.0);
        ComputeThread thread(&solutionSet, 0, overwrite, ACCURACY, ZERO_MARGIN, SHORT_LENGTH, MAX_DET);
        runToEnd(thread);
        EXPECT_EQ(thread.getState(), ComputeThread::FINISHED);
        int const toCompute = overwrite ? solutionSet.getNumPoints() : static_cast<int>(uncomputed.size());
        EXPECT_EQ(thread.getPointsToCompute(), toCompute);
        EXPECT_EQ(thread.getPointsDone(), toCompute);
        for (int index = 0; index < solutionSet.getNumPoints(); ++index) {
            bool const computed = overwrite
                                  || std::find(uncomputed.begin(), uncomputed.end(), index) != uncomputed.end();
            EXPECT_PRED2(sameValue, solutionSet.getCriticalLength(index),
                         computed ? expectedLength(index, SHORT_LENGTH) : UNTOUCHED)
                << "index " << index;
        }
    }
}

TEST_F(ComputeThreadTest, StopTakesEffectBeforeTheNextPoint)
{
    struct Case
    {
        char const* what;
        int divisions;
        int startIndex;
    };
    const Case cases[] = {{"interior start of 961 points", 30, 15 * 31 + 20},
                          {"negative start index starts at 0", 30, -5},
                          {"run of 36 points", 5, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        useMesh(c.divisions);
        markAll(UNTOUCHED);
        const std::vector<int> order = ComputeThread::orderPoints(solutionSet, c.startIndex, true);
        ComputeThread thread(&solutionSet, c.startIndex, true, ACCURACY, ZERO_MARGIN, SHORT_LENGTH, MAX_DET);
        // Asked before the start, the stop ends the run within its first point: a straight rod's
        // point (-1 without any computation) may be stored, any other point is left as it was.
        thread.finish();
        runToEnd(thread);
        EXPECT_EQ(thread.getState(), ComputeThread::TERMINATED);
        EXPECT_EQ(thread.getResult(), ComputeThread::NO_ERROR);
        for (int index = 0; index < solutionSet.getNumPoints(); ++index) {
            if (index != order[0] || !std::isnan(solutionSet.getCriticalLength(index))) {
                EXPECT_EQ(solutionSet.getCriticalLength(index), UNTOUCHED) << "index " << index;
            }
        }
    }
}

// A stop asked while the worker is inside one long point ends the run at once: the integrating method
// on a rod with k3 = 1.2e6 (seconds per point up to its work bound), and the certified method on a point
// stable up to the default maximal length, asked for a huge one without a maximal determinant (its whole
// work bound). Four workers are inside such points at once: the stop reaches each of them.
TEST_F(ComputeThreadTest, StopTakesEffectInsideOnePoint)
{
    for (CriticalLengthMethod method : {CriticalLengthMethod::CERTIFIED, CriticalLengthMethod::INTEGRATE}) {
        SCOPED_TRACE(criticalLengthMethodName(method));
        bool const certified = method == CriticalLengthMethod::CERTIFIED;
        if (certified)
            useMu1Mu2Mesh(30);
        else
            useStiffRod(10);
        int const start = certified ? firstPointStableTo(DEFAULT_LENGTH) : solutionSet.getDataIndex(5, 5);
        ASSERT_GE(start, 0);
        markAll(UNTOUCHED);
        ComputeThread thread(&solutionSet, start, true, ACCURACY, ZERO_MARGIN, certified ? HUGE_LENGTH : DEFAULT_LENGTH,
                             certified ? NO_MAX_DET : MAX_DET);
        thread.setMethod(method);
        thread.setThreads(4);
        thread.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        thread.finish();
        // Far below the time the point takes up to its work bound.
        bool const ended = thread.wait(1500);
        EXPECT_TRUE(ended);
        if (!ended)
            thread.wait();
        EXPECT_EQ(thread.getState(), ComputeThread::TERMINATED);
        EXPECT_EQ(solutionSet.getCriticalLength(start), UNTOUCHED);
    }
}

namespace {

// The nice values of this process's threads, read from /proc (field 19 of each task's stat line).
std::vector<int> threadNiceness()
{
    std::vector<int> values;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return values;
    while (dirent* entry = readdir(tasks)) {
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string line;
        if (entry->d_name[0] == '.' || !std::getline(stat, line))
            continue;
        // Fields after the command name, which ends with the last ')': state is field 3.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        for (int number = 3; number < 19 && fields >> field; ++number) {
        }
        int niceness = 0;
        if (fields >> niceness)
            values.push_back(niceness);
    }
    closedir(tasks);
    return values;
}

} // namespace

// The threads of a local run give way to the window's: the run's own thread and its workers compute at a
// lower priority than the thread that started the run.
TEST_F(ComputeThreadTest, LocalRunThreadsYieldToTheWindow)
{
    useStiffRod(10);
    int const windowNiceness = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    ComputeThread thread(&solutionSet, solutionSet.getDataIndex(5, 5), true, ACCURACY, ZERO_MARGIN, DEFAULT_LENGTH,
                         MAX_DET);
    thread.setMethod(CriticalLengthMethod::INTEGRATE);
    thread.setThreads(3);
    thread.start();
    // Seconds per point: the workers are all still computing when they have been counted.
    int const lowered = windowNiceness + ComputeThread::WORKER_NICENESS;
    long yielding = 0;
    for (int look = 0; look < 3000 && yielding < 4; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::vector<int> values = threadNiceness();
        yielding = std::count(values.begin(), values.end(), lowered);
    }
    thread.finish();
    thread.wait();
    EXPECT_EQ(yielding, 4) << "the run's thread and its 3 workers at niceness " << lowered;
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))), windowNiceness);
}

// Points stable up to a huge maximal length, without a maximal determinant, exceed the certified method's work bound:
// they get -1 (NaN in the solution set) and are counted.
TEST_F(ComputeThreadTest, PointsOverTheWorkBoundAreCountedAndGetNoLength)
{
    useMu1Mu2Mesh(3);
    double params[CLP_SIZE];
    fillRodParameters(solutionSet, params);
    std::vector<bool> over;
    for (int index = 0; index < solutionSet.getNumPoints(); ++index) {
        fillHelixParameters(solutionSet, index, params);
        CriticalLengthEnd end;
        computeCriticalLength(params, ACCURACY, ZERO_MARGIN, HUGE_LENGTH, NO_MAX_DET, CriticalLengthMethod::CERTIFIED,
                              nullptr, &end);
        over.push_back(end == CriticalLengthEnd::OVER_WORK_BOUND);
    }
    int const expected = static_cast<int>(std::count(over.begin(), over.end(), true));
    ASSERT_GT(expected, 0) << "the mesh must hold a point stable beyond any length";
    markAll(UNTOUCHED);
    ComputeThread thread(&solutionSet, 0, true, ACCURACY, ZERO_MARGIN, HUGE_LENGTH, NO_MAX_DET);
    runToEnd(thread);
    EXPECT_EQ(thread.getState(), ComputeThread::FINISHED);
    EXPECT_EQ(thread.getOverWorkBound(), expected);
    for (int index = 0; index < solutionSet.getNumPoints(); ++index) {
        if (over[index]) {
            EXPECT_TRUE(std::isnan(solutionSet.getCriticalLength(index))) << "index " << index;
        }
    }
}

// Polls as the main window does while the worker writes: state, times, every critical length and
// their range. Under ThreadSanitizer this shows the shared values are free of data races.
TEST_F(ComputeThreadTest, PollingWhileTheWorkerWritesSeesStatesGoForwardOnly)
{
    useMesh(20);
    ComputeThread thread(&solutionSet, 0, true, ACCURACY, ZERO_MARGIN, SHORT_LENGTH, MAX_DET);
    // Set on the worker thread when it ends. Qt's own waiting is invisible to ThreadSanitizer (Qt is not
    // instrumented); this future gives it the ordering between the worker's writes and the reads below.
    std::promise<void> ended;
    std::future<void> endedFuture = ended.get_future();
    QObject::connect(&thread, &QThread::finished, [&ended] { ended.set_value(); });
    std::vector<int> seen = {thread.getState()};
    thread.start();
    while (endedFuture.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        if (thread.getState() != seen.back())
            seen.push_back(thread.getState());
        EXPECT_GE(thread.getFullTime(), 0.0);
        EXPECT_LE(thread.getComputationTime(), thread.getFullTime() + 1.0);
        int available = 0;
        for (int index = 0; index < solutionSet.getNumPoints(); ++index)
            available += std::isnan(solutionSet.getCriticalLength(index)) ? 0 : 1;
        double min = 0.0, max = 0.0;
        solutionSet.getDataFieldRange(SolutionSet::CRITICAL_LENGTH, min, max);
        if (available > 0) {
            EXPECT_LE(min, max);
        }
    }
    thread.wait();
    if (thread.getState() != seen.back())
        seen.push_back(thread.getState());
    EXPECT_EQ(seen.front(), ComputeThread::NOT_STARTED);
    EXPECT_EQ(seen.back(), ComputeThread::FINISHED);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    for (int state : seen)
        EXPECT_TRUE(state == ComputeThread::NOT_STARTED || state == ComputeThread::COMPUTING_LOCALLY
                    || state == ComputeThread::FINISHED)
            << "state " << state;
}

TEST_F(ComputeThreadTest, LocalRunWithoutSolutionSetJustFinishes)
{
    ComputeThread thread(nullptr, 0, true, ACCURACY, ZERO_MARGIN, SHORT_LENGTH, MAX_DET);
    runToEnd(thread);
    EXPECT_EQ(thread.getState(), ComputeThread::FINISHED);
    EXPECT_EQ(thread.getResult(), ComputeThread::NO_ERROR);
}

// The default follows the cores the process may run on, not the machine's: restricted to one core
// and to two (as taskset or a cluster's cpuset does), the default is 1 and 2.
TEST(ComputeThreadAffinityTest, DefaultThreadsFollowTheAllowedCores)
{
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE && cores.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &original))
            cores.push_back(cpu);
    for (std::size_t count = 1; count <= cores.size(); ++count) {
        cpu_set_t restricted;
        CPU_ZERO(&restricted);
        for (std::size_t k = 0; k < count; ++k)
            CPU_SET(cores[k], &restricted);
        ASSERT_EQ(sched_setaffinity(0, sizeof restricted, &restricted), 0);
        EXPECT_EQ(ComputeThread::defaultThreads(), static_cast<int>(count));
        ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    }
    EXPECT_EQ(ComputeThread::defaultThreads(), CPU_COUNT(&original));
}
