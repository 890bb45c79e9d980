/*
 * Checks how ServerCommandLine parses the server's arguments: the defaults when nothing is given,
 * the lowest and highest value each option takes, the message given for each refused argument, and
 * that a help flag succeeds wherever it stands. Each case uses a new parser; after a failed parse,
 * getError() holds the message.
 */
#include "ServerCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Each argument is followed by one space, e.g. {"--port", "0"} gives "--port 0 ", and an empty
// list gives "". The result only labels the case in SCOPED_TRACE.
std::string join(std::vector<std::string> const& arguments)
{
    std::string joined;
    for (std::string const& argument : arguments)
        joined += argument + " ";
    return joined;
}
} // namespace

TEST(ServerCommandLineTest, AcceptedOptions)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int port;
        char const* bindAddress;
        int threads;
        int maxPoints;
        int timeoutSeconds;
        int maxPerPeer;
        int maxQueue;
        int maxSeconds;
    };
    // Port 0 is accepted here, while the window's ServerPort refuses anything below 1024.
    const Case cases[] = {
        {{}, 1234, "127.0.0.1", 0, 4000000, 10, 4, 8, 3600},
        {{"--port", "0", "--bind", "0.0.0.0", "--threads", "3", "--max-points", "16", "--timeout", "1",
          "--max-per-peer", "1", "--max-queue", "1", "--max-seconds", "1"},
         0,
         "0.0.0.0",
         3,
         16,
         1,
         1,
         1,
         1},
        {{"--port", "65535", "--max-points", "4000000", "--threads", "1024", "--timeout", "3600", "--max-per-peer",
          "32", "--max-queue", "32", "--max-seconds", "604800"},
         65535,
         "127.0.0.1",
         1024,
         4000000,
         3600,
         32,
         32,
         604800},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(join(c.arguments));
        ServerCommandLine commandLine;
        ASSERT_TRUE(commandLine.parse(c.arguments)) << commandLine.getError();
        EXPECT_FALSE(commandLine.isHelpRequested());
        EXPECT_EQ(commandLine.getPort(), c.port);
        EXPECT_EQ(commandLine.getBindAddress(), c.bindAddress);
        EXPECT_EQ(commandLine.getThreads(), c.threads);
        EXPECT_EQ(commandLine.getMaxPoints(), c.maxPoints);
        EXPECT_EQ(commandLine.getTimeoutSeconds(), c.timeoutSeconds);
        EXPECT_EQ(commandLine.getMaxPerPeer(), c.maxPerPeer);
        EXPECT_EQ(commandLine.getMaxQueue(), c.maxQueue);
        EXPECT_EQ(commandLine.getMaxSeconds(), c.maxSeconds);
    }
}

// Each range message names the option and its bounds and quotes the value as given, '' for an
// empty value. --bind takes only a dotted IPv4 address, not a host name. An option at the end
// without its value, an unknown option and a bare word are each refused with their own message.
TEST(ServerCommandLineTest, RefusedOptionsSayWhy)
{
    struct Case
    {
        std::vector<std::string> arguments;
        char const* error;
    };
    const Case cases[] = {
        {{"--port", "65536"}, "--port needs a whole number from 0 to 65535, got '65536'"},
        {{"--port", "12x"}, "--port needs a whole number from 0 to 65535, got '12x'"},
        {{"--threads", "0"}, "--threads needs a whole number from 1 to 1024, got '0'"},
        {{"--max-points", "4000001"}, "--max-points needs a whole number from 16 to 4000000, got '4000001'"},
        {{"--timeout", ""}, "--timeout needs a whole number from 1 to 3600, got ''"},
        {{"--max-per-peer", "33"}, "--max-per-peer needs a whole number from 1 to 32, got '33'"},
        {{"--max-queue", "0"}, "--max-queue needs a whole number from 1 to 32, got '0'"},
        {{"--max-seconds", "604801"}, "--max-seconds needs a whole number from 1 to 604800, got '604801'"},
        {{"--bind", "localhost"}, "--bind needs an IPv4 address such as 0.0.0.0 or 192.168.1.10, got 'localhost'"},
        {{"--bind"}, "option --bind needs a value"},
        {{"--verbose"}, "unknown argument --verbose"},
        {{"1234"}, "unknown argument 1234"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(join(c.arguments));
        ServerCommandLine commandLine;
        EXPECT_FALSE(commandLine.parse(c.arguments));
        EXPECT_EQ(commandLine.getError(), c.error);
    }
}

// In the third list --help wins even though a later --port has an invalid value: parse() still
// returns true.
TEST(ServerCommandLineTest, HelpIsAnsweredWhereverItStands)
{
    for (std::vector<std::string> const& arguments :
         {std::vector<std::string>{"-h"}, {"--help"}, {"--threads", "2", "--help", "--port", "x"}}) {
        SCOPED_TRACE(join(arguments));
        ServerCommandLine commandLine;
        EXPECT_TRUE(commandLine.parse(arguments));
        EXPECT_TRUE(commandLine.isHelpRequested());
    }
}
