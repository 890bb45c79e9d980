#include <orvista/LabelThinning.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Rect = LabelThinning::Rect;

// Labels are kept in order of priority unless they overlap one kept before: the table covers
// neighbours that overlap, touch or lie apart, a chain where the second's removal frees the third,
// labels on one spot (the numbers of an axis seen end-on) and places that are no numbers.
TEST(LabelThinning, KeepsLabelsInOrderOfPriorityWithoutOverlap)
{
    float const NaN = std::nanf("");
    struct Case
    {
        char const* what;
        std::vector<Rect> rects;
        std::vector<bool> kept;
    };
    Case const cases[] = {
        {"none", {}, {}},
        {"apart", {{0, 0, 10, 5}, {20, 0, 30, 5}}, {true, true}},
        {"touching edges", {{0, 0, 10, 5}, {10, 0, 20, 5}, {0, 5, 10, 10}}, {true, true, true}},
        {"overlapping: the first wins", {{0, 0, 10, 5}, {8, 2, 18, 7}}, {true, false}},
        {"a chain: the third is free once the second is gone",
         {{0, 0, 10, 5}, {6, 0, 16, 5}, {12, 0, 22, 5}},
         {true, false, true}},
        {"all on one spot", {{5, 5, 15, 9}, {5, 5, 15, 9}, {5, 5, 15, 9}}, {true, false, false}},
        {"a place that is no number", {{NaN, 0, 10, 5}, {0, 0, 10, 5}}, {false, true}},
        {"one inside another", {{0, 0, 100, 50}, {10, 10, 20, 20}}, {true, false}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(LabelThinning::keep(c.rects), c.kept) << c.what;
}
