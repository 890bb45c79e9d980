#include <orvista/AxisTicks.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Fixed decimals are used for steps from this size on and for numbers below the limit.
double const SMALLEST_FIXED_STEP = 1e-4;
double const LARGEST_FIXED_VALUE = 1e6;
// Ticks within this fraction of a step of zero are zero (sums of steps miss it by rounding).
double const ZERO_FRACTION = 1e-6;
} // namespace

double AxisTicks::step(double lo, double hi, int wanted)
{
    double const width = std::fabs(hi - lo);
    if (!std::isfinite(width) || width == 0.0)
        return 0.0;
    // Never more than MAX_TICKS: the step is at least the width over one less.
    double const rough = width / std::clamp(wanted, 1, MAX_TICKS - 1);
    double const power = std::pow(10.0, std::floor(std::log10(rough)));
    double const multiples[] = {1.0, 2.0, 5.0, 10.0};
    for (double multiple : multiples)
        if (multiple * power >= rough * (1.0 - 1e-9))
            return multiple * power;
    return 10.0 * power;
}

std::vector<double> AxisTicks::values(double lo, double hi, int wanted)
{
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return {};
    if (lo > hi)
        std::swap(lo, hi);
    double const spacing = step(lo, hi, wanted);
    if (spacing == 0.0)
        return lo == hi ? std::vector<double>{lo} : std::vector<double>{};
    std::vector<double> ticks;
    double const first = std::ceil(lo / spacing - 1e-9);
    double const last = std::floor(hi / spacing + 1e-9);
    // Counted in integers: beyond 2^53 adding 1.0 to a double no longer moves it.
    long long const count = last >= first ? static_cast<long long>(last - first) : -1;
    for (long long n = 0; n <= count; ++n) {
        double const value = (first + static_cast<double>(n)) * spacing;
        ticks.push_back(std::fabs(value) < ZERO_FRACTION * spacing ? 0.0 : value);
    }
    return ticks;
}

std::string AxisTicks::label(double value, double step)
{
    char text[64];
    if (step >= SMALLEST_FIXED_STEP && std::fabs(value) < LARGEST_FIXED_VALUE) {
        // Steps are 1, 2 or 5 times a power of ten: the power's decimals show every tick exactly.
        int const decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
        std::snprintf(text, sizeof(text), "%.*f", decimals, value == 0.0 ? 0.0 : value);
    } else {
        // As many significant digits as the step needs: neighbouring ticks never read alike.
        int digits = 3;
        if (value != 0.0 && step > 0.0 && std::isfinite(value))
            digits = std::clamp(
                static_cast<int>(std::floor(std::log10(std::fabs(value)) + 1e-9) - std::floor(std::log10(step) + 1e-9))
                    + 1,
                1, 15);
        std::snprintf(text, sizeof(text), "%.*g", digits, value);
    }
    return text;
}
