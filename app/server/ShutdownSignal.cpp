/*
 * SIGINT and SIGTERM become a byte written to a non-blocking, close-on-exec pipe whose read end
 * callers poll. install() creates the pipe and the handlers once, ignores SIGPIPE, and blocks the
 * stop signals in the calling thread while saving that thread's earlier mask. poll() then waits
 * through ppoll with the saved mask, so the stop signals are taken only while a thread waits.
 * trigger() writes the same byte without any signal.
 */
#include "ShutdownSignal.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {
int pipeEnds[2] = {-1, -1};
// The installing thread's signal mask before the stop signals were blocked; valid once blocked is set.
sigset_t deliverableMask;
bool blocked = false;

// Only async-signal-safe work: one write, errno kept for the interrupted code.
void onStopSignal(int)
{
    int const savedErrno = errno;
    char const byte = 1;
    // If the pipe is full, this write fails, but the pipe then already holds unread bytes, so the
    // descriptor stays readable.
    ssize_t ignored = write(pipeEnds[1], &byte, 1);
    (void)ignored;
    errno = savedErrno;
}
} // namespace

bool ShutdownSignal::install()
{
    // A second call keeps the existing pipe and handlers and reports success.
    if (pipeEnds[0] != -1)
        return true;
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0
        || sigaction(SIGPIPE, &ignore, nullptr) != 0)
        return false;
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    blocked = pthread_sigmask(SIG_BLOCK, &stopSignals, &deliverableMask) == 0;
    return blocked;
}

void ShutdownSignal::trigger()
{
    if (pipeEnds[1] != -1)
        onStopSignal(SIGTERM);
}

int ShutdownSignal::descriptor()
{
    return pipeEnds[0];
}

int ShutdownSignal::poll(pollfd* entries, nfds_t count, int timeoutMs)
{
    if (!blocked)
        return ::poll(entries, count, timeoutMs);
    // The timeout is split into seconds and nanoseconds: 2500 ms gives {2, 500000000}. A negative
    // timeout passes nullptr below, so the wait has no limit, as it would with ::poll().
    const timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    return ppoll(entries, count, timeoutMs < 0 ? nullptr : &timeout, &deliverableMask);
}
