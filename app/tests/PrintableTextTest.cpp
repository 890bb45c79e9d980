#include "PrintableText.h"

#include <gtest/gtest.h>

#include <string>

// Every byte a terminal could take for a control (C0, DEL, C1 in UTF-8, bytes outside valid UTF-8) is
// shown as \xHH; printable ASCII and printable UTF-8 pass unchanged.
TEST(PrintableTextTest, ControlsAndInvalidBytesAreEscaped)
{
    struct Case
    {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain name-1.txt", "plain name-1.txt"},
        {"\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m"},
        {std::string("nul\0tab\tnew\nline\r", 17), "nul\\x00tab\\x09new\\x0Aline\\x0D"},
        {"del\x7f", "del\\x7F"},
        {"C1 CSI \xc2\x9b", "C1 CSI \\xC2\\x9B"},
        {"raw CSI \x9b", "raw CSI \\x9B"},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82"},
        {"no-break space \xc2\xa0", "no-break space \xc2\xa0"},
        {"overlong slash \xc0\xaf", "overlong slash \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {"cut \xe2\x82", "cut \\xE2\\x82"},
        {"beyond Unicode \xf4\x90\x80\x80", "beyond Unicode \\xF4\\x90\\x80\\x80"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(PrintableText::escape(c.text), c.shown) << c.shown;
}
