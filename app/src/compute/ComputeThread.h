#pragma once

#include "ComputationOptions.h"
#include "ComputationRequest.h"
#include "CriticalLength.h"

#include <QMutex>
#include <QThread>

#include <sys/select.h>
#include <sys/time.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SolutionSet;

// Background computation of the critical lengths of a whole solution set, either on this machine
// (a pool of workers fed breadth-first outward from a start point) or by a computation server over TCP.
// The GUI thread polls state, result, times and progress while the worker runs; they are relaxed
// atomics. Only the keep-running flag is guarded by the mutex.
class ComputeThread : public QThread
{
    Q_OBJECT

public:
    // Progress codes returned by getState().
    enum State {
        NOT_STARTED = 0,
        COMPUTING_LOCALLY = 1,
        CONNECTING = 2,
        SENDING_REQUEST = 3,
        WAITING_FOR_ACKNOWLEDGMENT = 4,
        WAITING_FOR_RESULTS = 5,
        WAITING_FOR_FINAL_ACKNOWLEDGMENT = 6,
        FINISHED = 7,
        TERMINATED = 8
    };
    // Error codes returned by getResult(); only the remote computation sets non-zero ones.
    enum Result {
        NO_ERROR = 0,
        WRONG_PORT = 1,
        UNKNOWN_HOST = 2, // (netdb.h takes the name HOST_NOT_FOUND as a macro)
        SOCKET_NOT_CREATED = 3,
        NON_BLOCKING_MODE_FAILED = 4,
        CONNECTION_ERROR = 5,
        CONNECTION_REFUSED = 6,
        REQUEST_REJECTED = 7,
        SEND_FAILED = 8,
        RECEIVE_FAILED = 9,
        INVALID_RESULTS = 10 // an acknowledgment other than 0 or 1, or a reply value out of its range
    };

    static double const DEFAULT_IVP_ACCURACY;
    static double const DEFAULT_NON_ZERO;
    static double const DEFAULT_MAX_LENGTH;
    static double const DEFAULT_MAX_DET;
    static int const DEFAULT_PORT;
    static const std::string DEFAULT_SERVER;

    // Sizes in bytes of the protocol's messages (their sizes are the whole framing).
    static constexpr int OPTIONS_MESSAGE_SIZE = ComputationRequest::OPTIONS_SIZE;
    static constexpr int MESH_MESSAGE_SIZE = ComputationRequest::MESH_SIZE;
    static constexpr int ROD_MESSAGE_SIZE = ComputationRequest::ROD_SIZE;
    static constexpr int ACKNOWLEDGMENT_SIZE = 4;
    static constexpr int FINAL_ACKNOWLEDGMENT_SIZE = 8;

    // A local computation starting at startIndex (out of range means point 0).
    ComputeThread(SolutionSet* solutionSet, int startIndex, bool overwrite, double ivpAccuracy, double nonZero,
                  double maxLength, double maxDet);
    // A remote computation by the server at server:port.
    ComputeThread(SolutionSet* solutionSet, std::string server, int port, double ivpAccuracy, double nonZero,
                  double maxLength, double maxDet);
    // Closes a socket still open.
    ~ComputeThread() override;

    // The method of a local computation (certified unless set before start()).
    void setMethod(CriticalLengthMethod method);
    CriticalLengthMethod getMethod() const { return method; }
    // The number of worker threads of a local run (values below 1 mean 1); defaultThreads() unless set
    // before start().
    void setThreads(int threads);
    int getThreads() const { return threads; }
    // One worker per core this process may run on (its CPU affinity: taskset, a cluster's cgroup
    // cpuset), at least 1; the cores the system reports when the affinity cannot be read.
    static int defaultThreads();
    // How much lower than the window's the priority of a local run's threads is (a nice increment).
    static constexpr int WORKER_NICENESS = 5;
    // Lowers the priority of the calling thread, and so of the workers it starts, below the window's:
    // the scheduler then runs the GUI thread and the GL driver's threads first when every core computes,
    // so input is answered at once. On an otherwise idle machine the run takes as long as before.
    static void yieldToTheWindow();

    // Asks the worker to stop; returns at once (wait() blocks until it has ended). A local run ends
    // within a fraction of a millisecond, even inside one point's computation; that point keeps its value.
    void finish();

    int getState() const;
    int getResult() const;
    // Seconds of pure computation; -1 until known.
    double getComputationTime() const;
    // Seconds from the start of the run to the last progress mark (finally to its end).
    double getFullTime() const;
    // Points of a local run that needed more work than the method's bound allows (stored as -1).
    int getOverWorkBound() const;
    // Progress of a local run: points stored so far, of the points it computes (0 before it has
    // ordered them).
    int getPointsDone() const;
    int getPointsToCompute() const;

    // The points a local run computes, in its order: breadth-first over the eight move directions from
    // startIndex (0 when out of range), keeping only points without a critical length unless overwrite.
    static std::vector<int> orderPoints(SolutionSet& solutionSet, int startIndex, bool overwrite);

    // Whether a server's critical lengths can be stored: each is -1 (no critical length), +infinity, or
    // from +0 to maxLength, the longest the computation looks; NaN, -0 and denormal values are not
    // lengths the computation produces.
    static bool arePlausible(double const* lengths, int count, double maxLength);
    // Whether a server's computation time can be shown: finite and not negative.
    static bool isPlausibleTime(double seconds);

protected:
    void run() override;
    void runLocally();
    void runRemotely();

    // Resolves the host, creates the socket and connects; on failure the socket is -1 and the result is set.
    void connectToServer();
    // Transfer exactly size bytes; return the microseconds taken, or -1 on failure or stop.
    int64_t sendMessage(int size, void const* data);
    int64_t receiveMessage(int size, void* data);
    // Descriptor set with the socket alone and a half-second time-out for the next select().
    void prepareSelect();
    // The socket's pending error, also stored in errno; -1 if it cannot be read.
    int getSocketError();

private:
    enum WaitOutcome { SOCKET_READY, WAIT_STOPPED, WAIT_FAILED };

    // Waits in half-second slices until the socket is ready in the asked direction, checking for a stop
    // after every slice. A stop closes the socket and ends the run as terminated.
    WaitOutcome waitForSocket(bool forReading, bool forWriting);
    int64_t transferMessage(int size, unsigned char* data, bool sending);
    bool stopRequested();
    void endAsTerminated();
    void failWith(Result failure);
    void closeSocket();
    void markProgress();
    // Runs on a pool worker, one call at a time: keeps a finished point's length in the solution set.
    void storePoint(int index, double length, CriticalLengthEnd end);
    // Runs on the worker thread as the last slot of its finished() emission.
    void releaseRunEnd();

    std::atomic<int64_t> startTime{0};
    std::atomic<int64_t> endTime{0};
    std::atomic<double> computationTime{-1.0};
    SolutionSet* solutionSet;
    int startIndex = 0;
    bool overwrite = false;
    QMutex mutex;
    // Read and written under the mutex. Atomic as well because Qt's mutex is compiled without
    // ThreadSanitizer, which would otherwise see no ordering between finish() and the worker's checks.
    std::atomic<bool> keepRunning{true};
    // Read by the critical-length computation itself, so that a stop takes effect inside one point.
    std::atomic<bool> stopFlag{false};
    CriticalLengthMethod method = CriticalLengthMethod::CERTIFIED;
    std::atomic<int> overWorkBound{0};
    int threads = defaultThreads();
    std::atomic<int> pointsDone{0};
    std::atomic<int> pointsToCompute{0};
    ComputationOptions options;
    std::string server;
    int port = 0;
    // Closed by the worker when a run ends and by the destructor on the owner's thread.
    std::atomic<int> socketDescriptor{-1};
    fd_set selectSet;
    timeval selectTimeout;
    std::unique_ptr<double[]> resultBuffer;
    bool local;
    std::atomic<int> result{NO_ERROR};
    std::atomic<int> state{NOT_STARTED};
    // Released by the worker after Qt's emission of finished(), the last use of this object on that
    // thread that ThreadSanitizer can see; the destructor acquires it after wait().
    std::atomic<bool> runEnded{false};
};
