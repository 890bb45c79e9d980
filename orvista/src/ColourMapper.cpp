/*
 * Maps scalar values onto colours. A value is clamped to [min, max], taken to [0, 1] linearly or,
 * when log scale is on and min is positive, logarithmically, then located between ascending stops
 * in steps and blended from the colours at those stops or, when a colour table is set, from the
 * table. Colour and stop counts are kept equal: setColours respreads the stops evenly when the
 * counts differ, and setColourTable resamples the colours from the table at the stops. NaN and
 * +infinity get their own colours, and getStyleSheet renders the same map as a Qt gradient.
 */
#include <orvista/ColourMapper.h>

#include <Inventor/SbColor.h>

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

using mathora::Vector3;

double const ColourMapper::DEFAULT_MIN = 0.0;
double const ColourMapper::DEFAULT_MAX = 1.0;
// Magenta.
Vector3<double> const ColourMapper::DEFAULT_INFINITY_COLOUR(1.0, 0.0, 1.0);

namespace {

// Components in [0, 1] scaled to 0..255 and truncated, not rounded.
QColor toQColor(Vector3<double> const& colour)
{
    // Truncation maps 0.999 to 254; only 1.0 reaches 255.
    Vector3<double> const scaled = colour * 255.0;
    return QColor(static_cast<int>(scaled[0]), static_cast<int>(scaled[1]), static_cast<int>(scaled[2]), 255);
}

// Hash and six lower-case hexadecimal digits.
QString colourName(Vector3<double> const& colour)
{
    return toQColor(colour).name();
}

} // namespace

ColourMapper::ColourMapper() : min(DEFAULT_MIN), max(DEFAULT_MAX), range(DEFAULT_MAX - DEFAULT_MIN)
{
    setColours(getDefaultColours());
}

ColourMapper::ColourMapper(double const& a, double const& b)
{
    setMapping(a, b);
    setColours(getDefaultColours());
}

ColourMapper::ColourMapper(double const& a, double const& b, std::vector<Vector3<double>> colourList)
{
    setMapping(a, b);
    setColours(std::move(colourList));
}

void ColourMapper::setMapping(double const& a, double const& b)
{
    // The bounds are ordered either way round; equal bounds give range 0, which getColour answers
    // with a fixed blue.
    if (b > a) {
        min = a;
        max = b;
    } else {
        min = b;
        max = a;
    }
    range = max - min;
}

void ColourMapper::setMapping(double const& a, std::vector<double> const& values, double const& b)
{
    setMapping(a, b);
    // Interior stops only: the end stops stay at 0 and 1.
    std::size_t const interiorStops = steps.size() < 2 ? 0 : steps.size() - 2;
    std::size_t const moved = std::min(values.size(), interiorStops);
    for (std::size_t i = 0; i < moved; ++i)
        steps[i + 1] = minMaxToZeroOne(values[i]);
}

void ColourMapper::setColours(std::vector<Vector3<double>> colourList)
{
    colours = std::move(colourList);
    table.clear();
    // The stops are respread only when the counts differ, so moved stops survive a new colour list
    // of the same size.
    if (steps.size() != colours.size())
        spreadStops(colours.size());
}

void ColourMapper::spreadStops(std::size_t n)
{
    steps.assign(n, 0.0);
    // A single stop has no spread; it sits at 0.
    for (std::size_t i = 1; i < n; ++i)
        steps[i] = static_cast<double>(i) / static_cast<double>(n - 1);
}

void ColourMapper::setColourTable(std::vector<Vector3<double>> colourTable)
{
    // tableColour blends two neighbouring entries, so a table needs at least two.
    if (colourTable.size() < 2)
        return;
    table = std::move(colourTable);
    // The current stop count is kept when it is at least 2, but the stops are spread evenly again,
    // losing any moved positions.
    std::size_t const n = steps.size() >= 2 ? steps.size() : table.size();
    spreadStops(n);
    colours.resize(n);
    // The stop colours are sampled from the table at the stops.
    for (std::size_t i = 0; i < n; ++i)
        colours[i] = tableColour(steps[i]);
}

std::vector<Vector3<double>> const& ColourMapper::getColourTable() const
{
    return table;
}

void ColourMapper::setLogScale(bool on)
{
    logScale = on;
}

bool ColourMapper::isLogScaleRequested() const
{
    return logScale;
}

bool ColourMapper::isLogScale() const
{
    return logScale && canUseLogScale();
}

bool ColourMapper::canUseLogScale() const
{
    return min > 0.0 && std::isfinite(min) && std::isfinite(max);
}

void ColourMapper::setNanColour(Vector3<double> const& colour)
{
    nanColour = colour;
}

Vector3<double> ColourMapper::getNanColour() const
{
    return nanColour;
}

void ColourMapper::setInfinityColour(Vector3<double> const& colour)
{
    infinityColour = colour;
}

Vector3<double> ColourMapper::getInfinityColour() const
{
    return infinityColour;
}

double ColourMapper::getMin() const
{
    return min;
}

double ColourMapper::getMax() const
{
    return max;
}

double ColourMapper::minMaxToZeroOne(double v) const
{
    if (!isLogScale())
        return (v - min) / range;
    // With min 1, max 100 and v 10 this is log 10 / log 100 = 0.5; v <= 0 gives NaN.
    return v > 0.0 ? std::log(v / min) / std::log(max / min) : NAN;
}

double ColourMapper::zeroOneToMinMax(double t) const
{
    if (!isLogScale())
        return t * range + min;
    // The inverse of minMaxToZeroOne in both scales.
    return min * std::pow(max / min, t);
}

double ColourMapper::getNumSteps() const
{
    return static_cast<double>(steps.size());
}

void ColourMapper::getColour(double v, Vector3<double>& colour) const
{
    // Checked first, since range 0 would divide by zero in minMaxToZeroOne.
    if (min == max) {
        colour = Vector3<double>(0.0, 0.0, 1.0);
        return;
    }
    if (std::isnan(v)) {
        colour = nanColour;
        return;
    }
    // Only +infinity has its own colour; -infinity clamps to min below.
    if (v == std::numeric_limits<double>::infinity()) {
        colour = infinityColour;
        return;
    }
    colour = Vector3<double>(0.0, 0.0, 0.0);
    // Under the log scale, values <= 0 lie below any positive min.
    double const clamped = min >= v ? min : (v > max ? max : v);
    double const t = minMaxToZeroOne(clamped);

    // Finds the first stop at or above t. With stops 0, 0.25, 0.5, 0.75, 1 and t = 0.6, i is 3 and
    // s is 0.4. A NaN t passes every stop and leaves black.
    std::size_t i = 1;
    while (i < steps.size() && !(steps[i] >= t))
        ++i;
    if (i >= steps.size())
        return;
    // Two stops moved onto the same position leave no interval to interpolate in: take the upper one.
    double const width = steps[i] - steps[i - 1];
    double const s = width > 0.0 ? (t - steps[i - 1]) / width : 1.0;
    if (table.empty())
        colour = colours[i - 1] * (1.0 - s) + colours[i] * s;
    else
        colour = tableColour((static_cast<double>(i - 1) + s) / static_cast<double>(steps.size() - 1));
}

Vector3<double> ColourMapper::tableColour(double u) const
{
    // The index j is capped at size - 2, so u = 1 yields the last entry with f = 1. For a table of
    // 3 this gives x = 2, j = 1, table[2].
    double const x = std::clamp(u, 0.0, 1.0) * static_cast<double>(table.size() - 1);
    std::size_t const j = std::min(static_cast<std::size_t>(x), table.size() - 2);
    double const f = x - static_cast<double>(j);
    return table[j] * (1.0 - f) + table[j + 1] * f;
}

double ColourMapper::barPositionOfStopPlace(double u) const
{
    // Maps an even stop place to its stop position by the same interpolation as tableColour. Only
    // a table reaches this, and setColourTable always leaves at least two stops.
    double const x = std::clamp(u, 0.0, 1.0) * static_cast<double>(steps.size() - 1);
    std::size_t const j = std::min(static_cast<std::size_t>(x), steps.size() - 2);
    double const f = x - static_cast<double>(j);
    return steps[j] * (1.0 - f) + steps[j + 1] * f;
}

QString ColourMapper::getStyleSheet() const
{
    std::size_t const n = colours.size();
    if (n == 0)
        return QString();
    QString sheet = "background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0,stop:0 " + colourName(colours[0]) + ", ";
    // Without a table, the interior colours sit at their stop positions.
    if (table.empty() || n < 2) {
        for (std::size_t i = 1; i + 1 < n; ++i)
            sheet += "stop:" + QString::number(steps[i], 'g', 6) + " " + colourName(colours[i]) + ", ";
    } else {
        // Every table entry at its bar position, so that the bar shows the table between the stops.
        std::size_t const m = table.size();
        // Interior table entries only; the ends come from colours[0] and colours[n - 1], which
        // equal the table's ends because the stops run from 0 to 1.
        for (std::size_t j = 1; j + 1 < m; ++j) {
            double const u = static_cast<double>(j) / static_cast<double>(m - 1);
            sheet += "stop:" + QString::number(barPositionOfStopPlace(u), 'g', 6) + " " + colourName(table[j]) + ", ";
        }
    }
    sheet += "stop:1 " + colourName(colours[n - 1]) + ");";
    return sheet;
}

std::vector<Vector3<double>>& ColourMapper::getDefaultColours()
{
    // Filled on the first call; the returned reference is mutable, so changes through it reach
    // later callers.
    static std::vector<Vector3<double>> defaults;
    if (defaults.empty()) {
        defaults.push_back(Vector3<double>(0.0, 0.0, 1.0));
        defaults.push_back(Vector3<double>(0.0, 1.0, 1.0));
        defaults.push_back(Vector3<double>(0.0, 1.0, 0.0));
        defaults.push_back(Vector3<double>(1.0, 1.0, 0.0));
        defaults.push_back(Vector3<double>(1.0, 0.0, 0.0));
    }
    return defaults;
}

Vector3<double> ColourMapper::getRandomColour()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    int const r = qrand();
    QT_WARNING_POP
    // Stepping the hue by the golden ratio keeps successive colours apart.
    double hue = static_cast<double>(r % 2147483647) / 2147483647.0 + 0.6180339887498948;
    // Wraps the hue back into [0, 1].
    if (hue > 1.0)
        hue -= 1.0;
    SbColor colour;
    colour.setHSVValue(static_cast<float>(hue), 0.9f, 0.9f);
    return Vector3<double>(colour[0], colour[1], colour[2]);
}

Vector3<double> ColourMapper::getForeground(Vector3<double> background)
{
    // Rec. 601 luma weights; below 0.55 the background counts as dark and gets white text.
    double const luminance = 0.299 * background[0] + 0.587 * background[1] + 0.114 * background[2];
    return luminance < 0.55 ? Vector3<double>(1.0, 1.0, 1.0) : Vector3<double>(0.0, 0.0, 0.0);
}

void ColourMapper::updateWidgetColour(QWidget* widget, Vector3<double> const& background,
                                      Vector3<double> const& foreground, bool autoFillBackground)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    // Set for every colour group, so the colours also hold when the widget is inactive or
    // disabled.
    palette.setBrush(QPalette::All, widget->foregroundRole(), QBrush(toQColor(foreground)));
    palette.setBrush(QPalette::All, widget->backgroundRole(), QBrush(toQColor(background)));
    widget->setPalette(palette);
    widget->setAutoFillBackground(autoFillBackground);
}
