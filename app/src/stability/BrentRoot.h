#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

// A root of f in [0, end], where f(0) and f(end) have opposite signs (or one is zero), to within tolerance
// (plus a few units of rounding of the root), after at most 200 evaluations. Brent's method: bisection
// safeguarding secant and inverse quadratic interpolation (Brent, Algorithms for Minimization without
// Derivatives, 1973, chapter 4, procedure zero).
template <typename Function>
double brentRoot(Function const& f, double end, double tolerance)
{
    // The root lies between estimate and opposite; previous is the estimate before the last step.
    double previous = 0.0, fPrevious = f(0.0);
    double estimate = end, fEstimate = f(end);
    double opposite = previous, fOpposite = fPrevious;
    double step = estimate - previous, stepBefore = step;
    for (int iteration = 0; iteration < 200; ++iteration) {
        if ((fEstimate > 0.0) == (fOpposite > 0.0)) {
            opposite = previous;
            fOpposite = fPrevious;
            step = stepBefore = estimate - previous;
        }
        if (std::fabs(fOpposite) < std::fabs(fEstimate)) {
            previous = estimate;
            estimate = opposite;
            opposite = previous;
            fPrevious = fEstimate;
            fEstimate = fOpposite;
            fOpposite = fPrevious;
        }
        double const accuracy = 2.0 * std::numeric_limits<double>::epsilon() * std::fabs(estimate) + 0.5 * tolerance;
        double const halfBracket = 0.5 * (opposite - estimate);
        if (std::fabs(halfBracket) <= accuracy || fEstimate == 0.0)
            break;
        if (std::fabs(stepBefore) >= accuracy && std::fabs(fPrevious) > std::fabs(fEstimate)) {
            // Secant or inverse quadratic interpolation, accepted only while it shrinks the bracket fast.
            double numerator, denominator;
            double const ratio = fEstimate / fPrevious;
            if (previous == opposite) {
                numerator = 2.0 * halfBracket * ratio;
                denominator = 1.0 - ratio;
            } else {
                double const previousRatio = fPrevious / fOpposite, estimateRatio = fEstimate / fOpposite;
                numerator = ratio
                            * (2.0 * halfBracket * previousRatio * (previousRatio - estimateRatio)
                               - (estimate - previous) * (estimateRatio - 1.0));
                denominator = (previousRatio - 1.0) * (estimateRatio - 1.0) * (ratio - 1.0);
            }
            if (numerator > 0.0)
                denominator = -denominator;
            else
                numerator = -numerator;
            if (2.0 * numerator < std::min(3.0 * halfBracket * denominator - std::fabs(accuracy * denominator),
                                           std::fabs(stepBefore * denominator))) {
                stepBefore = step;
                step = numerator / denominator;
            } else {
                step = halfBracket;
                stepBefore = step;
            }
        } else {
            step = halfBracket;
            stepBefore = step;
        }
        previous = estimate;
        fPrevious = fEstimate;
        estimate += std::fabs(step) > accuracy ? step : (halfBracket > 0.0 ? accuracy : -accuracy);
        fEstimate = f(estimate);
    }
    return estimate;
}
