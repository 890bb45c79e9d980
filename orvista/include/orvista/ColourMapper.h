#pragma once

#include <orvista/OrvistaExport.h>

#include <mathora/Vector3.h>

#include <QString>

#include <vector>

class QWidget;

// Maps a scalar value to an RGB colour by piecewise-linear interpolation between colour stops spread
// over the value range [min, max]. Stop positions are normalised to [0, 1].
class ORVISTA_EXPORT ColourMapper
{
public:
    static const double DEFAULT_MIN;
    static const double DEFAULT_MAX;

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
    // Copies the colours; the stops are spread evenly unless their number is unchanged.
    void setColours(std::vector<mathora::Vector3<double>> colourList);

    double getMin() const;
    double getMax() const;
    // (v - min) / range; infinite or NaN when the limits are equal.
    double minMaxToZeroOne(double v) const;
    // t * range + min.
    double zeroOneToMinMax(double t) const;
    // The number of colour stops.
    double getNumSteps() const;

    // Writes the colour of v: blue when min equals max, white for NaN and +infinity, otherwise the
    // interpolated colour of v clamped into [min, max].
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
    static void updateWidgetColour(QWidget* widget, mathora::Vector3<double> background,
                                   mathora::Vector3<double> foreground, bool autoFillBackground);

private:
    double min;
    double max;
    double range;
    std::vector<double> steps;
    std::vector<mathora::Vector3<double>> colours;
};
