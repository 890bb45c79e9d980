#pragma once

#include <poll.h>

// SIGINT and SIGTERM turned into a readable descriptor (the self-pipe pattern): the handler only
// writes one byte, and nothing ever reads it, so the descriptor stays readable for every thread that
// polls it from then on. SIGPIPE is ignored, so that a vanished client is an error to handle.
//
// The stop signals are blocked in the installing thread, and so in every thread it starts later; they
// are taken only while that thread waits in poll(). A computing thread therefore never takes them: a
// thread that runs no system call for minutes (one hard node) would otherwise hold a signal that a
// runtime defers to its next call, such as a sanitizer's.
class ShutdownSignal
{
public:
    // Installs the handlers once per process; false if the pipe or a handler cannot be set up.
    static bool install();
    // The read end of the pipe; readable once a stop signal has arrived (-1 before install()).
    static int descriptor();
    // Stops the server as a stop signal would (from any thread).
    static void trigger();
    // ::poll() with the stop signals deliverable for its duration (plain ::poll() before install()).
    static int poll(pollfd* entries, nfds_t count, int timeoutMs);
};
