#pragma once

#include <string>

// Files to remove when the process is interrupted (SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM):
// the handler unlinks every registered file and then ends the process by the same signal, so that the
// exit status tells the interruption. A signal that was ignored when the handler was installed (nohup)
// stays ignored. Registration is safe from any thread; the handler only calls
// async-signal-safe functions.
class InterruptCleanup
{
public:
    // Installs the handler (once per process).
    static void install();
    // Registers a file; returns its slot, or -1 when the name is too long or all slots are taken.
    static int add(std::string const& fileName);
    // Forgets the file of a slot returned by add(); -1 is ignored.
    static void remove(int slot);
};
