#pragma once

// Approximate comparison of scalars, vectors, matrices and quaternions for the tests:
//   EXPECT_PRED_FORMAT3(approxEqual, actual, expected, tolerance)
// passes when every component differs by at most tolerance, and prints both values in
// full precision otherwise. NaN never passes.

#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include <mathora/Quaternion.h>

namespace mathora::test {

constexpr double PI = 3.141592653589793;

// Both instantiations, for typed tests.
using Precisions = ::testing::Types<double, float>;

template <class T>
bool componentNear(T a, T b, T tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

template <class T>
int componentCount(Vector3<T> const&)
{
    return 3;
}

template <class T>
int componentCount(Quaternion<T> const&)
{
    return 4;
}

template <class Value>
std::string describe(Value const& value)
{
    std::ostringstream text;
    text.precision(std::numeric_limits<double>::max_digits10);
    text << value;
    return text.str();
}

template <class T>
bool allNear(T a, T b, T tolerance)
{
    return componentNear(a, b, tolerance);
}

template <class T>
bool allNear(Matrix3<T> const& a, Matrix3<T> const& b, T tolerance)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (!componentNear(a[c][r], b[c][r], tolerance))
                return false;
    return true;
}

template <class Value, class T>
bool allNear(Value const& a, Value const& b, T tolerance)
{
    for (int i = 0; i < componentCount(a); ++i)
        if (!componentNear(a[i], b[i], tolerance))
            return false;
    return true;
}

template <class Value, class T>
::testing::AssertionResult approxEqual(char const* actualText, char const* expectedText, char const* toleranceText,
                                       Value const& actual, Value const& expected, T tolerance)
{
    if (allNear(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actualText << " differs from " << expectedText << " by more than "
                                         << toleranceText << " (" << tolerance << ")\n  actual:   " << describe(actual)
                                         << "\n  expected: " << describe(expected);
}

// The same comparison as a predicate, for EXPECT_TRUE(vectorNear(actual, expected, tolerance)).
inline ::testing::AssertionResult vectorNear(Vector3<double> const& actual, Vector3<double> const& expected,
                                             double tolerance)
{
    return approxEqual("actual", "expected", "tolerance", actual, expected, tolerance);
}

// The library's own tolerance ε for one precision.
template <class T>
constexpr T eps()
{
    return Tolerance<T>::EPSILON;
}

} // namespace mathora::test
