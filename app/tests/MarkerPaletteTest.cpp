#include "MarkerPalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Distance of two colours in RGB, 0 ... 441.
double distance(QColor const& a, QColor const& b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

} // namespace

TEST(MarkerPaletteTest, ColoursAreClearlyDistinctAndRepeatAfterThePalette)
{
    // Clearly distinct: far apart from each other and from the white uHat sphere and both
    // backgrounds (black and white).
    double const apart = 100.0;
    EXPECT_EQ(MarkerPalette::colour(0), QColor(Qt::red));
    for (int a = 0; a < MarkerPalette::SIZE; ++a) {
        EXPECT_GT(distance(MarkerPalette::colour(a), Qt::white), apart) << a;
        EXPECT_GT(distance(MarkerPalette::colour(a), Qt::black), apart) << a;
        for (int b = a + 1; b < MarkerPalette::SIZE; ++b)
            EXPECT_GT(distance(MarkerPalette::colour(a), MarkerPalette::colour(b)), apart) << a << " and " << b;
        EXPECT_EQ(MarkerPalette::colour(a + MarkerPalette::SIZE), MarkerPalette::colour(a));
    }
    EXPECT_EQ(MarkerPalette::colour(-1), MarkerPalette::colour(MarkerPalette::SIZE - 1));
}
