#pragma once

#include <string>
#include <vector>

// The program quelmar-server, built beside the test programs, run as a child process on a port the
// system chooses (--port 0) on the loopback address. Its log (standard error) is collected line by
// line. Every wait is bounded; the destructor kills a server still running.
class ServerProcess
{
public:
    // Starts the server with the extra arguments and waits until it listens (see isListening()).
    explicit ServerProcess(std::vector<std::string> const& arguments = {});
    ~ServerProcess();
    ServerProcess(ServerProcess const&) = delete;
    ServerProcess& operator=(ServerProcess const&) = delete;

    bool isListening() const { return port > 0; }
    int getPort() const { return port; }

    // Sends the signal and waits for the end; the exit status, or -1 when the server was killed by a
    // signal or did not end within the limit.
    int stop(int signalNumber);
    // Waits until occurrences log lines contain text (reading the log as it comes); false if fewer did
    // within limitMs.
    bool waitForLog(std::string const& text, int limitMs, int occurrences = 1);
    std::vector<std::string> const& getLog() const { return log; }

    // The path of a program built beside the running test program.
    static std::string programBeside(std::string const& name);

private:
    // Reads what the server has written, waiting up to limitMs for something; false at its end.
    bool readLog(int limitMs);

    int pid = -1;
    int logDescriptor = -1;
    int port = 0;
    std::string pending;
    std::vector<std::string> log;
};
