#pragma once

#include <string>
#include <sys/types.h>

// A virtual X server of the test program's own with a window manager (openbox) on it, so that
// windows get frames and are placed as on a desktop. The shared test display has no window
// manager, and other tests rely on that. DISPLAY is pointed at the private server while it runs.
class PrivateDesktop
{
public:
    PrivateDesktop();
    ~PrivateDesktop();
    PrivateDesktop(PrivateDesktop const&) = delete;
    PrivateDesktop& operator=(PrivateDesktop const&) = delete;

    // Whether the server runs and the window manager has announced itself on it.
    bool isReady() const { return ready; }
    // What went wrong when it is not ready.
    std::string const& problem() const { return failure; }

private:
    bool startServer();
    bool startWindowManager();
    bool waitForWindowManager() const;

    pid_t serverPid = -1;
    pid_t windowManagerPid = -1;
    bool ready = false;
    std::string failure;
};
