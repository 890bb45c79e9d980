/*
 * Runs a critical-length computation inside the thread's run(), either locally or against a
 * server. A local run orders the points breadth-first from a start index and hands them to a
 * ParallelCriticalLengths pool, which reports each finished point through storePoint. A remote run
 * encodes a ComputationRequest and connects a non-blocking TCP socket. It sends the request's
 * three slices, then reads a 4-byte acknowledgment, one double per point and the server's time,
 * and stores the lengths only if they are plausible. finish() stops either kind of run by clearing
 * keepRunning and setting stopFlag. Every wait and transfer calls markProgress, so endTime stays
 * current for the GUI's polling.
 */
#include "ComputeThread.h"

#include "ComputationOptions.h"
#include "ParallelCriticalLengths.h"
#include "SolutionSet.h"
#include "WireFormat.h"

#include <QMutexLocker>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

// These defaults come from ComputationOptions, so the window, the thread and the encoded request
// share one set of values.
double const ComputeThread::DEFAULT_IVP_ACCURACY = ComputationOptions::DEFAULT_IVP_ACCURACY;
double const ComputeThread::DEFAULT_NON_ZERO = ComputationOptions::DEFAULT_ZERO_MARGIN;
double const ComputeThread::DEFAULT_MAX_LENGTH = ComputationOptions::DEFAULT_MAX_LENGTH;
double const ComputeThread::DEFAULT_MAX_DET = ComputationOptions::DEFAULT_MAX_DET;
int const ComputeThread::DEFAULT_PORT = 1234;
const std::string ComputeThread::DEFAULT_SERVER = "localhost";

namespace {

// Seconds between two progress marks of a local run.
constexpr double PROGRESS_INTERVAL = 0.25;
constexpr int NUM_MOVE_DIRECTIONS = 8;

// Resolves an IPv4 host name (reentrant form of gethostbyname). Returns false if it does not resolve.
bool resolveHost(std::string const& name, in_addr& address)
{
    // The buffer starts at 2048 bytes and doubles each time gethostbyname_r reports ERANGE, until
    // the entry fits.
    std::vector<char> buffer(2048);
    hostent entry;
    hostent* found = nullptr;
    int hostError = 0;
    int status;
    while ((status = gethostbyname_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found, &hostError)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // Only an IPv4 entry with at least one address is accepted, and only its first address is
    // used.
    if (status != 0 || !found || found->h_addrtype != AF_INET || !found->h_addr_list[0])
        return false;
    std::memcpy(&address, found->h_addr_list[0], sizeof(address));
    return true;
}

} // namespace

ComputeThread::ComputeThread(SolutionSet* solutionSet, int startIndex, bool overwrite, double ivpAccuracy,
                             double nonZero, double maxLength, double maxDet)
    : solutionSet(solutionSet), startIndex(startIndex),
      overwrite(overwrite), options{ivpAccuracy, nonZero, maxLength, maxDet}, local(true)
{
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the window's constructor
ComputeThread::ComputeThread(SolutionSet* solutionSet, std::string server, int port, double ivpAccuracy, double nonZero,
                             double maxLength, double maxDet)
    : solutionSet(solutionSet), options{ivpAccuracy, nonZero, maxLength, maxDet}, server(std::move(server)), port(port),
      local(false)
{
}

ComputeThread::~ComputeThread()
{
    // Qt orders the worker's last writes before the end of wait() inside its own locks, which
    // ThreadSanitizer cannot see; acquiring the flag the worker releases last makes that order visible.
    wait();
    runEnded.load(std::memory_order_acquire);
    // closeSocket swaps in -1 first, so calling it after the worker has already closed the socket
    // does nothing.
    closeSocket();
}

void ComputeThread::setMethod(CriticalLengthMethod method)
{
    this->method = method;
}

void ComputeThread::finish()
{
    QMutexLocker locker(&mutex);
    // keepRunning is what stopRequested and the socket waits check. stopFlag is handed to the
    // pool, so a stop also takes effect inside a point that is being computed.
    keepRunning.store(false, std::memory_order_relaxed);
    stopFlag.store(true, std::memory_order_relaxed);
}

void ComputeThread::setThreads(int threads)
{
    this->threads = std::max(1, threads);
}

int ComputeThread::defaultThreads()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // pid 0 means the calling thread. If the affinity cannot be read, the function falls back to
    // Qt's core count.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, QThread::idealThreadCount());
}

int ComputeThread::getState() const
{
    return state.load(std::memory_order_relaxed);
}

int ComputeThread::getResult() const
{
    return result.load(std::memory_order_relaxed);
}

double ComputeThread::getComputationTime() const
{
    return computationTime.load(std::memory_order_relaxed);
}

double ComputeThread::getFullTime() const
{
    return (endTime.load(std::memory_order_relaxed) - startTime.load(std::memory_order_relaxed)) / 1e6;
}

int ComputeThread::getOverWorkBound() const
{
    return overWorkBound.load(std::memory_order_relaxed);
}

int ComputeThread::getPointsDone() const
{
    return pointsDone.load(std::memory_order_relaxed);
}

int ComputeThread::getPointsToCompute() const
{
    return pointsToCompute.load(std::memory_order_relaxed);
}

std::vector<int> ComputeThread::orderPoints(SolutionSet& solutionSet, int startIndex, bool overwrite)
{
    int const numPoints = solutionSet.getNumPoints();
    if (startIndex < 0 || startIndex >= numPoints)
        startIndex = 0;
    std::vector<int> order;
    order.reserve(static_cast<size_t>(numPoints));
    std::vector<bool> visited(static_cast<size_t>(numPoints), false);
    // A point may be queued more than once; repeats are skipped when they reach the front.
    std::deque<int> queue{startIndex};
    while (!queue.empty()) {
        int const index = queue.front();
        queue.pop_front();
        // A point can be queued by several neighbours before it is popped, because the visited
        // test at push time only sees points already expanded.
        if (visited[index])
            continue;
        visited[index] = true;
        for (int direction = 0; direction < NUM_MOVE_DIRECTIONS; ++direction) {
            int const neighbour = solutionSet.moveIndex(index, static_cast<SolutionSet::MoveDirection>(direction));
            if (!visited[neighbour])
                queue.push_back(neighbour);
        }
        // Every reachable point is expanded, including ones that are skipped, so the search passes
        // through regions that are already computed. Only points that are NaN, or all points when
        // overwrite is set, are kept in the order.
        if (overwrite || std::isnan(solutionSet.getCriticalLength(index)))
            order.push_back(index);
    }
    return order;
}

void ComputeThread::run()
{
    startTime.store(getTime(), std::memory_order_relaxed);
    // endTime equals startTime here, so getFullTime reads 0 until the first mark. A
    // computationTime of -1 means "unknown" to the GUI.
    endTime.store(startTime.load(std::memory_order_relaxed), std::memory_order_relaxed);
    computationTime.store(-1.0, std::memory_order_relaxed);
    if (local)
        runLocally();
    else
        runRemotely();
    // This is the final mark, so getFullTime covers the whole run once run() returns.
    endTime.store(getTime(), std::memory_order_relaxed);
    // Qt still reads this object while it emits finished() after run() returns (the moc's
    // metaObject() for queued connections). A direct slot connected now comes after every connection
    // made before start(), so its release follows those reads on this thread.
    connect(this, &QThread::finished, this, &ComputeThread::releaseRunEnd,
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
}

void ComputeThread::releaseRunEnd()
{
    runEnded.store(true, std::memory_order_release);
}

void ComputeThread::yieldToTheWindow()
{
    // Linux gives each thread its own nice value, and threads inherit their creator's: set here, it
    // holds for every worker this thread starts. Failing leaves the run at normal priority.
    const id_t thread = static_cast<id_t>(syscall(SYS_gettid));
    // getpriority can legitimately return -1, so success is judged by a cleared errno rather than
    // by the return value.
    errno = 0;
    int const niceness = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, niceness + WORKER_NICENESS);
}

void ComputeThread::runLocally()
{
    state.store(COMPUTING_LOCALLY, std::memory_order_relaxed);
    yieldToTheWindow();
    // Without a solution set there is nothing to read the rod from: the run just finishes.
    if (solutionSet) {
        const std::vector<int> order = orderPoints(*solutionSet, startIndex, overwrite);
        // The total is stored before the pool starts, so the progress display can show done out of
        // total from the first stored point.
        pointsToCompute.store(static_cast<int>(order.size()), std::memory_order_relaxed);
        ParallelCriticalLengths pool(*solutionSet, options, threads, method, &stopFlag);
        const int64_t computationStart = getTime();
        // The progress callback ignores its arguments and only advances endTime, once per 0.25 s
        // interval.
        pool.run(
            order, [this](int index, double length, CriticalLengthEnd end) { storePoint(index, length, end); },
            [this](int, int, double) { markProgress(); }, PROGRESS_INTERVAL);
        markProgress();
        // computationTime runs from after the ordering to the mark just made, so it leaves out
        // building the order and the pool.
        computationTime.store((endTime.load(std::memory_order_relaxed) - computationStart) / 1e6,
                              std::memory_order_relaxed);
        if (stopRequested())
            state.store(TERMINATED, std::memory_order_relaxed);
    }
    // A stop already recorded as TERMINATED is kept. A run without a solution set goes straight to
    // FINISHED.
    if (state.load(std::memory_order_relaxed) == COMPUTING_LOCALLY)
        state.store(FINISHED, std::memory_order_relaxed);
}

void ComputeThread::storePoint(int index, double length, CriticalLengthEnd end)
{
    // A point whose computation was stopped keeps its value.
    if (end == CriticalLengthEnd::STOPPED)
        return;
    solutionSet->setCriticalLength(index, length);
    if (end == CriticalLengthEnd::OVER_WORK_BOUND)
        overWorkBound.fetch_add(1, std::memory_order_relaxed);
    pointsDone.fetch_add(1, std::memory_order_relaxed);
}

void ComputeThread::runRemotely()
{
    startTime.store(getTime(), std::memory_order_relaxed);
    markProgress();
    if (!solutionSet)
        return;

    // The request is encoded once and sent as three slices at byte offsets 0, 32 and 44, which
    // together make 196 bytes.
    unsigned char request[ComputationRequest::SIZE];
    ComputationRequest::describe(*solutionSet, options).encode(request);

    state.store(CONNECTING, std::memory_order_relaxed);
    connectToServer();
    if (socketDescriptor == -1)
        return;

    state.store(SENDING_REQUEST, std::memory_order_relaxed);
    // Sending stops at the first failure. By then transferMessage has already set the result, or
    // has ended the run as terminated.
    if (sendMessage(OPTIONS_MESSAGE_SIZE, request) < 0
        || sendMessage(MESH_MESSAGE_SIZE, request + OPTIONS_MESSAGE_SIZE) < 0
        || sendMessage(ROD_MESSAGE_SIZE, request + OPTIONS_MESSAGE_SIZE + MESH_MESSAGE_SIZE) < 0)
        return;

    state.store(WAITING_FOR_ACKNOWLEDGMENT, std::memory_order_relaxed);
    int32_t acknowledgment = 0;
    if (receiveMessage(ACKNOWLEDGMENT_SIZE, &acknowledgment) < 0)
        return;
    wire::decodeInPlace(&acknowledgment, 1);
    // A 0 is the server's refusal of the request, not a transfer error, so the result is set
    // without failWith.
    if (acknowledgment == 0) {
        result.store(REQUEST_REJECTED, std::memory_order_relaxed);
        return;
    }
    // The server acknowledges with 1; anything else is not this protocol's server.
    if (acknowledgment != 1) {
        failWith(INVALID_RESULTS);
        return;
    }

    state.store(WAITING_FOR_RESULTS, std::memory_order_relaxed);
    int const numPoints = solutionSet->getNumPoints();
    // The buffer holds one double per point, so 16 points are read as 128 bytes.
    resultBuffer.reset(new double[static_cast<size_t>(numPoints)]);
    if (receiveMessage(8 * numPoints, resultBuffer.get()) < 0) {
        resultBuffer.reset();
        return;
    }
    wire::decodeInPlace(resultBuffer.get(), numPoints);

    state.store(WAITING_FOR_FINAL_ACKNOWLEDGMENT, std::memory_order_relaxed);
    double serverTime = 0.0;
    if (receiveMessage(FINAL_ACKNOWLEDGMENT_SIZE, &serverTime) < 0) {
        resultBuffer.reset();
        return;
    }
    wire::decodeInPlace(&serverTime, 1);

    // All messages have been read at this point, so the socket can be closed before the replies
    // are judged.
    closeSocket();
    // Replies are checked before anything is stored, so implausible values never reach the
    // solution set.
    if (!arePlausible(resultBuffer.get(), numPoints, options.maxLength) || !isPlausibleTime(serverTime)) {
        resultBuffer.reset();
        failWith(INVALID_RESULTS);
        return;
    }
    computationTime.store(serverTime, std::memory_order_relaxed);
    solutionSet->setCriticalLengthData(resultBuffer.get());
    resultBuffer.reset();
    markProgress();
    state.store(FINISHED, std::memory_order_relaxed);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a count, then a length
bool ComputeThread::arePlausible(double const* lengths, int count, double maxLength)
{
    for (int k = 0; k < count; ++k) {
        double const length = lengths[k];
        bool const none = length == -1.0;
        // signbit excludes -0, which would otherwise pass the >= 0 test. NaN fails every
        // comparison. Infinity is accepted even though it exceeds maxLength. With maxLength 100:
        // 100 passes, 100.5 fails and -0.0 fails.
        bool const critical = length >= 0.0 && !std::signbit(length) && (length <= maxLength || std::isinf(length));
        // A subnormal value is rejected even when it lies inside the range.
        if (!(none || critical) || std::fpclassify(length) == FP_SUBNORMAL)
            return false;
    }
    return true;
}

bool ComputeThread::isPlausibleTime(double seconds)
{
    return std::isfinite(seconds) && seconds >= 0.0;
}

void ComputeThread::connectToServer()
{
    // The port is checked before any name lookup or socket creation, so nothing needs closing on
    // this failure.
    if (port < 1024 || port > 65535) {
        result.store(WRONG_PORT, std::memory_order_relaxed);
        return;
    }
    in_addr address;
    if (!resolveHost(server, address)) {
        result.store(UNKNOWN_HOST, std::memory_order_relaxed);
        return;
    }
    socketDescriptor = socket(AF_INET, SOCK_STREAM, 0);
    if (socketDescriptor == -1) {
        result.store(SOCKET_NOT_CREATED, std::memory_order_relaxed);
        return;
    }
    // select() cannot watch a descriptor beyond its fixed set size.
    if (socketDescriptor >= FD_SETSIZE) {
        failWith(SOCKET_NOT_CREATED);
        return;
    }
    int const flags = fcntl(socketDescriptor, F_GETFL, 0);
    // Non-blocking mode makes connect return EINPROGRESS, so waiting goes through select, where
    // stops are seen.
    if (flags == -1 || fcntl(socketDescriptor, F_SETFL, flags | O_NONBLOCK) == -1) {
        failWith(NON_BLOCKING_MODE_FAILED);
        return;
    }

    sockaddr_in serverAddress;
    std::memset(&serverAddress, 0, sizeof(serverAddress));
    serverAddress.sin_family = AF_INET;
    serverAddress.sin_port = htons(static_cast<uint16_t>(port));
    serverAddress.sin_addr = address;
    if (::connect(socketDescriptor, reinterpret_cast<sockaddr*>(&serverAddress), sizeof(serverAddress)) == 0)
        return;
    if (errno != EINPROGRESS) {
        failWith(CONNECTION_ERROR);
        return;
    }
    // Writability only means the connection attempt has ended; SO_ERROR decides whether it
    // succeeded.
    switch (waitForSocket(true, true)) {
    case WAIT_STOPPED:
        return;
    case WAIT_FAILED:
        failWith(CONNECTION_ERROR);
        return;
    case SOCKET_READY: {
        int const error = getSocketError();
        if (error != 0)
            failWith(error == ECONNREFUSED ? CONNECTION_REFUSED : CONNECTION_ERROR);
        return;
    }
    }
}

int64_t ComputeThread::sendMessage(int size, void const* data)
{
    // The sending path only reads the buffer, so the const_cast leaves the caller's data
    // unchanged.
    return transferMessage(size, static_cast<unsigned char*>(const_cast<void*>(data)), true);
}

int64_t ComputeThread::receiveMessage(int size, void* data)
{
    return transferMessage(size, static_cast<unsigned char*>(data), false);
}

int64_t ComputeThread::transferMessage(int size, unsigned char* data, bool sending)
{
    const int64_t start = getTime();
    const Result failure = sending ? SEND_FAILED : RECEIVE_FAILED;
    int transferred = 0;
    // send and recv can move fewer bytes than asked. For example, 152 bytes may arrive as 100 and
    // then 52, the second read starting at offset 100.
    while (transferred < size) {
        const WaitOutcome outcome = waitForSocket(!sending, sending);
        if (outcome == WAIT_STOPPED)
            return -1;
        if (outcome == WAIT_FAILED || getSocketError() != 0) {
            failWith(failure);
            return -1;
        }
        const size_t remainder = static_cast<size_t>(size - transferred);
        // MSG_NOSIGNAL: a connection lost while sending is a failure to report, not a SIGPIPE that
        // would end the whole program.
        const ssize_t count = sending ? ::send(socketDescriptor, data + transferred, remainder, MSG_NOSIGNAL)
                                      : ::recv(socketDescriptor, data + transferred, remainder, 0);
        // For recv, 0 means the peer closed the connection before the whole message arrived.
        if (count < 0 || (!sending && count == 0)) {
            failWith(failure);
            return -1;
        }
        transferred += static_cast<int>(count);
    }
    markProgress();
    return getTime() - start;
}

ComputeThread::WaitOutcome ComputeThread::waitForSocket(bool forReading, bool forWriting)
{
    for (;;) {
        prepareSelect();
        // Fresh copies are made each time because select overwrites the sets it is given.
        fd_set readSet = selectSet;
        fd_set writeSet = selectSet;
        fd_set exceptionSet = selectSet;
        int const ready = select(socketDescriptor + 1, forReading ? &readSet : nullptr,
                                 forWriting ? &writeSet : nullptr, &exceptionSet, &selectTimeout);
        // A stop is checked after every select, even a successful one, so it takes precedence over
        // a ready socket.
        if (stopRequested()) {
            endAsTerminated();
            return WAIT_STOPPED;
        }
        // A time-out advances endTime, so the displayed full time keeps moving during long waits.
        if (ready == 0) {
            markProgress();
            continue;
        }
        return ready < 0 ? WAIT_FAILED : SOCKET_READY;
    }
}

void ComputeThread::prepareSelect()
{
    FD_ZERO(&selectSet);
    FD_SET(socketDescriptor, &selectSet);
    selectTimeout.tv_sec = 0;
    // The time-out is reset before each select because select may change it.
    selectTimeout.tv_usec = 500000;
}

int ComputeThread::getSocketError()
{
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(socketDescriptor, SOL_SOCKET, SO_ERROR, &error, &length) == -1)
        return -1;
    errno = error;
    return error;
}

bool ComputeThread::stopRequested()
{
    QMutexLocker locker(&mutex);
    return !keepRunning.load(std::memory_order_relaxed);
}

void ComputeThread::endAsTerminated()
{
    closeSocket();
    // A stop is reported as TERMINATED without an error code.
    result.store(NO_ERROR, std::memory_order_relaxed);
    state.store(TERMINATED, std::memory_order_relaxed);
    markProgress();
}

void ComputeThread::failWith(Result failure)
{
    closeSocket();
    markProgress();
    result.store(failure, std::memory_order_relaxed);
}

void ComputeThread::closeSocket()
{
    // The exchange lets only one caller get the open descriptor, so the worker and the destructor
    // never both close it.
    int const descriptor = socketDescriptor.exchange(-1, std::memory_order_acq_rel);
    if (descriptor != -1)
        ::close(descriptor);
}

void ComputeThread::markProgress()
{
    endTime.store(getTime(), std::memory_order_relaxed);
}
