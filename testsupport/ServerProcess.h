#pragma once

#include <string>
#include <vector>

// The program quelmar-server, built beside the test programs, run as a child process on a port the
// system chooses (--port 0) on the loopback address, on its own or under a launcher (mpirun -n 3 ...).
// Its log (standard error) is collected line by line. Every wait is bounded; the destructor stops a
// server still running (kills it when it does not end).
class ServerProcess
{
public:
    // Starts the server with the extra arguments, after the launcher's words when there are any, and
    // waits until it listens (see isListening()).
    explicit ServerProcess(std::vector<std::string> const& arguments = {},
                           std::vector<std::string> const& launcher = {});
    ~ServerProcess();
    ServerProcess(ServerProcess const&) = delete;
    ServerProcess& operator=(ServerProcess const&) = delete;

    bool isListening() const { return port > 0; }
    int getPort() const { return port; }

    // Sends the signal to the server (under a launcher: to the process that serves the clients, as its
    // log line names it) and waits for the end; the exit status (the launcher's), or -1 when the server
    // was killed by a signal or did not end within the limit.
    int stop(int signalNumber);
    // As stop(), the signal sent to the started process itself (the launcher, when there is one).
    int stopStarted(int signalNumber);
    // Sends the signal to one process of the job other than the one serving the clients (a child of the
    // launcher); false when there is none.
    bool signalAnotherProcess(int signalNumber) const;
    // Waits for the started process to end, at most limitMs; its exit status, or -1 when it was killed
    // by a signal or did not end.
    int waitForEnd(int limitMs);
    // Waits until occurrences log lines contain text (reading the log as it comes); false if fewer did
    // within limitMs.
    bool waitForLog(std::string const& text, int limitMs, int occurrences = 1);
    std::vector<std::string> const& getLog() const { return log; }

    // The path of a program built beside the running test program.
    static std::string programBeside(std::string const& name);

private:
    // Sends the signal to target and waits for the started process to end.
    int stopBy(int target, int signalNumber);
    // Reads what the server has written, waiting up to limitMs for something; false at its end.
    bool readLog(int limitMs);

    // The started process, and the one serving the clients (the same without a launcher).
    int pid = -1;
    int serverPid = -1;
    int logDescriptor = -1;
    int port = 0;
    std::string pending;
    std::vector<std::string> log;
};
