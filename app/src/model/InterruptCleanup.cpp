#include "InterruptCleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// A run writes at most two outputs; the rest is room.
constexpr int NUM_SLOTS = 8;
constexpr size_t MAX_NAME = 4096;
// Every signal whose default action ends the process without a core dump and that a user or a
// launcher sends to stop a run.
int const SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM};

char names[NUM_SLOTS][MAX_NAME];
// 0: free, 1: being filled, 2: holds a name the handler removes.
std::atomic<int> states[NUM_SLOTS];

void removeAndExit(int signal)
{
    for (int slot = 0; slot < NUM_SLOTS; ++slot)
        if (states[slot].load() == 2)
            unlink(names[slot]);
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    raise(signal);
}

} // namespace

void InterruptCleanup::install()
{
    static std::atomic<bool> installed{false};
    if (installed.exchange(true))
        return;
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = removeAndExit;
    sigemptyset(&action.sa_mask);
    for (int signal : SIGNALS)
        sigaddset(&action.sa_mask, signal);
    for (int signal : SIGNALS) {
        // A signal the parent set to be ignored (nohup, a shell's trap '') stays ignored: the user
        // asked for the run to survive it.
        struct sigaction inherited;
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

int InterruptCleanup::add(std::string const& fileName)
{
    if (fileName.size() >= MAX_NAME)
        return -1;
    for (int slot = 0; slot < NUM_SLOTS; ++slot) {
        int expected = 0;
        if (!states[slot].compare_exchange_strong(expected, 1))
            continue;
        std::memcpy(names[slot], fileName.c_str(), fileName.size() + 1);
        states[slot].store(2);
        return slot;
    }
    return -1;
}

void InterruptCleanup::remove(int slot)
{
    if (slot >= 0 && slot < NUM_SLOTS)
        states[slot].store(0);
}
