// The program quelmar-compute itself, run as a process: exit statuses and the single error line.
// It is built beside this test program.
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string DATA_DIR = QUELMAR_TEST_DATA_DIR;

std::string programPath()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return "quelmar-compute";
    const std::string path(self, static_cast<size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + "quelmar-compute";
}

std::string readFile(std::string const& name)
{
    std::ifstream file(name);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

struct Outcome
{
    int status;
    std::string out;
    std::string err;
};

// prefix: shell commands run before the program (limits, signal dispositions).
Outcome runProgram(std::string const& directory, std::string const& arguments, std::string const& prefix = "")
{
    const std::string command = prefix + "'" + programPath() + "' " + arguments + " > '" + directory + "/stdout' 2> '"
                                + directory + "/stderr'";
    int const status = std::system(command.c_str());
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(directory + "/stdout"),
                    readFile(directory + "/stderr")};
    unlink((directory + "/stdout").c_str());
    unlink((directory + "/stderr").c_str());
    return outcome;
}

} // namespace

TEST(BatchProgramTest, ExitStatusesAndMessages)
{
    TemporaryFolder folder("quelmar-program");
    ASSERT_TRUE(folder.isValid());
    const std::string directory = folder.path();
    ASSERT_EQ(access(programPath().c_str(), X_OK), 0) << programPath() << " is not built";
    const std::string lengths = directory + "/lengths.txt";

    struct Case
    {
        char const* what;
        std::string arguments;
        int status;
        char const* stdoutMentions;
        char const* stderrMentions;
    };
    const Case cases[] = {
        {"a small mesh computed", "--threads 2 '" + DATA_DIR + "/small-mesh.txt' '" + lengths + "'", 0, "42 points in ",
         ""},
        {"help", "--help", 0, "usage: quelmar-compute", ""},
        {"help says what the integrating method gets wrong", "--help", 0,
         "the original step-by-step rule, kept for comparison only", ""},
        {"usage error", "'" + DATA_DIR + "/small-mesh.txt'", 2, "", "usage: quelmar-compute"},
        {"unreadable input", "'" + directory + "/missing.txt' '" + directory + "/x.txt'", 1, "",
         "No such file or directory"},
        {"unwritable output", "'" + DATA_DIR + "/small-mesh.txt' '" + directory + "/no/such/dir.txt'", 3, "",
         "/no/such/dir.txt'"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = runProgram(directory, c.arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.out.find(c.stdoutMentions), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.err.find(c.stderrMentions), std::string::npos) << outcome.err;
        // Standard error is not a terminal here: no progress line, at most one error line.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), c.status == 0 ? 0 : 1) << outcome.err;
    }
    // 15 lines of options and rod, two empty lines, one line per node.
    const std::string written = readFile(lengths);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 15 + 2 + 42);
}

namespace {

bool hasTemporary(TemporaryFolder const& folder)
{
    for (std::string const& name : folder.names())
        if (name.find(".quelmar-tmp-") != std::string::npos)
            return true;
    return false;
}

} // namespace

// An interrupted run removes its temporaries and ends by the signal, leaving no output. A signal that
// the run inherited as ignored (nohup) stays ignored: the run then ends only by the next one. Two signals
// sent at once are taken lowest first, so an ignored SIGHUP that was not ignored would end the run.
TEST(BatchProgramTest, InterruptedRunsLeaveNothingBehind)
{
    TemporaryFolder folder("quelmar-interrupt");
    ASSERT_TRUE(folder.isValid());
    const std::string directory = folder.path();
    // A mesh that keeps the program busy for many seconds: it is interrupted long before the end.
    std::string text = readFile(DATA_DIR + "/small-mesh.txt");
    text.replace(text.find("6               5"), std::strlen("6               5"), "500 500");
    const std::string input = directory + "/input.txt";
    std::ofstream(input) << text;
    struct Case
    {
        char const* what;
        bool hangUpIgnored;
        std::vector<int> sent;
        int endingSignal;
    };
    const Case cases[] = {
        {"SIGINT", false, {SIGINT}, SIGINT},    {"SIGTERM", false, {SIGTERM}, SIGTERM},
        {"SIGHUP", false, {SIGHUP}, SIGHUP},    {"SIGUSR1", false, {SIGUSR1}, SIGUSR1},
        {"SIGALRM", false, {SIGALRM}, SIGALRM}, {"SIGHUP under nohup, then SIGTERM", true, {SIGHUP, SIGTERM}, SIGTERM},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string lengths = directory + "/lengths.txt";
        const std::string fields = directory + "/fields.csv";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            // What nohup does before it starts the program.
            if (c.hangUpIgnored)
                signal(SIGHUP, SIG_IGN);
            execl(programPath().c_str(), "quelmar-compute", "--threads", "2", "--fields", fields.c_str(), input.c_str(),
                  lengths.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The temporaries exist from before the computation starts. Building the mesh comes first and
        // takes seconds in a sanitizer build on a busy machine: the wait ends on the temporary or on
        // the program's end, and its bound only guards against a hang.
        int status = 0;
        pid_t ended = 0;
        for (int wait = 0; wait < 30000 && ended == 0 && !hasTemporary(folder); ++wait) {
            usleep(10000);
            ended = waitpid(child, &status, WNOHANG);
        }
        ASSERT_EQ(ended, 0) << "the program ended before it was interrupted, status " << status;
        EXPECT_TRUE(hasTemporary(folder));
        // Both signals are pending together when the program next runs: it stops to take them.
        kill(child, SIGSTOP);
        for (int signal : c.sent)
            kill(child, signal);
        kill(child, SIGCONT);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endingSignal) << "status " << status;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"input.txt"});
    }
}

// A failed write names the system's reason and leaves no output: here a file-size limit below the
// size of the critical-length file.
TEST(BatchProgramTest, FailedWriteNamesTheSystemsReason)
{
    TemporaryFolder folder("quelmar-write");
    ASSERT_TRUE(folder.isValid());
    const std::string directory = folder.path();
    const std::string lengths = directory + "/lengths.txt";
    const Outcome outcome = runProgram(directory, "'" + DATA_DIR + "/small-mesh.txt' '" + lengths + "'",
                                       "ulimit -f 1; trap '' XFSZ; ");
    EXPECT_EQ(outcome.status, 3) << outcome.err;
    EXPECT_NE(outcome.err.find("cannot write '" + lengths + "': File too large"), std::string::npos) << outcome.err;
    EXPECT_TRUE(folder.names().empty());
}

// Outputs that would replace the input or each other are refused before anything is written (exit 1,
// naming both files), however they are named; every file stays as it was.
TEST(BatchProgramTest, AnOutputThatIsTheInputOrTheOtherOutputIsRefused)
{
    TemporaryFolder folder("quelmar-same");
    ASSERT_TRUE(folder.isValid());
    const std::string directory = folder.path();
    const std::string input = directory + "/input.txt";
    const std::string original = readFile(DATA_DIR + "/small-mesh.txt");
    std::ofstream(input) << original;
    ASSERT_EQ(mkdir((directory + "/sub").c_str(), 0777), 0);
    ASSERT_EQ(link(input.c_str(), (directory + "/hard-link.txt").c_str()), 0);
    const std::string lengths = directory + "/lengths.txt";
    struct Case
    {
        char const* what;
        std::string arguments;
        std::string named;
        std::string sameAs;
    };
    const Case cases[] = {
        {"lengths over the input", "'" + input + "' '" + input + "'", input, input},
        {"lengths over the input by another path", "'" + input + "' '" + directory + "/sub/../input.txt'",
         directory + "/sub/../input.txt", input},
        {"lengths over a hard link of the input", "'" + input + "' '" + directory + "/hard-link.txt'",
         directory + "/hard-link.txt", input},
        {"fields over the input", "--fields '" + input + "' '" + input + "' '" + lengths + "'", input, input},
        {"fields over the new lengths file",
         "--fields '" + directory + "/sub/../lengths.txt' '" + input + "' '" + lengths + "'",
         directory + "/sub/../lengths.txt", lengths},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = runProgram(directory, c.arguments);
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        EXPECT_NE(outcome.err.find("refusing to write '" + c.named + "': it is the same file as '" + c.sameAs + "'"),
                  std::string::npos)
            << outcome.err;
        EXPECT_EQ(readFile(input), original);
        std::vector<std::string> names = folder.names();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"hard-link.txt", "input.txt", "sub"}));
    }
}

// Inputs that are refused before the computation: a FIFO (which would block) and other files that are
// not regular, an option out of range on a mesh too large for the memory the run is given (so the
// option must be checked before the mesh is built), and a name with terminal escape sequences, which
// the message shows escaped. A full standard output is an output error.
TEST(BatchProgramTest, InputsAreCheckedBeforeTheWorkAndMessagesAreEscaped)
{
    TemporaryFolder folder("quelmar-inputs");
    ASSERT_TRUE(folder.isValid());
    const std::string directory = folder.path();
    const std::string fifo = directory + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string text = readFile(DATA_DIR + "/small-mesh.txt");
    text.replace(text.find("6               5"), std::strlen("6               5"), "1999 1999");
    text.replace(0, text.find("1e-10", 20), "              -1 ");
    const std::string badOption = directory + "/bad-option.txt";
    std::ofstream(badOption) << text;
    const std::string lengths = directory + "/lengths.txt";
    const std::string escaped = directory + "/no\x1b[31mred.txt";
    struct Case
    {
        char const* what;
        std::string arguments;
        std::string prefix;
        int status;
        std::string mentions;
    };
    const Case cases[] = {
        {"a FIFO", "'" + fifo + "' '" + lengths + "'", "", 1, "cannot read '" + fifo + "': it is a FIFO"},
        {"a directory", "'" + directory + "' '" + lengths + "'", "", 1, "it is a directory, not a regular file"},
        {"a device", "/dev/null '" + lengths + "'", "", 1, "cannot read '/dev/null': it is a device"},
        // The 4 000 000-node mesh takes about 700 MB; the run is given 400 MB of address space.
        {"an option out of range on a huge mesh", "'" + badOption + "' '" + lengths + "'", "ulimit -v 400000; ", 1,
         "IVP accuracy -1 is outside its valid range"},
        {"escape sequences in a name", "'" + escaped + "' '" + lengths + "'", "", 1,
         "cannot read '" + directory + "/no\\x1B[31mred.txt': No such file or directory"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = runProgram(directory, c.arguments, c.prefix);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.err.find(c.mentions), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find('\x1b'), std::string::npos);
    }

    const std::string command = "'" + programPath() + "' '" + DATA_DIR + "/small-mesh.txt' '" + lengths
                                + "' > /dev/full 2> '" + directory + "/stderr'";
    int const status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_NE(readFile(directory + "/stderr").find("cannot write to standard output: No space left on device"),
              std::string::npos)
        << readFile(directory + "/stderr");
}
