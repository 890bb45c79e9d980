/*
 * Carries requests from rank 0 to the other ranks as a two-value header broadcast followed by the
 * request bytes, broadcast in pieces. sendRequest and waitForRequest run the same pair of
 * broadcasts in the same order, so each side must make one call per request. The shutdown is a
 * header whose length is -1 and which carries no bytes.
 */
#include "MpiRequestChannel.h"

#include "MpiSession.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

long long const SHUTDOWN = -1;
// Broadcasts are made in pieces that an int count can address.
long long const PIECE = 1 << 30;

} // namespace

void MpiRequestChannel::sendRequest(std::string const& bytes)
{
    if (!MpiSession::isActive())
        return;
    // The second header value is unused for a request; only the shutdown reads it, as the status.
    long long header[2] = {static_cast<long long>(bytes.size()), 0};
    broadcastHeader(header);
    // broadcastBytes writes into its buffer on the receiving ranks, so rank 0 passes a copy of the
    // const bytes.
    std::string copy = bytes;
    broadcastBytes(copy);
}

bool MpiRequestChannel::sendShutdown(int status)
{
    if (!MpiSession::isActive())
        return true;
    long long header[2] = {SHUTDOWN, status};
    return broadcastHeader(header, SHUTDOWN_GRACE_MS);
}

bool MpiRequestChannel::waitForRequest(std::string& bytes, int& status)
{
    status = 0;
    if (!MpiSession::isActive())
        return false;
    long long header[2] = {SHUTDOWN, 0};
    broadcastHeader(header);
    if (header[0] == SHUTDOWN) {
        status = static_cast<int>(header[1]);
        return false;
    }
    // The string is sized from the header before the byte broadcast, so each piece lands inside
    // it; a length of 0 gives an empty request and no byte broadcast at all.
    bytes.assign(static_cast<size_t>(header[0]), '\0');
    broadcastBytes(bytes);
    return true;
}

bool MpiRequestChannel::broadcastHeader(long long* header, int limitMs)
{
    // Non-blocking, and polled with pauses: a blocking wait would keep a core busy for as long as the
    // rank waits.
    MPI_Request request;
    MPI_Ibcast(header, 2, MPI_LONG_LONG, 0, MPI_COMM_WORLD, &request);
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    int done = 0;
    for (MPI_Test(&request, &done, MPI_STATUS_IGNORE); done == 0; MPI_Test(&request, &done, MPI_STATUS_IGNORE)) {
        if (limitMs >= 0 && std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(POLL_MICROSECONDS));
    }
    return true;
}

void MpiRequestChannel::broadcastBytes(std::string& bytes)
{
    long long const size = static_cast<long long>(bytes.size());
    for (long long offset = 0; offset < size; offset += PIECE) {
        int const count = static_cast<int>(std::min(PIECE, size - offset));
        MPI_Bcast(&bytes[static_cast<size_t>(offset)], count, MPI_CHAR, 0, MPI_COMM_WORLD);
    }
}
