// Lenient parsing and the two display formats of the main window's numeric fields.
#include "FieldText.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {
// Only text that is a whole number, with blanks allowed around it, parses; trailing letters, a
// decimal comma or empty text all give 0.
TEST(FieldTextTest, ParsesLenientlyWithZeroForAnythingElse)
{
    struct Row
    {
        char const* what;
        char const* text;
        double value;
    };
    Row const rows[] = {{"plain integer", "5", 5.0},
                        {"negative decimal", "-0.4", -0.4},
                        {"exponent", "1e-10", 1e-10},
                        {"surrounding blanks are allowed", " 2.5 ", 2.5},
                        {"letters", "abc", 0.0},
                        {"a number followed by letters", "5abc", 0.0},
                        {"a decimal comma is no number", "0,5", 0.0},
                        {"empty text", "", 0.0}};
    for (Row const& row : rows)
        EXPECT_EQ(FieldText::parseNumber(row.text), row.value) << row.what;
}

TEST(FieldTextTest, WritesGeneralAndExponentFormats)
{
    struct Row
    {
        double value;
        char const* general;
        char const* exponent;
    };
    // The general format keeps six significant digits and switches to an exponent for large or
    // small magnitudes (1234567 gives 1.23457e+06, 1e-10 stays 1e-10); the exponent format shows
    // one decimal in the mantissa and a signed two-digit exponent, so -0.4901 rounds to -4.9e-01.
    Row const rows[] = {{200.0, "200", "2.0e+02"},       {0.5, "0.5", "5.0e-01"},
                        {1e-10, "1e-10", "1.0e-10"},     {0.0, "0", "0.0e+00"},
                        {1e60, "1e+60", "1.0e+60"},      {1234567.0, "1.23457e+06", "1.2e+06"},
                        {-0.4901, "-0.4901", "-4.9e-01"}};
    for (Row const& row : rows) {
        EXPECT_EQ(FieldText::formatGeneral(row.value), row.general) << row.value;
        EXPECT_EQ(FieldText::formatExponent(row.value), row.exponent) << row.value;
    }
}

// Normalising parses and then formats, so unreadable text becomes the formatted zero and surplus
// digits are rounded away.
TEST(FieldTextTest, NormalisesTextThroughItsNumber)
{
    EXPECT_EQ(FieldText::normalizeGeneral("abc"), "0");
    EXPECT_EQ(FieldText::normalizeGeneral("0.1234567"), "0.123457");
    EXPECT_EQ(FieldText::normalizeExponent("1e-10"), "1.0e-10");
    EXPECT_EQ(FieldText::normalizeExponent("abc"), "0.0e+00");
}
}

namespace {
TEST(FieldTextTest, ReadsOnlyFiniteNumbersWithinTheRange)
{
    struct Row
    {
        char const* text;
        double min, max;
        bool accepted;
        double value;       // when accepted
        char const* reason; // when refused
    };
    // DBL_MAX as either bound leaves every finite number in range, so those rows test only the
    // finiteness check.
    double const any = DBL_MAX;
    // Bounds are inclusive (0.01 in [0, 0.01] is accepted); 1e400 overflows to infinity and empty
    // text is refused, unlike parseNumber's 0. The reason names both bounds when both are finite
    // and only the finite one otherwise.
    Row const rows[] = {{"2.5", -any, any, true, 2.5, ""},
                        {" -1e-10 ", -any, any, true, -1e-10, ""},
                        {"0.01", 0.0, 0.01, true, 0.01, ""},
                        {"nan", -any, any, false, 0, "is not a finite number"},
                        {"inf", -any, any, false, 0, "is not a finite number"},
                        {"-inf", -any, any, false, 0, "is not a finite number"},
                        {"1e400", -any, any, false, 0, "is not a finite number"},
                        {"", -any, any, false, 0, "is not a finite number"},
                        {"abc", -any, any, false, 0, "is not a finite number"},
                        {"0.02", 0.0, 0.01, false, 0, "lies outside [0, 0.01]"},
                        {"5", 10.0, any, false, 0, "is below 10"},
                        {"5", -any, 1.0, false, 0, "is above 1"}};
    for (Row const& row : rows) {
        // Sentinel: a refusal must leave the output untouched, which the check below sees as -7.0
        // still in place.
        double value = -7.0;
        QString reason;
        EXPECT_EQ(FieldText::readFinite(row.text, row.min, row.max, value, reason), row.accepted) << row.text;
        EXPECT_EQ(value, row.accepted ? row.value : -7.0) << row.text;
        EXPECT_EQ(reason.toStdString(), row.reason) << row.text;
    }
}
}
