#pragma once

#include <orvista/OrvistaExport.h>

#include <mathora/Vector3.h>

#include <QString>

#include <cstddef>
#include <vector>

class QWidget;

// Maps a scalar value to an RGB colour by piecewise-linear interpolation between colour stops spread
// over the value range [min, max]. Stop positions are normalised to [0, 1] ("bar positions"): linear
// in the value, or in its logarithm when the log scale is on and the range is positive. Between the
// stops the colour is either interpolated from the two stops' colours or, when a colour table is set,
// read from the table, whose entries are spread evenly from the first stop to the last.
class ORVISTA_EXPORT ColourMapper
{
public:
    static double const DEFAULT_MIN;
    static double const DEFAULT_MAX;

    // Range 0 to 1 with the five default colours evenly spread.
    ColourMapper();
    // Range from the two values (in either order) with the default colours.
    ColourMapper(double const& a, double const& b);
    // Range from the two values (in either order) with the given colours evenly spread.
    ColourMapper(double const& a, double const& b, std::vector<mathora::Vector3<double>> colourList);

    // min = the smaller, max = the larger of a and b; the stops keep their positions.
    void setMapping(double const& a, double const& b);
    // As above, then moves the interior stops 1, 2, ... to the given data values; the end stops stay,
    // surplus values are ignored, missing ones leave the old positions.
    void setMapping(double const& a, std::vector<double> const& values, double const& b);
    // Copies the colours and drops any colour table; the stops are spread evenly unless their number
    // is unchanged.
    void setColours(std::vector<mathora::Vector3<double>> colourList);
    // Colours the map from a table of at least two colours (fewer: ignored): the stops, keeping their
    // number, are spread evenly and take the table's colours at their places.
    void setColourTable(std::vector<mathora::Vector3<double>> table);
    std::vector<mathora::Vector3<double>> const& getColourTable() const;

    // Asks for the log scale; it is in effect only while min > 0 (isLogScale()).
    void setLogScale(bool on);
    bool isLogScaleRequested() const;
    bool isLogScale() const;
    // Whether the log scale can apply to the current range.
    bool canUseLogScale() const;

    // The colour of values without a value (NaN). White unless set.
    void setNanColour(mathora::Vector3<double> const& colour);
    mathora::Vector3<double> getNanColour() const;
    // The colour of +infinity, which is a value of its own (a helix stable at any length), not an
    // end of the map: DEFAULT_INFINITY_COLOUR unless set.
    void setInfinityColour(mathora::Vector3<double> const& colour);
    mathora::Vector3<double> getInfinityColour() const;
    // Magenta: far from every preset's colours, from grey and from white and black backgrounds.
    static mathora::Vector3<double> const DEFAULT_INFINITY_COLOUR;

    double getMin() const;
    double getMax() const;
    // The bar position of v: (v - min) / range, or its log-scale counterpart; infinite or NaN when
    // the limits are equal, NaN for v <= 0 under the log scale.
    double minMaxToZeroOne(double v) const;
    // The value at bar position t: t * range + min, or its log-scale counterpart.
    double zeroOneToMinMax(double t) const;
    // The number of colour stops.
    double getNumSteps() const;

    // Writes the colour of v: blue when min equals max, the NaN colour for NaN, the infinity colour
    // for +infinity, otherwise the interpolated colour of v clamped into [min, max] (values <= 0
    // under the log scale lie below min and take the first colour, as -infinity does).
    void getColour(double v, mathora::Vector3<double>& colour) const;
    // A horizontal qlineargradient background style sheet with one stop per colour.
    QString getStyleSheet() const;

    // Blue, cyan, green, yellow, red.
    static std::vector<mathora::Vector3<double>>& getDefaultColours();
    // A saturated colour whose hue steps by the golden ratio from a random start.
    static mathora::Vector3<double> getRandomColour();
    // Black or white, whichever reads better on the given background.
    static mathora::Vector3<double> getForeground(mathora::Vector3<double> background);
    // Sets solid foreground and background brushes (components in [0, 1]) on a widget's palette.
    static void updateWidgetColour(QWidget* widget, mathora::Vector3<double> const& background,
                                   mathora::Vector3<double> const& foreground, bool autoFillBackground);

private:
    double min;
    double max;
    double range;
    std::vector<double> steps;
    std::vector<mathora::Vector3<double>> colours;
    std::vector<mathora::Vector3<double>> table;
    bool logScale = false;
    mathora::Vector3<double> nanColour = mathora::Vector3<double>(1.0, 1.0, 1.0);
    mathora::Vector3<double> infinityColour = DEFAULT_INFINITY_COLOUR;

    // n stops at i / (n - 1).
    void spreadStops(std::size_t n);
    // The colour of the table at u in [0, 1].
    mathora::Vector3<double> tableColour(double u) const;
    // The bar position of the place u in [0, 1] from the first stop to the last (u = i / (n - 1) at
    // stop i), through the stops' positions; needs two stops.
    double barPositionOfStopPlace(double u) const;
};
