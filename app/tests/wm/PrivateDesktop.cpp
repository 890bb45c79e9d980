/*
 * Runs a private Xvfb server with openbox on it as child processes for as long as a PrivateDesktop
 * object lives. The constructor chains three steps with &&, so each runs only after the previous
 * one succeeded: start Xvfb and read its display number from a pipe, spawn openbox, then poll the
 * root window until openbox sets its check property. startServer and startWindowManager record
 * their own message in failure; a failed wait gets the constructor's message. The destructor
 * terminates and reaps openbox first, then the server.
 */
#include "PrivateDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp, so each child gets the current environment, including the DISPLAY that
// startServer sets before openbox is spawned.
extern char** environ;

namespace {

// Time the server and the window manager get to come up.
auto const START_LIMIT = std::chrono::seconds(20);
auto const POLL_INTERVAL = std::chrono::milliseconds(20);

// Starts a program found on PATH with its output discarded; it inherits every descriptor not
// marked close-on-exec. Returns the process id, or -1.
pid_t spawn(std::vector<std::string> const& arguments)
{
    // The pointers point into the strings of arguments, which outlive the spawn call; posix_spawnp
    // takes char* const[], hence the const_cast.
    std::vector<char*> argv;
    for (std::string const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp returns an error number rather than setting errno, and pid is meaningful only
    // when it returns 0.
    int const status = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return status == 0 ? pid : -1;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Blocks until the child exits and reaps it, so no zombie stays behind.
    waitpid(pid, nullptr, 0);
}

} // namespace

PrivateDesktop::PrivateDesktop()
{
    // The order matters: openbox inherits DISPLAY only if it was set before the spawn, and the
    // wait opens that same DISPLAY.
    ready = startServer() && startWindowManager() && waitForWindowManager();
    // Only waitForWindowManager can fail without writing failure itself, since it is const.
    if (!ready && failure.empty())
        failure = "openbox did not announce itself";
}

PrivateDesktop::~PrivateDesktop()
{
    stop(windowManagerPid);
    stop(serverPid);
}

// -displayfd lets the server choose a free display and write its number to the descriptor.
bool PrivateDesktop::startServer()
{
    int descriptors[2];
    if (pipe(descriptors) != 0) {
        failure = "no pipe for the display number";
        return false;
    }
    // The write end's descriptor number is passed as text; pipe() does not set close-on-exec, so
    // Xvfb inherits that descriptor.
    serverPid = spawn({"Xvfb", "-displayfd", std::to_string(descriptors[1]), "-screen", "0", "1280x1024x24", "+iglx",
                       "-noreset", "-nolisten", "tcp"});
    // Once the parent's copy of the write end is closed, read returns end of file if Xvfb exits
    // without writing, instead of blocking forever.
    close(descriptors[1]);
    std::string number;
    char c = 0;
    // Reads one byte at a time up to the newline; for example "1\n" gives number "1" and DISPLAY
    // ":1". Nothing is read when the spawn failed.
    while (serverPid > 0 && read(descriptors[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(descriptors[0]);
    if (serverPid <= 0 || number.empty()) {
        failure = "Xvfb did not start";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

bool PrivateDesktop::startWindowManager()
{
    windowManagerPid = spawn({"openbox", "--sm-disable"});
    if (windowManagerPid <= 0)
        failure = "openbox did not start";
    return windowManagerPid > 0;
}

// A window manager that follows the desktop conventions names its check window on the root window.
bool PrivateDesktop::waitForWindowManager() const
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Atom const check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // With 20 ms pauses this allows about a thousand polls.
    auto const limit = std::chrono::steady_clock::now() + START_LIMIT;
    bool announced = false;
    while (!announced && std::chrono::steady_clock::now() < limit) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        // Asks for one 32-bit item of type WINDOW; while the property is absent the returned type
        // is None, so the loop keeps polling.
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &remaining, &data)
            == Success) {
            announced = type == XA_WINDOW && count == 1;
            XFree(data);
        }
        if (!announced)
            std::this_thread::sleep_for(POLL_INTERVAL);
    }
    XCloseDisplay(display);
    return announced;
}
