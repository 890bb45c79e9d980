#include "GradientStops.h"

#include <orvista/ColourMapper.h>

#include <algorithm>
#include <cmath>

namespace {

// The stops on either side of the moved one make way: the one j places away ends at least j steps
// from it, so that the order holds around it.
template <class T>
void pushNeighbours(std::vector<T>& stops, int moved, T step)
{
    int const n = static_cast<int>(stops.size());
    for (int j = 1; j < n; ++j) {
        if (moved + j < n)
            stops[moved + j] = std::max(stops[moved + j], stops[moved] + j * step);
        if (moved - j >= 0)
            stops[moved - j] = std::min(stops[moved - j], stops[moved] - j * step);
    }
}

// Each value inside the range with room for the values beyond it: (k + 1) gaps above lo, (n - k)
// below hi.
void keepValuesInRange(std::vector<double>& values, double lo, double hi)
{
    int const n = static_cast<int>(values.size());
    double const gap = GradientStops::VALUE_GAP;
    for (int k = 0; k < n; ++k)
        values[k] = std::min(hi - (n - k) * gap, std::max(lo + (k + 1) * gap, values[k]));
}

// No slider at either end of the bar, and room for one unit between neighbours.
void keepPositionsOnTheBar(std::vector<int>& positions, int sliderMax)
{
    int const n = static_cast<int>(positions.size());
    for (int k = 0; k < n; ++k) {
        if (positions[k] < k + 1)
            positions[k] = k + 1;
        else if (positions[k] > k + sliderMax - n)
            positions[k] = k + sliderMax - n;
    }
}

bool isStopOf(GradientStops::Change const& change, int n)
{
    return change.stop >= 0 && change.stop < n;
}

} // namespace

std::vector<int> GradientStops::evenPositions(int n, int sliderMax)
{
    std::vector<int> positions(std::max(n, 0));
    for (int k = 0; k < n; ++k)
        positions[k] = sliderMax / (n + 1) * (k + 1);
    return positions;
}

int GradientStops::sliderPosition(double t, int sliderMax)
{
    if (std::isnan(t))
        return 0;
    // Clamped first: converting a double outside the int range is undefined.
    double const position = std::max(-1.0, std::min(static_cast<double>(sliderMax) + 1.0, t * sliderMax));
    return static_cast<int>(position);
}

std::vector<int> GradientStops::positionsOf(ColourMapper const& mapper, std::vector<double> const& values,
                                            int sliderMax)
{
    std::vector<int> positions(values.size());
    for (std::size_t k = 0; k < values.size(); ++k)
        positions[k] = sliderPosition(mapper.minMaxToZeroOne(values[k]), sliderMax);
    return positions;
}

std::vector<double> GradientStops::valuesAt(ColourMapper const& mapper, std::vector<int> const& positions,
                                            int sliderMax)
{
    std::vector<double> values(positions.size());
    for (std::size_t k = 0; k < positions.size(); ++k)
        values[k] = mapper.zeroOneToMinMax(static_cast<double>(positions[k]) / sliderMax);
    return values;
}

GradientStops::Stops GradientStops::apply(ColourMapper& mapper, double lo, double hi, std::vector<int> const& positions,
                                          std::vector<std::optional<double>> const& typed, Change change, int sliderMax)
{
    int const n = static_cast<int>(positions.size());
    Stops stops{positions, valuesAt(mapper, positions, sliderMax)};
    for (int k = 0; k < n && k < static_cast<int>(typed.size()); ++k)
        if (typed[k])
            stops.values[k] = *typed[k];
    bool const refusedEdit = change.kind == Change::VALUE && isStopOf(change, n)
                             && !(change.stop < static_cast<int>(typed.size()) && typed[change.stop]);
    if (!isStopOf(change, n) || refusedEdit)
        change = Change();

    // Written as negated equalities so that a NaN on either side counts as a change.
    bool const rangeChanged = !(mapper.getMin() == lo) || !(mapper.getMax() == hi);
    if (rangeChanged) {
        mapper.setMapping(lo, hi);
        // The stops keep their places on the bar: the values follow the sliders, as after a move.
        change = Change{Change::SLIDER, 0};
    } else if (change.kind == Change::VALUE) {
        keepValuesInRange(stops.values, lo, hi);
        pushNeighbours(stops.values, change.stop, VALUE_GAP);
        stops.positions = positionsOf(mapper, stops.values, sliderMax);
    }

    keepPositionsOnTheBar(stops.positions, sliderMax);

    if (change.kind == Change::SLIDER && n > 0) {
        pushNeighbours(stops.positions, change.stop, 1);
        stops.values = valuesAt(mapper, stops.positions, sliderMax);
    }

    mapper.setMapping(lo, stops.values, hi);
    return stops;
}
