/*
 * Checks that normalizeAngle maps angles into [−π, π], snaps values within the precision's
 * tolerance of zero to zero, turns −π into +π, and lets NaN and infinity come out as NaN.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <mathora/Vector3.h>

#include "ApproxCompare.h"

namespace mathora::test {
namespace {

template <class T>
class NormalizeAngleTest : public ::testing::Test
{
};

TYPED_TEST_SUITE(NormalizeAngleTest, Precisions, );

template <class T>
struct AngleCase
{
    char const* what;
    T angle;
    T expected;
};

template <class T>
std::vector<AngleCase<T>> angleCases()
{
    T const pi = static_cast<T>(PI);
    T const e = eps<T>();
    // For −100: 100 − 15·2π ≈ 5.752 is past π, giving −0.531 before the sign is restored, so the
    // result is +0.531 = −100 + 16·2π.
    return {
        {"inside the range stays", T(-0.3), T(-0.3)},
        {"three quarter turns", T(3 * PI / 2), T(-PI / 2)},
        {"minus three quarter turns", T(-3 * PI / 2), T(PI / 2)},
        {"a full turn is zero", T(2 * PI), 0},
        {"several turns", T(7 * PI / 2), T(-PI / 2)},
        {"many negative turns", T(-100), T(-100 + 16 * 2 * PI)},
        {"within epsilon of zero is zero", e / 2, 0},
        {"within epsilon of zero, negative", -e / 2, 0},
        {"pi stays positive", pi, pi},
        {"minus pi becomes plus pi", -pi, pi},
        {"just inside minus pi comes out positive", -pi + e / 2, pi - e / 2},
    };
}

// The reduction subtracts a multiple of 2π, so the error is a few units in the last place
// of the input's magnitude.
template <class T>
T reductionTolerance(T angle)
{
    // The tolerance grows with |angle| but never drops below its value for an angle of 1.
    return 8 * std::numeric_limits<T>::epsilon() * std::max(T(1), std::fabs(angle));
}

TYPED_TEST(NormalizeAngleTest, BringsAnglesIntoMinusPiToPi)
{
    using T = TypeParam;
    for (auto const& c : angleCases<T>()) {
        T const result = normalizeAngle(c.angle);
        EXPECT_NEAR(result, c.expected, reductionTolerance(c.angle)) << c.what;
        EXPECT_LE(std::fabs(result), T(PI) + eps<T>()) << c.what;
    }
}

TEST(NormalizeAngle, ZeroThresholdDependsOnThePrecision)
{
    // 5e-13 is inside the double tolerance and 5e-7 is outside it, while 5e-7 is inside the float
    // tolerance.
    EXPECT_EQ(normalizeAngle(5e-13), 0.0);
    EXPECT_EQ(normalizeAngle(5e-7), 5e-7);
    EXPECT_EQ(normalizeAngle(5e-7f), 0.0f);
}

TEST(NormalizeAngle, NaNStaysNaN)
{
    EXPECT_TRUE(std::isnan(normalizeAngle(std::nan(""))));
    // Infinity reduces to inf − inf, which is NaN.
    EXPECT_TRUE(std::isnan(normalizeAngle(std::numeric_limits<double>::infinity())));
}

} // namespace
} // namespace mathora::test
