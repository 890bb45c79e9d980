// The corrections applied to the options before a computation starts, and why options are refused.
#include "ComputationOptions.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
double const NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
double const INFINITY_VALUE = std::numeric_limits<double>::infinity();

TEST(ComputationOptionsTest, OutOfRangeOptionsAreReplaced)
{
    struct Row
    {
        char const* what;
        ComputationOptions given;
        ComputationOptions expected;
        bool ivp, zero, length, det; // which corrections are reported
    };
    ComputationOptions const valid{1e-8, 1e-9, 50.0, 1e20};
    Row const rows[] = {
        {"all in range", valid, valid, false, false, false, false},
        {"IVP accuracy 0.5", {0.5, 1e-9, 50.0, 1e20}, {1e-10, 1e-9, 50.0, 1e20}, true, false, false, false},
        {"IVP accuracy 0.1 is the limit", {0.1, 1e-9, 50.0, 1e20}, {0.1, 1e-9, 50.0, 1e20}, false, false, false, false},
        {"IVP accuracy 0.05", {0.05, 1e-9, 50.0, 1e20}, {0.05, 1e-9, 50.0, 1e20}, false, false, false, false},
        {"zero margin 0 stays", {1e-8, 0.0, 50.0, 1e20}, {1e-8, 0.0, 50.0, 1e20}, false, false, false, false},
        {"zero margin 0.01 is the limit",
         {1e-8, 0.01, 50.0, 1e20},
         {1e-8, 0.01, 50.0, 1e20},
         false,
         false,
         false,
         false},
        {"zero margin 0.02", {1e-8, 0.02, 50.0, 1e20}, {1e-8, 1e-10, 50.0, 1e20}, false, true, false, false},
        {"zero margin -1", {1e-8, -1.0, 50.0, 1e20}, {1e-8, 1e-10, 50.0, 1e20}, false, true, false, false},
        {"maximal length 0.5", {1e-8, 1e-9, 0.5, 1e20}, {1e-8, 1e-9, 200.0, 1e20}, false, false, true, false},
        {"maximal length 1 is the limit", {1e-8, 1e-9, 1.0, 1e20}, {1e-8, 1e-9, 1.0, 1e20}, false, false, false, false},
        {"maximal determinant 5", {1e-8, 1e-9, 50.0, 5.0}, {1e-8, 1e-9, 50.0, 10.0}, false, false, false, true},
        {"all four at once", {1.0, 1.0, 0.0, 0.0}, {1e-10, 1e-10, 200.0, 10.0}, true, true, true, true},
        {"IVP accuracy 0", {0.0, 1e-9, 50.0, 1e20}, {1e-10, 1e-9, 50.0, 1e20}, true, false, false, false},
        {"IVP accuracy -1e-8", {-1e-8, 1e-9, 50.0, 1e20}, {1e-10, 1e-9, 50.0, 1e20}, true, false, false, false},
        {"IVP accuracy 1e-20", {1e-20, 1e-9, 50.0, 1e20}, {1e-10, 1e-9, 50.0, 1e20}, true, false, false, false},
        {"IVP accuracy 1e-14 is the limit",
         {1e-14, 1e-9, 50.0, 1e20},
         {1e-14, 1e-9, 50.0, 1e20},
         false,
         false,
         false,
         false},
        {"NaN everywhere",
         {NAN_VALUE, NAN_VALUE, NAN_VALUE, NAN_VALUE},
         {1e-10, 1e-10, 200.0, 10.0},
         true,
         true,
         true,
         true},
        {"infinite length and determinant",
         {1e-8, 1e-9, INFINITY_VALUE, INFINITY_VALUE},
         {1e-8, 1e-9, 200.0, 1e60},
         false,
         false,
         true,
         true}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        ComputationOptions options = row.given;
        ComputationOptions::Corrections const corrected = options.correct();
        // The replacements are exact constants, so the comparison is exact.
        EXPECT_EQ(options.ivpAccuracy, row.expected.ivpAccuracy);
        EXPECT_EQ(options.zeroMargin, row.expected.zeroMargin);
        EXPECT_EQ(options.maxLength, row.expected.maxLength);
        EXPECT_EQ(options.maxDet, row.expected.maxDet);
        EXPECT_EQ(corrected.ivpAccuracy, row.ivp);
        EXPECT_EQ(corrected.zeroMargin, row.zero);
        EXPECT_EQ(corrected.maxLength, row.length);
        EXPECT_EQ(corrected.maxDet, row.det);
    }
}

// A refusal names the first option outside its range, its value and the range; a corrected set of
// options is never refused.
TEST(ComputationOptionsTest, RefusalNamesOptionValueAndRange)
{
    struct Row
    {
        ComputationOptions options;
        char const* refusal; // empty: accepted
    };
    Row const rows[] = {
        {{1e-8, 1e-9, 50.0, 1e20}, ""},
        {{0.0, 1e-9, 50.0, 1e20}, "IVP accuracy 0 is outside its valid range, [1e-14, 0.1]"},
        {{10.0, 1e-9, 50.0, 1e20}, "IVP accuracy 10 is outside its valid range, [1e-14, 0.1]"},
        {{1e-20, 1e-9, 50.0, 1e20}, "IVP accuracy 1e-20 is outside its valid range, [1e-14, 0.1]"},
        {{1e-8, -1.0, 50.0, 1e20}, "zero margin -1 is outside its valid range, [0, 0.01]"},
        {{1e-8, 1e-9, -200.0, 1e20}, "maximal length -200 is outside its valid range, a finite number of at least 1"},
        {{1e-8, 1e-9, 0.0, 0.0}, "maximal length 0 is outside its valid range, a finite number of at least 1"},
        {{1e-8, 1e-9, 50.0, -1.0}, "maximal determinant -1 is outside its valid range, a finite number of at least 10"},
        {{1e-8, 1e-9, 50.0, NAN_VALUE},
         "maximal determinant nan is outside its valid range, a finite number of at least 10"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.refusal);
        EXPECT_EQ(row.options.findRefusal(), row.refusal);
        ComputationOptions corrected = row.options;
        corrected.correct();
        EXPECT_EQ(corrected.findRefusal(), "");
    }
}
}
