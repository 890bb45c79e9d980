// The fast decimal text of doubles against the C library's printf, an implementation of its own, on
// chosen hard cases and on millions of values spread over every exponent.
#include "NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The precision reaches the C library's formatting through the * in the format.
std::string printed(char const* format, int precision, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, precision, value);
    return text;
}

// The count returned bounds the string, so the text need not end in a terminator.
std::string general(double value, int precision)
{
    char text[NumberText::MAX_LENGTH];
    return std::string(text, NumberText::general(text, value, precision));
}

std::string scientific(double value, int precision)
{
    char text[NumberText::MAX_LENGTH];
    return std::string(text, NumberText::scientific(text, value, precision));
}

// Every format and precision of value, with the first difference from printf as the failure.
::testing::AssertionResult writesAsPrintf(double value)
{
    // %.Ng writes N significant digits and %.(N-1)e writes the same number, so each pass checks
    // both formats at one digit count.
    for (int precision = 1; precision <= NumberText::MAX_PRECISION; ++precision) {
        if (general(value, precision) != printed("%.*g", precision, value))
            return ::testing::AssertionFailure()
                   << "%." << precision << "g of " << printed("%.*a", 13, value) << ": " << general(value, precision);
        if (scientific(value, precision - 1) != printed("%.*e", precision - 1, value))
            return ::testing::AssertionFailure() << "%." << precision - 1 << "e of " << printed("%.*a", 13, value)
                                                 << ": " << scientific(value, precision - 1);
    }
    char text[NumberText::MAX_LENGTH];
    // A field width of 16 pads the text on the left with spaces, as %16.8e does.
    const std::string padded(text, NumberText::scientific(text, value, 8, 16));
    if (padded != printed("%16.*e", 8, value))
        return ::testing::AssertionFailure() << "%16.8e of " << printed("%.*a", 13, value) << ": " << padded;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(NumberText, WritesHardCasesAsPrintf)
{
    double const cases[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            0.1,
                            0.5,
                            0.15,
                            2.5,
                            9.5,
                            0.95,
                            1e-4,
                            9.9999999999999995e-5,
                            1e-5,
                            1e-6,
                            1.5e-6,
                            0.999999999999999999,
                            99999999999999999.0,
                            1e16,
                            1e17,
                            1e22,
                            1e23,
                            9007199254740991.0,  // 2^53 - 1: the largest value computed in 128-bit integers
                            9007199254740992.0,  // 2^53: left to the library
                            1234567890123456.25, // an exact tie at the 18th digit: rounds to even
                            0.125,
                            0.0625,
                            1.0 / 3.0,
                            2.0 / 3.0,
                            M_PI,
                            -M_PI * 1e10,
                            200.0,
                            1e60,
                            -1e-10,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::epsilon(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::quiet_NaN()};
    // The cases include signed zeros, decimal halves and ties, the limits of double, infinities
    // and both signs of NaN.
    for (double value : cases)
        EXPECT_TRUE(writesAsPrintf(value));
}

// Random bit patterns cover every exponent; decimal magnitudes and binary fractions cover the values
// files hold, where the arithmetic is exact and every rounding tie is met.
TEST(NumberText, WritesValuesOfEveryMagnitudeAsPrintf)
{
    // A fixed seed makes every run test the same values.
    std::mt19937_64 random(26);
    std::uniform_real_distribution<double> decimalExponent(-25.0, 25.0);
    int failures = 0;
    // The loop stops after five failing values so the output stays short.
    for (int k = 0; k < 10000 && failures < 5; ++k) {
        uint64_t bits = random();
        double anyBits;
        // Any 64 random bits read as a double reach every exponent, subnormals, infinities and
        // NaNs.
        std::memcpy(&anyBits, &bits, sizeof anyBits);
        // 10 raised to an exponent drawn uniformly from [-25, 25].
        double const magnitude = std::pow(10.0, decimalExponent(random));
        // Shifting by 11 leaves 53 random bits, which a double holds exactly. Scaling by 2 to the
        // power 0 down to -79 keeps the value an exact binary fraction.
        double const fraction = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80));
        // An integer below 100000 divided by a power of two from 1 to 2048 gives short, exact
        // fractions whose decimal digits end in 5, so rounding at the last digit meets ties.
        double const shortFraction = static_cast<double>(random() % 100000) / static_cast<double>(1 << (random() % 12));
        for (double value : {anyBits, magnitude, -magnitude, fraction, shortFraction})
            if (!writesAsPrintf(value)) {
                // The check runs again to get the failure text, since the same value gives the
                // same result.
                ADD_FAILURE() << writesAsPrintf(value).message();
                ++failures;
            }
    }
}

TEST(NumberText, WritesIntegers)
{
    // The minimum long long has no positive counterpart, so its digits cannot come from negating
    // it and writing the result.
    for (long long value : {0LL, 7LL, -42LL, 1000000LL, std::numeric_limits<long long>::min()}) {
        char text[NumberText::MAX_LENGTH];
        EXPECT_EQ(std::string(text, NumberText::integer(text, value)), std::to_string(value));
    }
}
