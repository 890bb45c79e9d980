// Tick values and labels of plot axes, against values worked out by hand.
#include <orvista/AxisTicks.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {
// Ends that are infinite or NaN are expected to produce no ticks at all, not a partial list.
double const INF = std::numeric_limits<double>::infinity();
double const NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(AxisTicksTest, RoundStepsOfOneTwoOrFiveInsideTheRange)
{
    struct Case
    {
        double lo;
        double hi;
        int wanted;
        std::vector<double> expected;
        char const* what;
    };
    // Every expected tick is a multiple of its step that lies inside [lo, hi]. For example, from
    // 0.000123 to 0.000171 with step 2e-5, the ticks 0.00012 and 0.00018 fall outside, so only two
    // remain. With -12.3 to -7.9 and step 5, only -10 is left.
    Case const cases[] = {
        {0.0, 10.0, 5, {0, 2, 4, 6, 8, 10}, "ends on ticks, step 2"},
        {-0.37, 0.81, 6, {-0.2, 0, 0.2, 0.4, 0.6, 0.8}, "step 0.2 through zero"},
        {0.44, 200.0, 5, {50, 100, 150, 200}, "critical lengths: step 50"},
        {5.0, 1.0, 4, {1, 2, 3, 4, 5}, "reversed ends"},
        {-12.3, -7.9, 3, {-12, -10, -8}, "negative range, step 2"},
        {-12.3, -7.9, 2, {-10}, "negative range, step 5"},
        {1e6, 1e7, 5, {2e6, 4e6, 6e6, 8e6, 1e7}, "large numbers"},
        {0.000123, 0.000171, 3, {0.00014, 0.00016}, "small numbers, step 2e-5"},
        {0.0, 1.0, 0, {0, 1}, "no wanted count is one"},
        {3.0, 3.0, 5, {3}, "a range of zero width"},
        {NOT_A_NUMBER, 1.0, 5, {}, "NaN"},
        {0.0, INF, 5, {}, "infinite"},
        {-1e308, 1e308, 5, {}, "a width beyond the doubles"},
    };
    for (Case const& c : cases) {
        std::vector<double> const ticks = AxisTicks::values(c.lo, c.hi, c.wanted);
        // The sizes are checked first so that indexing `expected` in the loop stays in range.
        ASSERT_EQ(ticks.size(), c.expected.size()) << c.what;
        // The tolerance grows with the tick's magnitude: 1e-12 * max(1, |expected|), which for 1e7
        // allows 1e-5.
        for (size_t k = 0; k < ticks.size(); ++k)
            EXPECT_NEAR(ticks[k], c.expected[k], 1e-12 * std::max(1.0, std::fabs(c.expected[k]))) << c.what;
    }
    // A tick that should be zero is exactly zero, not a rounding residue that prints as -0.
    for (double tick : AxisTicks::values(-0.3, 0.7, 10)) {
        // The 0.05 window catches a zero tick whether it came out as 0, -0 or a tiny residue.
        // signbit separates -0 from +0, which comparing with 0 cannot.
        if (std::fabs(tick) < 0.05) {
            EXPECT_FALSE(std::signbit(tick)) << tick;
        }
    }
}

TEST(AxisTicksTest, NeverMoreThanTheLimit)
{
    // A wanted count far above MAX_TICKS must still be capped, including over a width near the
    // largest doubles.
    EXPECT_LE(AxisTicks::values(0.0, 1.0, 1000000).size(), static_cast<size_t>(AxisTicks::MAX_TICKS));
    EXPECT_LE(AxisTicks::values(-1e300, 1e300, 1000000).size(), static_cast<size_t>(AxisTicks::MAX_TICKS));
}

// A range a few rounding steps wide at large values: the ticks' indices lie beyond 2^53, where a double
// counter stops moving.
TEST(AxisTicksTest, ARangeNarrowAgainstItsValuesEnds)
{
    for (double lo : {1e6, -1e6, 3e9}) {
        // hi is two representable doubles above lo. At 1e6 one step is about 1.2e-10.
        double const hi = std::nextafter(std::nextafter(lo, HUGE_VAL), HUGE_VAL);
        std::vector<double> const ticks = AxisTicks::values(lo, hi, 5);
        EXPECT_LE(ticks.size(), static_cast<size_t>(AxisTicks::MAX_TICKS)) << lo;
        for (double tick : ticks) {
            // Ticks may overshoot the range by at most its own width on either side.
            EXPECT_GE(tick, lo - (hi - lo)) << lo;
            EXPECT_LE(tick, hi + (hi - lo)) << lo;
        }
    }
}

TEST(AxisTicksTest, LabelsShowTheDecimalsTheStepNeeds)
{
    struct Case
    {
        double value;
        double step;
        char const* expected;
    };
    // Decimals follow the step, not the value. At step 0.2, zero prints as "0.0". At step 1, -0.0
    // prints as "0" without a sign.
    Case const cases[] = {
        {-0.2, 0.2, "-0.2"},
        {0.0, 0.2, "0.0"},
        {150.0, 50.0, "150"},
        {-0.0, 1.0, "0"},
        {0.05, 0.05, "0.05"},
        {12.5, 0.5, "12.5"},
        {4e6, 2e6, "4e+06"},
        {3e-5, 1e-5, "3e-05"},
        {0.00015, 2e-5, "0.00015"},
        {1000.0, 1000.0, "1000"},
        // Large numbers with small steps keep the digits that tell neighbouring ticks apart.
        {1234000.0, 1000.0, "1.234e+06"},
        {-3266679000.0, 1000.0, "-3.266679e+09"},
        {1.00002e-3, 1e-8, "0.00100002"},
        {1.5e-5, 5e-6, "1.5e-05"},
    };
    // The labels are compared as exact strings, so spacing and exponent digits both matter.
    for (Case const& c : cases)
        EXPECT_EQ(AxisTicks::label(c.value, c.step), c.expected) << c.value << " at step " << c.step;
}
