#pragma once

#include <orvista/OrvistaExport.h>

#include <vector>

// Round values to label a colour bar with.
class ORVISTA_EXPORT ColourBarTicks
{
public:
    // About `target` values inside [min, max], in increasing order: multiples of 1, 2 or 5 times a
    // power of ten on a linear scale; powers of ten on a log scale (with 2 and 5 times them when the
    // range spans less than two decades, every k-th power when it spans many). Nothing for limits that
    // are not finite or not increasing, or for a log scale over a range that is not positive.
    static std::vector<double> of(double min, double max, bool logScale, int target);
};
