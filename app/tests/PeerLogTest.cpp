#include "PeerLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Within a window only a peer's first line is written; the others are counted, and the count is
// written once the window has passed (by flush() or by the peer's next line). Other peers are apart.
TEST(PeerLogTest, OneLineAPeerAWindowAndThenTheCount)
{
    std::vector<std::string> written;
    auto const window = std::chrono::milliseconds(200);
    PeerLog log([&written](std::string const& line) { written.push_back(line); }, window);
    for (int k = 0; k < 5; ++k)
        log.add("10.0.0.1", "first peer " + std::to_string(k));
    log.add("10.0.0.2", "second peer");
    log.flush();
    EXPECT_EQ(written, (std::vector<std::string>{"first peer 0", "second peer"}));

    std::this_thread::sleep_for(window + std::chrono::milliseconds(50));
    log.add("10.0.0.2", "second peer again");
    log.flush();
    // The second peer's window had no unwritten lines: no count for it.
    EXPECT_EQ(written, (std::vector<std::string>{"first peer 0", "second peer", "second peer again",
                                                 "10.0.0.1: 4 more connections refused or dropped within 0.2 s, not "
                                                 "logged one by one"}));
}
