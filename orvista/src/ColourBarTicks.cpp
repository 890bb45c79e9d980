#include <orvista/ColourBarTicks.h>

#include <algorithm>
#include <cmath>

namespace {

// More ticks than this are never useful on a bar and bound the loops below.
int const MAX_TICKS = 50;

std::vector<double> linearTicks(double min, double max, int target)
{
    double const raw = (max - min) / target;
    double const magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10.0 * magnitude;
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * magnitude >= raw) {
            step = factor * magnitude;
            break;
        }
    }
    double const first = std::ceil(min / step);
    // Ranges near the limits of double have no printable steps.
    if (!std::isfinite(step) || !(step > 0.0) || !std::isfinite(first))
        return {};
    std::vector<double> ticks;
    for (int k = 0; k <= MAX_TICKS; ++k) {
        double const value = (first + k) * step;
        if (value > max)
            break;
        // A zero computed as -0 or 1e-17 prints badly.
        ticks.push_back(std::abs(value) < step * 1e-9 ? 0.0 : value);
    }
    return ticks;
}

std::vector<double> logTicks(double min, double max, int target)
{
    int const lowDecade = static_cast<int>(std::floor(std::log10(min)));
    int const highDecade = static_cast<int>(std::ceil(std::log10(max)));
    int const decades = highDecade - lowDecade;
    bool const withMultiples = std::log10(max / min) < 2.0;
    // Every k-th power, k the smallest that keeps the count near the target.
    int every = 1;
    while (decades / every + 1 > target + 2)
        ++every;
    std::vector<double> ticks;
    for (int decade = lowDecade; decade <= highDecade && static_cast<int>(ticks.size()) < MAX_TICKS; ++decade) {
        if (decade % every != 0)
            continue;
        double const power = std::pow(10.0, decade);
        for (double factor : {1.0, 2.0, 5.0}) {
            if (factor > 1.0 && !withMultiples)
                break;
            double const value = factor * power;
            if (value >= min * (1.0 - 1e-12) && value <= max * (1.0 + 1e-12))
                ticks.push_back(value);
        }
    }
    return ticks;
}

} // namespace

std::vector<double> ColourBarTicks::of(double min, double max, bool logScale, int target)
{
    if (!std::isfinite(min) || !std::isfinite(max) || !(max > min) || target < 1)
        return {};
    if (logScale)
        return min > 0.0 ? logTicks(min, max, std::min(target, MAX_TICKS)) : std::vector<double>();
    return linearTicks(min, max, std::min(target, MAX_TICKS));
}
