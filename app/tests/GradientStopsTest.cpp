// The rules of the gradient editor's interior colour stops: sliders on the bar and values in data
// units, kept in range and order through every kind of change, on a linear and a log scale.
#include "GradientStops.h"

#include <orvista/ColourMapper.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using Change = GradientStops::Change;
using Typed = std::vector<std::optional<double>>;
using Positions = std::vector<int>;
using Values = std::vector<double>;

double const INF = std::numeric_limits<double>::infinity();
double const NaN = std::numeric_limits<double>::quiet_NaN();
int const M = 1000;

// The value at slider position p, by the closed forms of the two scales (an oracle independent of
// the mapper's arithmetic, so equal to it within rounding: 1e-12 relative).
double valueAt(int p, double lo, double hi, bool log)
{
    double const t = static_cast<double>(p) / M;
    return log ? lo * std::exp(t * std::log(hi / lo)) : lo + t * (hi - lo);
}

void expectValues(Values const& actual, Values const& expected, std::string const& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (std::isnan(expected[k])) {
            EXPECT_TRUE(std::isnan(actual[k])) << what << ", stop " << k;
        } else if (std::isinf(expected[k])) {
            EXPECT_EQ(actual[k], expected[k]) << what << ", stop " << k;
        } else {
            EXPECT_NEAR(actual[k], expected[k], 1e-12 * std::max(1.0, std::abs(expected[k]))) << what << ", stop " << k;
        }
    }
}

// Every slider off the bar's ends with room for the others: k + 1 ... sliderMax - n + k.
void expectOnTheBar(Positions const& positions, int sliderMax, std::string const& what)
{
    int const n = static_cast<int>(positions.size());
    for (int k = 0; k < n; ++k) {
        EXPECT_GE(positions[k], k + 1) << what << ", stop " << k;
        EXPECT_LE(positions[k], sliderMax - n + k) << what << ", stop " << k;
    }
}

ColourMapper mapperOver(double lo, double hi, bool log)
{
    ColourMapper mapper(lo, hi);
    mapper.setLogScale(log);
    return mapper;
}

struct Case
{
    char const* checks;
    bool log;
    double mapperLo, mapperHi; // the range the mapper had
    double lo, hi;             // the range asked for
    Positions positions;       // the sliders as they stood
    Typed typed;               // the edits' values, none for a refused text
    Change change;
    Positions expectedPositions;
    Values expectedValues; // empty: the values at the expected positions
};

Change slider(int k)
{
    return {Change::SLIDER, k};
}

Change value(int k)
{
    return {Change::VALUE, k};
}

Change const OTHER{};

} // namespace

TEST(GradientStopsTest, EveryChangeKeepsTheStopsInRangeAndOrder)
{
    Case const cases[] = {
        // Sliders: the values follow them.
        {"a moved slider pushes the sliders it passes",
         false,
         0,
         200,
         0,
         200,
         {250, 200, 750},
         {50, 100, 150},
         slider(1),
         {199, 200, 750},
         {39.8, 40, 150}},
        {"a slider at the end stops short of it, the others a unit apart",
         false,
         0,
         200,
         0,
         200,
         {999, 500, 750},
         {50, 100, 150},
         slider(0),
         {997, 998, 999},
         {}},
        {"a slider at 0 stops at 1 and pushes the others down",
         false,
         0,
         200,
         0,
         200,
         {250, 500, 0},
         {50, 100, 150},
         slider(2),
         {1, 2, 3},
         {}},
        // Values: the sliders follow them.
        {"a value above the range stops a gap below max",
         false,
         0,
         200,
         0,
         200,
         {250, 500, 750},
         {50, 100, 500},
         value(2),
         {250, 500, 999},
         {50, 100, 199.999}},
        {"a value below the first lowers the first",
         false,
         0,
         200,
         0,
         200,
         {250, 500, 750},
         {50, 20, 150},
         value(1),
         {99, 100, 750},
         {19.999, 20, 150}},
        {"a value below the range stops a gap above min, its slider at 1",
         false,
         0,
         200,
         0,
         200,
         {250, 500, 750},
         {-5, 100, 150},
         value(0),
         {1, 500, 750},
         {0.001, 100, 150}},
        {"values a gap apart may share a slider position",
         false,
         0,
         200,
         0,
         200,
         {250, 500, 750},
         {50, 170, 150},
         value(1),
         {250, 850, 850},
         {50, 170, 170.001}},
        {"a refused text keeps its stop at its slider, and its edit changes nothing",
         false,
         0,
         200,
         0,
         200,
         {250, 500, 750},
         {std::nullopt, 100, 150},
         value(0),
         {250, 500, 750},
         {50, 100, 150}},
        {"a refused text elsewhere takes its slider's value while another is edited",
         false,
         0,
         200,
         0,
         200,
         {250, 500, 750},
         {std::nullopt, 100, 500},
         value(2),
         {250, 500, 999},
         {50, 100, 199.999}},
        // The range.
        {"a new range keeps the stops' places; the values follow",
         false,
         0,
         200,
         0,
         400,
         {250, 500, 750},
         {50, 100, 150},
         OTHER,
         {250, 500, 750},
         {100, 200, 300}},
        {"a new range goes before an edit",
         false,
         0,
         200,
         0,
         400,
         {250, 500, 750},
         {50, 20, 150},
         value(1),
         {250, 500, 750},
         {100, 200, 300}},
        {"any other change keeps the values as typed and puts the sliders on the bar",
         false,
         0,
         200,
         0,
         200,
         {0, 500, 1000},
         {7, 100, 190},
         OTHER,
         {1, 500, 999},
         {7, 100, 190}},
        {"a stop that does not exist is no change",
         false,
         0,
         200,
         0,
         200,
         {250, 500, 750},
         {7, 100, 190},
         value(3),
         {250, 500, 750},
         {7, 100, 190}},
        // Log scale.
        {"log: the sliders' places take log-spaced values",
         true,
         1,
         1000,
         1,
         1000,
         {250, 500, 750},
         {1, 1, 1},
         slider(0),
         {250, 500, 750},
         {}},
        {"log: a typed value moves its slider to its place in log space",
         true,
         1,
         1000,
         1,
         1000,
         {250, 500, 750},
         {10, 100, 500},
         value(0),
         {333, 666, 899},
         {10, 100, 500}},
        {"log: a value at or below 0 stops a gap above min",
         true,
         1,
         1000,
         1,
         1000,
         {250, 500, 750},
         {-3, 100, 500},
         value(0),
         {1, 666, 899},
         {1.001, 100, 500}},
        {"log: a new range keeps the places",
         true,
         1,
         1000,
         1,
         10,
         {250, 500, 750},
         {1, 1, 1},
         OTHER,
         {250, 500, 750},
         {}},
        // Degenerate ranges and values that are not finite.
        {"a range of zero width puts the sliders at the bar's start",
         false,
         5,
         5,
         5,
         5,
         {250, 500, 750},
         {5, 5, 5},
         value(0),
         {1, 2, 3},
         {4.997, 4.998, 4.999}},
        {"a new range of zero width gives every stop its value",
         false,
         0,
         200,
         5,
         5,
         {250, 500, 750},
         {50, 100, 150},
         OTHER,
         {250, 500, 750},
         {5, 5, 5}},
        {"+inf typed stops a gap below max",
         false,
         0,
         200,
         0,
         200,
         {250, 500, 750},
         {50, 100, INF},
         value(2),
         {250, 500, 999},
         {50, 100, 199.999}},
        {"NaN typed takes the lowest place left to it",
         false,
         0,
         200,
         0,
         200,
         {250, 500, 750},
         {50, NaN, 150},
         value(1),
         {1, 2, 750},
         {0.001, 0.002, 150}},
        {"an infinite range keeps the places, the values infinite",
         false,
         0,
         200,
         0,
         INF,
         {250, 500, 750},
         {50, 100, 150},
         OTHER,
         {250, 500, 750},
         {INF, INF, INF}},
        {"a NaN end counts as a new range; the sliders stay on the bar",
         false,
         0,
         200,
         NaN,
         200,
         {250, 500, 750},
         {50, 100, 150},
         OTHER,
         {250, 500, 750},
         {NaN, NaN, NaN}},
        // Few and many stops.
        {"one stop stays off both ends", false, 0, 200, 0, 200, {1000}, {200}, slider(0), {999}, {199.8}},
        {"no stops: the mapper takes the range", false, 0, 200, 0, 400, {}, {}, OTHER, {}, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.checks);
        ColourMapper mapper = mapperOver(c.mapperLo, c.mapperHi, c.log);
        GradientStops::Stops const stops = GradientStops::apply(mapper, c.lo, c.hi, c.positions, c.typed, c.change, M);
        EXPECT_EQ(stops.positions, c.expectedPositions);
        expectOnTheBar(stops.positions, M, c.checks);
        Values expected = c.expectedValues;
        if (expected.empty())
            for (int p : c.expectedPositions)
                expected.push_back(valueAt(p, c.lo, c.hi, c.log));
        expectValues(stops.values, expected, c.checks);
        if (!std::isnan(c.lo) && !std::isnan(c.hi)) {
            EXPECT_EQ(mapper.getMin(), c.lo);
            EXPECT_EQ(mapper.getMax(), c.hi);
        }
    }
}

// The mapper takes the returned values as its interior stops: each value gets its stop's colour.
TEST(GradientStopsTest, TheMapperColoursEachStopsValueInItsStopsColour)
{
    for (bool const log : {false, true}) {
        ColourMapper mapper = mapperOver(1, 1000, log);
        GradientStops::Stops const stops = GradientStops::apply(mapper, 1, 1000, {100, 200, 900}, {5, 20, 700},
                                                                value(1), M);
        std::vector<mathora::Vector3<double>> const& colours = ColourMapper::getDefaultColours();
        for (std::size_t k = 0; k < stops.values.size(); ++k) {
            mathora::Vector3<double> colour;
            mapper.getColour(stops.values[k], colour);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(colour[c], colours[k + 1][c], 1e-12) << "log " << log << ", stop " << k;
        }
    }
}

// Many stops on a short bar: each slider has exactly one place left.
TEST(GradientStopsTest, AsManyStopsAsTheBarHasRoomForStandOneUnitApart)
{
    int const sliderMax = 10;
    ColourMapper mapper(0, 10);
    Positions const crowded(9, 5);
    Typed const typed(9, 5.0);
    for (Change const change : {slider(4), value(4), OTHER}) {
        GradientStops::Stops const stops = GradientStops::apply(mapper, 0, 10, crowded, typed, change, sliderMax);
        EXPECT_EQ(stops.positions, (Positions{1, 2, 3, 4, 5, 6, 7, 8, 9})) << change.kind;
    }
}

TEST(GradientStopsTest, EvenPositionsSpreadTheStopsInWholeUnits)
{
    struct Row
    {
        int n;
        int sliderMax;
        Positions expected;
    };
    Row const rows[] = {
        {3, 1000, {250, 500, 750}},
        {1, 1000, {500}},
        {4, 1000, {200, 400, 600, 800}},
        {6, 1000, {142, 284, 426, 568, 710, 852}},
        {3, 10, {2, 4, 6}},
        {0, 1000, {}},
        {-1, 1000, {}},
    };
    for (Row const& row : rows)
        EXPECT_EQ(GradientStops::evenPositions(row.n, row.sliderMax), row.expected) << row.n << " on " << row.sliderMax;
}

TEST(GradientStopsTest, SliderPositionsTruncateAndKeepPlacesOffTheBarNearIt)
{
    struct Row
    {
        double t;
        int expected;
        char const* checks;
    };
    Row const rows[] = {
        {0.25, 250, "a place on the bar"},
        {0.2509, 250, "truncated toward zero"},
        {1.0, 1000, "the end"},
        {0.0, 0, "the start"},
        {-0.0005, 0, "just below the start truncates to it"},
        {-0.5, -1, "below the bar"},
        {2.0, 1001, "above the bar"},
        {-INF, -1, "-inf"},
        {INF, 1001, "+inf"},
        {NaN, 0, "NaN"},
        {1e300, 1001, "far beyond the int range"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(GradientStops::sliderPosition(row.t, M), row.expected) << row.checks;
}

TEST(GradientStopsTest, PositionsAndValuesConvertThroughTheMappersScale)
{
    for (bool const log : {false, true}) {
        ColourMapper const mapper = mapperOver(2, 2000, log);
        Positions const positions = {1, 250, 500, 999};
        Values const values = GradientStops::valuesAt(mapper, positions, M);
        Values expected;
        for (int p : positions)
            expected.push_back(valueAt(p, 2, 2000, log));
        expectValues(values, expected, log ? "log" : "linear");
        // Back to positions: a value lies at its place or, rounded just below it, one unit before.
        Positions const back = GradientStops::positionsOf(mapper, values, M);
        for (std::size_t k = 0; k < positions.size(); ++k)
            EXPECT_TRUE(back[k] == positions[k] || back[k] == positions[k] - 1) << log << " " << back[k];
    }
}
