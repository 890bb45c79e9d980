/*
 * Tests FieldRange::of over a SolutionSet: each test fills a set, takes the range of one data
 * field and compares found, min, max and anyValue with what the stored values imply. Critical
 * lengths are checked from a table of cases, other fields against a scan of their finite values,
 * and field indices outside the enumeration must give no range.
 */
#include "FieldRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Critical lengths as a computation leaves them: -1 for a point without one (stored as NaN).
struct CriticalLengthsCase
{
    char const* what;
    std::vector<std::pair<int, double>> stored;
    bool found;
    double min;
    double max;
    // Separate from found: true when some point holds a value even if none is finite, as with only
    // infinite lengths, where found stays false.
    bool anyValue;
};

} // namespace

TEST(FieldRangeTest, CriticalLengthsCountOnlyRealValues)
{
    double const inf = std::numeric_limits<double>::infinity();
    CriticalLengthsCase const cases[] = {
        {"nothing computed yet", {}, false, 0.0, 0.0, false},
        {"only points without one", {{0, -1.0}, {5, -1.0}}, false, 0.0, 0.0, false},
        {"points without one do not widen the range", {{3, 5.0}, {4, -1.0}, {7, 2.5}}, true, 2.5, 5.0, true},
        {"an infinite length takes no part in the range", {{3, 5.0}, {4, inf}, {7, 12.0}}, true, 5.0, 12.0, true},
        {"only infinite lengths are values without a range", {{3, inf}, {4, -1.0}}, false, 0.0, 0.0, true},
        {"one value", {{10, 0.75}}, true, 0.75, 0.75, true},
    };
    for (CriticalLengthsCase const& c : cases) {
        // A new set for each case, so lengths stored by an earlier case cannot leak into this one.
        SolutionSet set;
        for (auto const& [index, length] : c.stored)
            set.setCriticalLength(index, length);
        FieldRange const range = FieldRange::of(set, SolutionSet::CRITICAL_LENGTH);
        EXPECT_EQ(range.found, c.found) << c.what;
        // Exact comparison, because min and max are stored lengths picked out rather than
        // computed, and are 0.0 when nothing is found.
        EXPECT_EQ(range.min, c.min) << c.what;
        EXPECT_EQ(range.max, c.max) << c.what;
        EXPECT_EQ(range.anyValue, c.anyValue) << c.what;
    }
}

// Fields that are NaN at some points (lambda1 where mu2 vanishes) take the range of the others;
// checked against a scan of the whole field.
TEST(FieldRangeTest, FieldsWithMissingValuesTakeTheRangeOfTheOthers)
{
    SolutionSet set;
    for (SolutionSet::DataField field :
         {SolutionSet::U1, SolutionSet::ENERGY_DENSITY, SolutionSet::LAMBDA1, SolutionSet::DUAL_LAGRANGIAN}) {
        double const* values = set.getData(field);
        std::vector<double> finite;
        for (int k = 0; k < set.getNumPoints(); ++k)
            if (std::isfinite(values[k]))
                finite.push_back(values[k]);
        // Stops this field's test before min_element and max_element would be dereferenced on an
        // empty vector.
        ASSERT_FALSE(finite.empty());
        FieldRange const range = FieldRange::of(set, field);
        EXPECT_TRUE(range.found) << field;
        EXPECT_EQ(range.min, *std::min_element(finite.begin(), finite.end())) << field;
        EXPECT_EQ(range.max, *std::max_element(finite.begin(), finite.end())) << field;
    }
}

TEST(FieldRangeTest, AnInvalidFieldHasNoRange)
{
    SolutionSet set;
    // -1 and NUM_DATA_FIELDS lie just below and just above the valid field indices.
    EXPECT_FALSE(FieldRange::of(set, static_cast<SolutionSet::DataField>(-1)).found);
    EXPECT_FALSE(FieldRange::of(set, static_cast<SolutionSet::DataField>(SolutionSet::NUM_DATA_FIELDS)).found);
}
