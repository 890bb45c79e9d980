#pragma once

// SIGINT and SIGTERM turned into a readable descriptor (the self-pipe pattern): the handler only
// writes one byte, and nothing ever reads it, so the descriptor stays readable for every thread that
// polls it from then on. SIGPIPE is ignored, so that a vanished client is an error to handle.
class ShutdownSignal
{
public:
    // Installs the handlers once per process; false if the pipe or a handler cannot be set up.
    static bool install();
    // The read end of the pipe; readable once a stop signal has arrived (-1 before install()).
    static int descriptor();
};
