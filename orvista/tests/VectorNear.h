#pragma once

#include <mathora/Vector3.h>

#include <gtest/gtest.h>

#include <cmath>

// Success when every component differs by at most the tolerance (NaN never matches).
inline testing::AssertionResult vectorNear(mathora::Vector3<double> const& actual,
                                           mathora::Vector3<double> const& expected, double tolerance)
{
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return testing::AssertionFailure()
                   << "(" << actual << ") differs from (" << expected << ") by more than " << tolerance;
    }
    return testing::AssertionSuccess();
}
