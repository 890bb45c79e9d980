#include <orvista/ColourMapPreset.h>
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
        {"plus infinity has the infinity colour", INF, ColourMapper::DEFAULT_INFINITY_COLOUR},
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

// Under the log scale bar positions are linear in log10 of the value: over 1 ... 1000 the value 10
// lies a third of the way up and 100 two thirds; the default rainbow's colours follow.
TEST(ColourMapper, LogScaleMapsValuesInLogSpace)
{
    struct Case
    {
        char const* what;
        double value;
        double position;
        Vector3<double> expected;
    };
    Case const cases[] = {
        {"min", 1.0, 0.0, BLUE},
        {"one decade up", 10.0, 1.0 / 3.0, Vector3<double>(0, 1, 2.0 / 3.0)},
        {"sqrt(10): a sixth", std::sqrt(10.0), 1.0 / 6.0, Vector3<double>(0, 2.0 / 3.0, 1)},
        {"two decades up", 100.0, 2.0 / 3.0, Vector3<double>(2.0 / 3.0, 1, 0)},
        {"max", 1000.0, 1.0, RED},
    };
    ColourMapper mapper(1.0, 1000.0);
    mapper.setLogScale(true);
    ASSERT_TRUE(mapper.isLogScale());
    for (Case const& c : cases) {
        EXPECT_NEAR(mapper.minMaxToZeroOne(c.value), c.position, 1e-14) << c.what;
        EXPECT_NEAR(mapper.zeroOneToMinMax(c.position), c.value, 1e-12 * c.value) << c.what;
        EXPECT_TRUE(vectorNear(colourOf(mapper, c.value), c.expected, 1e-12)) << c.what;
    }
}

// Only NaN takes the NaN colour and only +infinity the infinity colour, on either scale; values <= 0
// on a log scale lie below its min and take the first colour, as every value below min does.
TEST(ColourMapper, NoValueAndInfinityHaveColoursOfTheirOwn)
{
    Vector3<double> const GREY(0.5, 0.5, 0.5);
    Vector3<double> const ORANGE(1.0, 0.5, 0.0);
    ColourMapper mapper(1.0, 1000.0);
    mapper.setNanColour(GREY);
    mapper.setInfinityColour(ORANGE);
    for (bool log : {true, false}) {
        mapper.setLogScale(log);
        EXPECT_TRUE(vectorNear(colourOf(mapper, std::nan("")), GREY, 0.0)) << log;
        EXPECT_TRUE(vectorNear(colourOf(mapper, INF), ORANGE, 0.0)) << log;
        for (double v : {0.5, 0.0, -1.0, -INF})
            EXPECT_TRUE(vectorNear(colourOf(mapper, v), BLUE, 0.0)) << v << " log " << log;
    }
}

// A range that is not positive cannot use the log scale: the request is kept, the scale is linear
// until the range is positive again.
TEST(ColourMapper, LogScaleWaitsForAPositiveRange)
{
    ColourMapper mapper(0.0, 200.0);
    mapper.setLogScale(true);
    EXPECT_TRUE(mapper.isLogScaleRequested());
    EXPECT_FALSE(mapper.canUseLogScale());
    EXPECT_FALSE(mapper.isLogScale());
    EXPECT_DOUBLE_EQ(mapper.minMaxToZeroOne(50.0), 0.25);
    mapper.setMapping(0.5, 200.0);
    EXPECT_TRUE(mapper.isLogScale());
}

// Interior stops given in data units land at their log-scale bar positions.
TEST(ColourMapper, StopsInDataUnitsUnderTheLogScale)
{
    ColourMapper mapper(1.0, 10000.0);
    mapper.setLogScale(true);
    mapper.setMapping(1.0, {10.0, 100.0, 1000.0}, 10000.0);
    EXPECT_TRUE(vectorNear(colourOf(mapper, 10.0), CYAN, 1e-12));
    EXPECT_TRUE(vectorNear(colourOf(mapper, 100.0), GREEN, 1e-12));
    EXPECT_TRUE(vectorNear(colourOf(mapper, 1000.0), YELLOW, 1e-12));
}

// A colour table keeps the number of stops, spreads them evenly and gives them the table's colours;
// between the stops the table is read, also after a stop was moved.
TEST(ColourMapper, ColourTableBetweenTheStops)
{
    Vector3<double> const GREY(0.5, 0.5, 0.5);
    // Black, red, yellow, white: three table intervals under four stop intervals.
    std::vector<Vector3<double>> const table = {BLACK, RED, YELLOW, WHITE};
    ColourMapper mapper;
    mapper.setColourTable(table);
    EXPECT_EQ(mapper.getNumSteps(), 5.0);
    struct Case
    {
        char const* what;
        double value;
        Vector3<double> expected;
    };
    Case const evenly[] = {
        {"first entry", 0.0, BLACK},
        {"second stop: a quarter of the table, 3/4 of the way to red", 0.25, Vector3<double>(0.75, 0, 0)},
        {"a third: the second entry", 1.0 / 3.0, RED},
        {"middle: half-way from red to yellow", 0.5, Vector3<double>(1, 0.5, 0)},
        {"last entry", 1.0, WHITE},
    };
    for (Case const& c : evenly)
        EXPECT_TRUE(vectorNear(colourOf(mapper, c.value), c.expected, 1e-12)) << c.what;

    // The middle stop moved to 0.25 + 0.125: the table's middle (orange) is now there, and half-way
    // between the second stop and it lies the table at 3/8.
    mapper.setMapping(0.0, {0.25, 0.375, 0.75}, 1.0);
    EXPECT_TRUE(vectorNear(colourOf(mapper, 0.375), Vector3<double>(1, 0.5, 0), 1e-12));
    EXPECT_TRUE(vectorNear(colourOf(mapper, 0.3125), Vector3<double>(1, 0.125, 0), 1e-12));

    // A table of one colour is ignored; plain colours drop the table.
    mapper.setColourTable({GREY});
    EXPECT_TRUE(vectorNear(colourOf(mapper, 1.0), WHITE, 0.0));
    mapper.setColours(ColourMapper::getDefaultColours());
    EXPECT_TRUE(mapper.getColourTable().empty());
    EXPECT_TRUE(vectorNear(colourOf(mapper, 1.0), RED, 0.0));
}

// The rainbow preset reproduces the default map, style sheet included.
TEST(ColourMapper, RainbowPresetIsTheDefaultMap)
{
    ColourMapper mapper;
    mapper.setColourTable(ColourMapPreset::standard().colours);
    EXPECT_EQ(mapper.getStyleSheet(), DEFAULT_SHEET);
    for (double v : {0.1, 0.3, 0.6, 0.95})
        EXPECT_TRUE(vectorNear(colourOf(mapper, v), colourOf(ColourMapper(), v), 1e-12)) << v;
}
