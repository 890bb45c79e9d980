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

// The scales of the tables: a mapper's range and whether it maps in log space.
struct Scale
{
    bool log;
    double lo;
    double hi;
};
Scale const LINEAR{false, 0, 200};
Scale const LOG{true, 1, 1000};
Scale const ZERO_WIDTH{false, 5, 5};

Positions const EVEN = {250, 500, 750};
auto const REFUSED = std::nullopt;

Change slider(int k)
{
    return {Change::SLIDER, k};
}

Change value(int k)
{
    return {Change::VALUE, k};
}

Change const OTHER{};

// Applies the change on a mapper of the scale, asked to map lo ... hi; checks that every slider
// stays on the bar and that the mapper takes the range.
GradientStops::Stops applyOn(Scale const& scale, double lo, double hi, Positions const& positions, Typed const& typed,
                             Change change)
{
    ColourMapper mapper = mapperOver(scale.lo, scale.hi, scale.log);
    GradientStops::Stops const stops = GradientStops::apply(mapper, lo, hi, positions, typed, change, M);
    expectOnTheBar(stops.positions, M, "on the bar");
    if (!std::isnan(lo) && !std::isnan(hi)) {
        EXPECT_EQ(mapper.getMin(), lo);
        EXPECT_EQ(mapper.getMax(), hi);
    }
    return stops;
}

Values valuesAt(Positions const& positions, double lo, double hi, bool log)
{
    Values values;
    for (int p : positions)
        values.push_back(valueAt(p, lo, hi, log));
    return values;
}

} // namespace

TEST(GradientStopsTest, AMovedSliderPushesTheSlidersItPassesAndTheValuesFollow)
{
    struct Row
    {
        char const* checks;
        Scale scale;
        Positions sliders;
        int moved;
        Positions expected;
    };
    Row const rows[] = {
        {"the sliders it passes make way", LINEAR, {250, 200, 750}, 1, {199, 200, 750}},
        {"at the end it stops short of it, the others a unit apart", LINEAR, {999, 500, 750}, 0, {997, 998, 999}},
        {"at 0 it stops at 1 and pushes the others down", LINEAR, {250, 500, 0}, 2, {1, 2, 3}},
        {"log: the values are spaced in log space", LOG, EVEN, 0, EVEN},
        {"one stop stays off both ends", LINEAR, {1000}, 0, {999}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.checks);
        Typed const typed(row.sliders.size(), 1.0);
        GradientStops::Stops const stops = applyOn(row.scale, row.scale.lo, row.scale.hi, row.sliders, typed,
                                                   slider(row.moved));
        EXPECT_EQ(stops.positions, row.expected);
        expectValues(stops.values, valuesAt(row.expected, row.scale.lo, row.scale.hi, row.scale.log), row.checks);
    }
}

TEST(GradientStopsTest, ATypedValueStaysInRangeAndOrderAndMovesItsSlider)
{
    struct Row
    {
        char const* checks;
        Scale scale;
        Typed typed;
        int edited;
        Values values;
        Positions positions;
    };
    Row const rows[] = {
        {"above the range: a gap below max", LINEAR, {50, 100, 500}, 2, {50, 100, 199.999}, {250, 500, 999}},
        {"below the first: the first goes lower", LINEAR, {50, 20, 150}, 1, {19.999, 20, 150}, {99, 100, 750}},
        {"below the range: a gap above min", LINEAR, {-5, 100, 150}, 0, {0.001, 100, 150}, {1, 500, 750}},
        {"a gap apart: sliders may coincide", LINEAR, {50, 170, 150}, 1, {50, 170, 170.001}, {250, 850, 850}},
        {"refused: no change, nothing pushed", LINEAR, {REFUSED, 30, 150}, 0, {50, 30, 150}, EVEN},
        {"refused elsewhere: slider's value", LINEAR, {REFUSED, 100, 500}, 2, {50, 100, 199.999}, {250, 500, 999}},
        {"no such edit: values as typed", LINEAR, {7, 100, 190}, 3, {7, 100, 190}, EVEN},
        {"+inf: a gap below max", LINEAR, {50, 100, INF}, 2, {50, 100, 199.999}, {250, 500, 999}},
        {"NaN: the lowest place left to it", LINEAR, {50, NaN, 150}, 1, {0.001, 0.002, 150}, {1, 2, 750}},
        {"zero width: at the bar's start", ZERO_WIDTH, {5, 5, 5}, 0, {4.997, 4.998, 4.999}, {1, 2, 3}},
        {"log: the slider at the log place", LOG, {10, 100, 500}, 0, {10, 100, 500}, {333, 666, 899}},
        {"log: at or below 0, a gap above min", LOG, {-3, 100, 500}, 0, {1.001, 100, 500}, {1, 666, 899}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.checks);
        GradientStops::Stops const stops = applyOn(row.scale, row.scale.lo, row.scale.hi, EVEN, row.typed,
                                                   value(row.edited));
        EXPECT_EQ(stops.positions, row.positions);
        expectValues(stops.values, row.values, row.checks);
    }
}

// The stops keep their places on the bar: the values follow the sliders into the new range.
TEST(GradientStopsTest, ANewRangeKeepsTheStopsPlacesOnTheBar)
{
    struct Row
    {
        char const* checks;
        Scale scale;
        double lo, hi; // the new range
        Change change;
        Values values; // empty: the values at the places over the new range
    };
    Row const rows[] = {
        {"a wider range", LINEAR, 0, 400, OTHER, {100, 200, 300}},
        {"a new range goes before an edit", LINEAR, 0, 400, value(1), {100, 200, 300}},
        {"log: a narrower range", LOG, 1, 10, OTHER, {}},
        {"zero width: every stop takes its value", LINEAR, 5, 5, OTHER, {5, 5, 5}},
        {"infinite: infinite values", LINEAR, 0, INF, OTHER, {INF, INF, INF}},
        {"a NaN end counts as a new range", LINEAR, NaN, 200, OTHER, {NaN, NaN, NaN}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.checks);
        GradientStops::Stops const stops = applyOn(row.scale, row.lo, row.hi, EVEN, {50, 20, 150}, row.change);
        EXPECT_EQ(stops.positions, EVEN);
        Values const expected = row.values.empty() ? valuesAt(EVEN, row.lo, row.hi, row.scale.log) : row.values;
        expectValues(stops.values, expected, row.checks);
    }
}

// A change of field, scale or map: the sliders are put on the bar, the values stay as typed.
TEST(GradientStopsTest, AnyOtherChangeKeepsTheTypedValues)
{
    GradientStops::Stops const stops = applyOn(LINEAR, 0, 200, {0, 500, 1000}, {7, 100, 190}, OTHER);
    EXPECT_EQ(stops.positions, (Positions{1, 500, 999}));
    expectValues(stops.values, {7, 100, 190}, "other");
    GradientStops::Stops const none = applyOn(LINEAR, 0, 400, {}, {}, OTHER);
    EXPECT_TRUE(none.positions.empty() && none.values.empty()) << "no stops: only the range";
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
