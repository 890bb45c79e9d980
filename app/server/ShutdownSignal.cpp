#include "ShutdownSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {
int pipeEnds[2] = {-1, -1};

// Only async-signal-safe work: one write, errno kept for the interrupted code.
void onStopSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    ssize_t ignored = write(pipeEnds[1], &byte, 1);
    (void)ignored;
    errno = savedErrno;
}
} // namespace

bool ShutdownSignal::install()
{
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
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0
           && sigaction(SIGPIPE, &ignore, nullptr) == 0;
}

int ShutdownSignal::descriptor()
{
    return pipeEnds[0];
}
