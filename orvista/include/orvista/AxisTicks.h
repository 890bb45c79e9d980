#pragma once

#include <orvista/OrvistaExport.h>

#include <string>
#include <vector>

// Tick values of a plot axis: round numbers 1, 2 or 5 times a power of ten apart, as many as fit
// about the wanted count into the axis's range, and their labels.
class ORVISTA_EXPORT AxisTicks
{
public:
    // Most ticks ever returned, whatever is asked.
    static constexpr int MAX_TICKS = 100;

    // The ticks inside lo ... hi (either order) for about wanted of them (at least 1): every
    // multiple of the step in the range, ascending; a value within a millionth of a step of zero is
    // exactly 0. A range of zero width gives its one value; a range that is not finite gives none.
    static std::vector<double> values(double lo, double hi, int wanted);
    // The distance between the ticks that values() returns for the same arguments; 0 when there is
    // none.
    static double step(double lo, double hi, int wanted);
    // The label of a tick: with as many decimals as the step needs ("0.2", "-1.5", "200"), and in
    // exponent form ("2e+06", "1.5e-05") for numbers so large or steps so small that fixed decimals
    // would be long.
    static std::string label(double value, double step);
};
