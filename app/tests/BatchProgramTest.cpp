// The program quelmar-compute itself, run as a process: exit statuses and the single error line.
// It is built beside this test program.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome runProgram(std::string const& directory, std::string const& arguments)
{
    const std::string command = "'" + programPath() + "' " + arguments + " > '" + directory + "/stdout' 2> '"
                                + directory + "/stderr'";
    const int status = std::system(command.c_str());
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(directory + "/stdout"),
                    readFile(directory + "/stderr")};
    unlink((directory + "/stdout").c_str());
    unlink((directory + "/stderr").c_str());
    return outcome;
}

} // namespace

TEST(BatchProgramTest, ExitStatusesAndMessages)
{
    char pattern[] = "/tmp/quelmar-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    ASSERT_EQ(access(programPath().c_str(), X_OK), 0) << programPath() << " is not built";
    const std::string lengths = directory + "/lengths.txt";

    struct Case {
        const char* what;
        std::string arguments;
        int status;
        const char* stdoutMentions;
        const char* stderrMentions;
    };
    const Case cases[] = {
        {"a small mesh computed", "--threads 2 '" + DATA_DIR + "/small-mesh.txt' '" + lengths + "'", 0,
         "42 points in ", ""},
        {"help", "--help", 0, "usage: quelmar-compute", ""},
        {"usage error", "'" + DATA_DIR + "/small-mesh.txt'", 2, "", "usage: quelmar-compute"},
        {"unreadable input", "'" + directory + "/missing.txt' '" + directory + "/x.txt'", 1, "",
         "No such file or directory"},
        {"unwritable output", "'" + DATA_DIR + "/small-mesh.txt' '" + directory + "/no/such/dir.txt'", 3, "",
         "/no/such/dir.txt'"},
    };
    for (const Case& c : cases) {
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
    unlink(lengths.c_str());
    rmdir(directory.c_str());
}
