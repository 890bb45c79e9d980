#include "ClampedStraightRod.h"

#include <algorithm>
#include <cmath>
#include <limits>

double ClampedStraightRod::determinant(double k1, double k2, double length)
{
    double const x1 = 0.5 * k1 * length, x2 = 0.5 * k2 * length;
    return (x1 - x2) * std::sin(x1) * std::sin(x2) - x1 * x2 * std::sin(x1 - x2);
}

double ClampedStraightRod::firstConjugateLength(double bending, double tension, double twistMoment)
{
    double const discriminant = twistMoment * twistMoment - 4.0 * bending * tension;
    if (discriminant <= 0.0)
        return std::numeric_limits<double>::infinity();
    double const k1 = (-twistMoment + std::sqrt(discriminant)) / (2.0 * bending);
    double const k2 = (-twistMoment - std::sqrt(discriminant)) / (2.0 * bending);
    // The determinant vanishes to fifth order at L = 0: step on from a small length, 1/64 of a radian
    // of the faster wave at a time, to the first sign change, then bisect it.
    double const step = 1.0 / (64.0 * std::max(std::fabs(k1), std::fabs(k2)));
    double lo = step;
    double const signAtStart = determinant(k1, k2, lo);
    for (int k = 0; k < 1 << 20; ++k) {
        double const hi = lo + step;
        if ((determinant(k1, k2, hi) > 0.0) == (signAtStart > 0.0)) {
            lo = hi;
            continue;
        }
        double high = hi;
        for (int bisection = 0; bisection < 200 && high - lo > 1e-16 * high; ++bisection) {
            double const middle = 0.5 * (lo + high);
            if ((determinant(k1, k2, middle) > 0.0) == (signAtStart > 0.0))
                lo = middle;
            else
                high = middle;
        }
        return 0.5 * (lo + high);
    }
    return std::numeric_limits<double>::infinity();
}
