/*
 * Checks the ticks ColourBarTicks::of returns, with 5 as its last argument. On a linear scale they
 * are round steps inside [min, max]. On a log scale they are decades, with 2 and 5 times them
 * added over a short span and only every other decade kept over a very wide one. Empty, reversed
 * or non-finite limits, a range wider than a double can hold, and a log range that is not positive
 * all give no ticks.
 */
#include <orvista/ColourBarTicks.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(ColourBarTicks, RoundValuesInsideTheRange)
{
    double const NaN = std::nan("");
    double const INF = std::numeric_limits<double>::infinity();
    struct Case
    {
        char const* what;
        double min, max;
        bool log;
        std::vector<double> expected;
    };
    Case const cases[] = {
        {"steps of 50 over 0 ... 200", 0.0, 200.0, false, {0, 50, 100, 150, 200}},
        {"steps of 0.2 from a negative start", -0.45, 0.5, false, {-0.4, -0.2, 0, 0.2, 0.4}},
        {"steps of 1 over a short range", 0.44, 4.9, false, {1, 2, 3, 4}},
        {"decades of the critical lengths' range", 0.44, 200.0, true, {1, 10, 100}},
        {"with 2 and 5 times them over less than two decades", 0.9, 60.0, true, {1, 2, 5, 10, 20, 50}},
        {"decades only over many", 1e-3, 1e3, true, {1e-3, 1e-2, 1e-1, 1, 10, 100, 1000}},
        {"every other decade over very many", 1e-12, 1e12, true, {1e-12, 1e-8, 1e-4, 1, 1e4, 1e8, 1e12}},
        {"a log scale needs a positive range", -1.0, 10.0, true, {}},
        {"equal limits", 3.0, 3.0, false, {}},
        {"reversed limits", 3.0, 1.0, false, {}},
        {"a NaN limit", NaN, 1.0, false, {}},
        {"an infinite limit", 0.0, INF, false, {}},
        {"a range wider than double", -1e308, 1e308, false, {}},
    };
    for (Case const& c : cases) {
        std::vector<double> const ticks = ColourBarTicks::of(c.min, c.max, c.log, 5);
        // ASSERT_EQ ends the whole test on a size mismatch, before the loop below could index past
        // c.expected.
        ASSERT_EQ(ticks.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.expected[i], 1e-12 * std::max(1.0, std::abs(c.expected[i]))) << c.what;
    }
}
