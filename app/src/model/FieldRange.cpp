/*
 * Scans one data field of a solution set for its smallest and largest finite values.
 */
#include "FieldRange.h"

#include <algorithm>
#include <cmath>

FieldRange FieldRange::of(SolutionSet const& set, SolutionSet::DataField field)
{
    FieldRange range;
    if (!SolutionSet::isDataFieldCorrect(field))
        return range;
    double const* values = set.getData(field);
    int const count = set.getNumPoints();
    for (int k = 0; k < count; ++k) {
        // Critical lengths are read through getCriticalLength, not the raw array; values NaN,
        // +inf, 3, -2 give anyValue true, min -2 and max 3.
        double const value = field == SolutionSet::CRITICAL_LENGTH ? set.getCriticalLength(k) : values[k];
        range.anyValue = range.anyValue || !std::isnan(value);
        if (!std::isfinite(value))
            continue;
        range.min = range.found ? std::min(range.min, value) : value;
        range.max = range.found ? std::max(range.max, value) : value;
        range.found = true;
    }
    return range;
}
