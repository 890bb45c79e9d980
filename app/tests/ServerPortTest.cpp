// The port of a computation server as the window reads it.
#include "ServerPort.h"

#include <gtest/gtest.h>

namespace {
// Only plain decimal text from 1024 to 65535 is accepted. Signs, hex, fractions, empty text and
// values too large for an int are refused, and a refused read leaves the port unchanged (still
// -7).
TEST(ServerPortTest, PortMustBeADecimalNumberWithinTheServerRange)
{
    struct Row
    {
        char const* text;
        bool accepted;
        int port; // when accepted
    };
    Row const rows[] = {{"1234", true, 1234}, {"1024", true, 1024}, {"65535", true, 65535},    {"1023", false, 0},
                        {"80", false, 0},     {"65536", false, 0},  {"99999999999", false, 0}, {"-1234", false, 0},
                        {"abc", false, 0},    {"", false, 0},       {"0x500", false, 0},       {"1234.5", false, 0}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        int port = -7;
        EXPECT_EQ(ServerPort::read(row.text, port), row.accepted);
        EXPECT_EQ(port, row.accepted ? row.port : -7);
    }
}
}
