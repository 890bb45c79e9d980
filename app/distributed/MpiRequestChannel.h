#pragma once

#include <string>

// Requests from rank 0 to every other process of the job, for programs in which rank 0 decides what to
// compute (the batch program reads its parameter file, a server accepts requests) and every rank then
// computes together (DistributedCriticalLengths). Rank 0 sends each request's bytes; the other ranks
// wait for the next request or for the shutdown, whose status is then the job's exit status:
//
//   rank 0:                                     every other rank:
//     for each request:                           std::string bytes; int status;
//       MpiRequestChannel::sendRequest(bytes);    while (MpiRequestChannel::waitForRequest(bytes, status))
//       ...collective computation...                ...rebuild the same data, collective computation...
//     MpiRequestChannel::sendShutdown(status);    return status;
//
// Every call is collective over MPI_COMM_WORLD and is made by one thread of each process at a time.
// In a process on its own (no MPI running) sending does nothing and waiting returns the shutdown with
// status 0.
class MpiRequestChannel
{
public:
    // Pause between two checks of a waiting rank, in microseconds: a rank that waits for hours between
    // requests then costs no core, and a request reaches it within a millisecond.
    static constexpr int POLL_MICROSECONDS = 1000;

    // Rank 0: hands a request's bytes to every other rank.
    static void sendRequest(std::string const& bytes);
    // Rank 0: tells every other rank to end, with the job's exit status. False when the others have not
    // all taken it within SHUTDOWN_GRACE_MS (a rank has stopped): the job is then to be aborted.
    static bool sendShutdown(int status);
    static constexpr int SHUTDOWN_GRACE_MS = 1000;
    // Other ranks: waits for rank 0's next message. True with the request's bytes, or false with the
    // shutdown's status.
    static bool waitForRequest(std::string& bytes, int& status);

private:
    // Broadcasts header (request length, or -1 for the shutdown; status) from rank 0; false when it has
    // not completed within limitMs (-1: no limit).
    static bool broadcastHeader(long long* header, int limitMs = -1);
    static void broadcastBytes(std::string& bytes);
};
