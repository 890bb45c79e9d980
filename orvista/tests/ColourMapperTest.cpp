#include <orvista/ColourMapper.h>
#include "ApproxCompare.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using mathora::Vector3;

namespace {

using mathora::test::vectorNear;

// Colours come from a handful of double operations on values of order 1.
constexpr double COLOUR_TOLERANCE = 1e-12;
constexpr double INF = std::numeric_limits<double>::infinity();

Vector3<double> const BLUE(0, 0, 1), CYAN(0, 1, 1), GREEN(0, 1, 0), YELLOW(1, 1, 0), RED(1, 0, 0);
Vector3<double> const WHITE(1, 1, 1), BLACK(0, 0, 0);

QString const DEFAULT_SHEET = "background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0,stop:0 #0000ff, "
                              "stop:0.25 #00ffff, stop:0.5 #00ff00, stop:0.75 #ffff00, stop:1 #ff0000);";

Vector3<double> colourOf(ColourMapper const& mapper, double v)
{
    Vector3<double> colour(-1, -1, -1);
    mapper.getColour(v, colour);
    return colour;
}

} // namespace

TEST(ColourMapper, DefaultMapperColoursValuesAtBetweenAndOutsideTheStops)
{
    struct Case
    {
        char const* what;
        double value;
        Vector3<double> expected;
    };
    Case const cases[] = {
        {"min gives the first colour exactly", 0.0, BLUE},
        {"max gives the last colour exactly", 1.0, RED},
        {"a stop gives its colour", 0.5, GREEN},
        {"half-way between the first two stops", 0.125, Vector3<double>(0, 0.5, 1)},
        {"60 % of the way from yellow to red", 0.9, Vector3<double>(1, 0.4, 0)},
        {"below min clamps to the first colour", -3.0, BLUE},
        {"above max clamps to the last colour", 7.0, RED},
        {"minus infinity clamps to the first colour", -INF, BLUE},
        {"plus infinity is white", INF, WHITE},
        {"NaN is white", std::nan(""), WHITE},
    };
    ColourMapper const mapper;
    for (Case const& c : cases)
        EXPECT_TRUE(vectorNear(colourOf(mapper, c.value), c.expected, COLOUR_TOLERANCE)) << c.what;
}

TEST(ColourMapper, LimitsAreOrderedWhicheverWayTheyAreGiven)
{
    ColourMapper mapper(5.0, 2.0);
    EXPECT_EQ(mapper.getMin(), 2.0);
    EXPECT_EQ(mapper.getMax(), 5.0);
    EXPECT_DOUBLE_EQ(mapper.minMaxToZeroOne(3.5), 0.5);
    EXPECT_DOUBLE_EQ(mapper.zeroOneToMinMax(0.25), 2.75);
    EXPECT_TRUE(vectorNear(colourOf(mapper, 2.75), CYAN, COLOUR_TOLERANCE));

    mapper.setMapping(-1.0, 3.0);
    EXPECT_EQ(mapper.getMin(), -1.0);
    EXPECT_EQ(mapper.getMax(), 3.0);
    EXPECT_TRUE(vectorNear(colourOf(mapper, 1.0), GREEN, COLOUR_TOLERANCE));
}

TEST(ColourMapper, EqualLimitsGiveBlueForEveryValue)
{
    ColourMapper const mapper(4.0, 4.0, {RED, GREEN});
    for (double v : {4.0, -1.0, std::nan("")})
        EXPECT_TRUE(vectorNear(colourOf(mapper, v), BLUE, 0.0)) << v;
}

TEST(ColourMapper, DefaultsAreFiveColoursFromBlueToRedOverZeroToOne)
{
    ColourMapper const mapper;
    EXPECT_EQ(mapper.getMin(), ColourMapper::DEFAULT_MIN);
    EXPECT_EQ(mapper.getMax(), ColourMapper::DEFAULT_MAX);
    EXPECT_EQ(mapper.getNumSteps(), 5.0);
    std::vector<Vector3<double>> const& defaults = ColourMapper::getDefaultColours();
    ASSERT_EQ(defaults.size(), 5u);
    Vector3<double> const expected[] = {BLUE, CYAN, GREEN, YELLOW, RED};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(vectorNear(defaults[i], expected[i], 0.0)) << i;
    EXPECT_EQ(mapper.getStyleSheet(), DEFAULT_SHEET);
}

TEST(ColourMapper, StyleSheetTruncatesComponentsAndWritesEveryStop)
{
    // 0.999 * 255 = 254.7 is truncated to 254 (fe), 0.5 * 255 = 127.5 to 127 (7f).
    ColourMapper const twoStops(0.0, 1.0, {Vector3<double>(0.999, 0.5, 0.0), Vector3<double>(0.0, 0.0, 0.999)});
    EXPECT_EQ(twoStops.getStyleSheet(),
              "background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0,stop:0 #fe7f00, stop:1 #0000fe);");

    // More stops than the five defaults are all written.
    ColourMapper const sevenStops(0.0, 1.0, {BLUE, CYAN, GREEN, YELLOW, RED, WHITE, BLACK});
    EXPECT_EQ(sevenStops.getStyleSheet(),
              "background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0,stop:0 #0000ff, stop:0.166667 #00ffff, "
              "stop:0.333333 #00ff00, stop:0.5 #ffff00, stop:0.666667 #ff0000, stop:0.833333 #ffffff, "
              "stop:1 #000000);");
}

TEST(ColourMapper, MovingInteriorStopsToDataValues)
{
    struct Case
    {
        char const* what;
        std::vector<double> values;
        QString stops; // the interior stops of the style sheet
    };
    Case const cases[] = {
        {"one value moves only the second stop", {0.1}, "stop:0.1 #00ffff, stop:0.5 #00ff00, stop:0.75 #ffff00, "},
        {"surplus values are ignored",
         {0.1, 0.2, 0.3, 0.4, 0.5},
         "stop:0.1 #00ffff, stop:0.2 #00ff00, stop:0.3 #ffff00, "},
        {"no values leave the stops", {}, "stop:0.25 #00ffff, stop:0.5 #00ff00, stop:0.75 #ffff00, "},
    };
    for (Case const& c : cases) {
        ColourMapper mapper;
        mapper.setMapping(0.0, c.values, 1.0);
        EXPECT_TRUE(mapper.getStyleSheet().contains("stop:0 #0000ff, " + c.stops + "stop:1 #ff0000);"))
            << c.what << ": " << mapper.getStyleSheet().toStdString();
    }

    // Stops are placed at data values relative to the limits, and the colours follow them.
    ColourMapper mapper;
    mapper.setMapping(10.0, {11.0, 12.0, 18.0}, 20.0);
    EXPECT_TRUE(vectorNear(colourOf(mapper, 11.0), CYAN, COLOUR_TOLERANCE));
    EXPECT_TRUE(vectorNear(colourOf(mapper, 18.0), YELLOW, COLOUR_TOLERANCE));
    EXPECT_TRUE(vectorNear(colourOf(mapper, 15.0), Vector3<double>(0.5, 1, 0), COLOUR_TOLERANCE));
}

TEST(ColourMapper, NewColoursKeepMovedStopsOnlyWhenTheirNumberIsUnchanged)
{
    ColourMapper mapper;
    mapper.setMapping(0.0, {0.1}, 1.0);
    mapper.setColours({RED, RED, RED, RED, BLUE});
    EXPECT_TRUE(mapper.getStyleSheet().contains("stop:0.1 #ff0000")) << mapper.getStyleSheet().toStdString();

    mapper.setColours({RED, GREEN, BLUE});
    EXPECT_EQ(mapper.getNumSteps(), 3.0);
    EXPECT_TRUE(mapper.getStyleSheet().contains("stop:0.5 #00ff00")) << mapper.getStyleSheet().toStdString();
    EXPECT_TRUE(vectorNear(colourOf(mapper, 0.75), Vector3<double>(0, 0.5, 0.5), COLOUR_TOLERANCE));
}

TEST(ColourMapper, StopsMovedOntoOneAnotherStillGiveAColour)
{
    // The second stop moved onto the first: min lies on both, and takes the second stop's colour.
    ColourMapper mapper;
    mapper.setMapping(0.0, {0.0}, 1.0);
    EXPECT_TRUE(vectorNear(colourOf(mapper, 0.0), CYAN, 0.0));
    EXPECT_TRUE(vectorNear(colourOf(mapper, 0.25), Vector3<double>(0, 1, 0.5), COLOUR_TOLERANCE));
}

TEST(ColourMapper, ForegroundIsBlackOnLightAndWhiteOnDarkBackgrounds)
{
    struct Case
    {
        char const* what;
        Vector3<double> background;
        Vector3<double> expected;
    };
    Case const cases[] = {
        {"yellow, luminance 0.886", YELLOW, BLACK},
        {"blue, luminance 0.114", BLUE, WHITE},
        {"grey 0.55 sits on the threshold", Vector3<double>(0.55, 0.55, 0.55), BLACK},
        {"grey 0.54 is below it", Vector3<double>(0.54, 0.54, 0.54), WHITE},
    };
    for (Case const& c : cases)
        EXPECT_TRUE(vectorNear(ColourMapper::getForeground(c.background), c.expected, 0.0)) << c.what;
}

TEST(ColourMapper, RandomColoursHaveSaturationAndValueNineTenths)
{
    // HSV (h, 0.9, 0.9) in single precision: the largest component is 0.9, the smallest 0.9 * 0.1.
    constexpr double FLOAT_TOLERANCE = 1e-6;
    for (int draw = 0; draw < 20; ++draw) {
        Vector3<double> const colour = ColourMapper::getRandomColour();
        double const largest = std::max({colour[0], colour[1], colour[2]});
        double const smallest = std::min({colour[0], colour[1], colour[2]});
        EXPECT_NEAR(largest, 0.9, FLOAT_TOLERANCE) << colour;
        EXPECT_NEAR(smallest, 0.09, FLOAT_TOLERANCE) << colour;
    }
}

TEST(ColourMapper, WidgetColoursGoToItsForegroundAndBackgroundRoles)
{
    QWidget widget;
    ColourMapper::updateWidgetColour(&widget, Vector3<double>(1.0, 0.999, 0.0), Vector3<double>(0.0, 0.0, 0.5), true);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(widget.palette().color(group, widget.backgroundRole()), QColor(255, 254, 0)) << group;
        EXPECT_EQ(widget.palette().color(group, widget.foregroundRole()), QColor(0, 0, 127)) << group;
    }
    EXPECT_TRUE(widget.autoFillBackground());

    ColourMapper::updateWidgetColour(nullptr, WHITE, BLACK, true); // nothing to colour, no crash
}
