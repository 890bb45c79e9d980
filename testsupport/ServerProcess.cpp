/*
 * Starts quelmar-server as a child process with its standard error redirected into a pipe, and
 * collects that pipe into log as complete lines. The constructor waits for the listening line and
 * takes from it the port and the pid of the serving process. stop(), stopStarted() and
 * signalAnotherProcess() signal processes of the job. waitForEnd() reaps the started process while
 * still draining the log. Every wait runs against a steady-clock deadline, and the destructor asks
 * the started process to end before killing it.
 */
#include "ServerProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
// Bounds the start and the end of a server: both take milliseconds unless something is broken.
int const START_LIMIT_MS = 30000;
int const STOP_LIMIT_MS = 30000;
const std::string LISTENING = "listening on 127.0.0.1:";
const std::string PROCESS = "process ID ";

// Gives the time left to the deadline for poll, clamped at 0 so that a passed deadline polls
// without waiting.
int millisecondsUntil(Clock::time_point deadline)
{
    auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}
} // namespace

ServerProcess::ServerProcess(std::vector<std::string> const& arguments, std::vector<std::string> const& launcher)
{
    std::vector<std::string> words = launcher;
    words.insert(words.end(), {programBeside("quelmar-server"), "--port", "0"});
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of words, which are still alive when execvp runs in the child.
    // The list must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    int ends[2];
    // O_CLOEXEC closes both ends across exec. Only the duplicate made as standard error, which
    // dup2 creates without that flag, reaches the server.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        dup2(ends[1], STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Exit status 127 marks a failed exec, and _exit keeps the child from running on in the
        // test program's code.
        _exit(127);
    }
    // The parent drops its write end, so reading sees the end of the pipe once the server's side
    // has closed it.
    close(ends[1]);
    logDescriptor = ends[0];
    // On a failed fork, or with no listening line within the limit, port stays 0 and isListening()
    // is false.
    if (pid < 0 || !waitForLog(LISTENING, START_LIMIT_MS))
        return;
    // Each line holding both the address text and the process ID text sets port and serverPid from
    // the digits after them. A later such line overrides an earlier one.
    for (std::string const& line : log) {
        const size_t at = line.find(LISTENING);
        const size_t pidAt = line.find(PROCESS);
        if (at != std::string::npos && pidAt != std::string::npos) {
            port = std::atoi(line.c_str() + at + LISTENING.size());
            serverPid = std::atoi(line.c_str() + pidAt + PROCESS.size());
        }
    }
}

ServerProcess::~ServerProcess()
{
    // A launcher killed outright would leave its processes behind: it is asked to stop first.
    if (pid > 0 && stopStarted(SIGTERM) == -1 && pid > 0) {
        // Reached only when the started process has not ended. waitForEnd() sets pid to -1 once it
        // reaps it, even when a signal ended it, so a reaped pid is never killed; the blocking
        // waitpid then collects the killed process.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (logDescriptor != -1)
        close(logDescriptor);
}

int ServerProcess::stop(int signalNumber)
{
    // Without a log line naming the serving process, serverPid is -1 and the started process gets
    // the signal. The wait is always for the started process.
    return stopBy(serverPid > 0 ? serverPid : pid, signalNumber);
}

int ServerProcess::stopStarted(int signalNumber)
{
    return stopBy(pid, signalNumber);
}

bool ServerProcess::signalAnotherProcess(int signalNumber) const
{
    DIR* processes = opendir("/proc");
    if (processes == nullptr)
        return false;
    int other = -1;
    while (dirent* entry = readdir(processes)) {
        // Names that are not numbers give 0 and are skipped, as is the serving process. Of the
        // children of pid, the last one listed is signalled.
        int const candidate = std::atoi(entry->d_name);
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (candidate <= 0 || candidate == serverPid || !std::getline(stat, line))
            continue;
        // The parent's pid is the second field after the command's closing parenthesis.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        std::string state;
        int parent = 0;
        if (fields >> state >> parent && parent == pid)
            other = candidate;
    }
    closedir(processes);
    return other > 0 && kill(other, signalNumber) == 0;
}

int ServerProcess::stopBy(int target, int signalNumber)
{
    // Without a started process nothing is signalled and -1 comes back.
    if (pid <= 0)
        return -1;
    kill(target, signalNumber);
    return waitForEnd(STOP_LIMIT_MS);
}

int ServerProcess::waitForEnd(int limitMs)
{
    if (pid <= 0)
        return -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    // The log is read until its end so that the server never blocks on a full pipe while stopping.
    while (readLog(millisecondsUntil(deadline)) && Clock::now() < deadline) {
    }
    // The process is then checked every 10 ms until it ends or the deadline passes, and one last
    // check decides.
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(pid, &status, WNOHANG) == 0)
        return -1;
    // Only a reaped process clears pid, so one still running can be killed by the destructor. An
    // end by a signal gives -1.
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ServerProcess::waitForLog(std::string const& text, int limitMs, int occurrences)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    // checked persists across reads, so each log line is tested once, and a line counts once
    // however often it holds text: with occurrences 3, the call returns at the third matching
    // line.
    size_t checked = 0;
    int found = 0;
    for (;;) {
        for (; checked < log.size(); ++checked)
            if (log[checked].find(text) != std::string::npos && ++found == occurrences)
                return true;
        // Gives up at the deadline, or at the end of the log, when no more lines can come.
        if (Clock::now() >= deadline || !readLog(millisecondsUntil(deadline)))
            return false;
    }
}

bool ServerProcess::readLog(int limitMs)
{
    if (logDescriptor == -1)
        return false;
    pollfd entry = {logDescriptor, POLLIN, 0};
    // A timeout or a poll error counts as nothing yet, not as the end.
    if (poll(&entry, 1, limitMs) <= 0)
        return true;
    char buffer[4096];
    const ssize_t count = read(logDescriptor, buffer, sizeof(buffer));
    if (count <= 0)
        return false;
    pending.append(buffer, static_cast<size_t>(count));
    // Only complete lines enter log; a trailing piece without a newline waits in pending.
    for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        log.push_back(pending.substr(0, end));
        pending.erase(0, end + 1);
    }
    return true;
}

std::string ServerProcess::programBeside(std::string const& name)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    // Without a readable link the bare name is returned, which execvp then looks up through PATH.
    if (length <= 0)
        return name;
    const std::string path(self, static_cast<size_t>(length));
    // The directory part is kept up to and including the last '/': /a/b/tests with quelmar-server
    // gives /a/b/quelmar-server.
    return path.substr(0, path.rfind('/') + 1) + name;
}
