#pragma once

#include <cmath>

namespace mathora {

// The tolerance ε of one precision and the two tests built on it that the vector,
// matrix and quaternion classes use for every comparison.
template <class T>
struct Tolerance;

template <>
struct Tolerance<double>
{
    static constexpr double EPSILON = 1e-12;
};

template <>
struct Tolerance<float>
{
    static constexpr float EPSILON = 1e-5f;
};

// True when a lies within ε of zero; NaN is never zero.
template <class T>
inline bool isEpsilonZero(T const& a)
{
    T const eps = Tolerance<T>::EPSILON;
    return !(a > eps) && !(-a > eps) && !std::isnan(a);
}

// True when a and b differ by at most tolerance; NaN is never equal to anything.
template <class T>
inline bool isEpsilonEqual(T const& a, T const& b, T const& tolerance)
{
    return !(a - b > tolerance) && !(b - a > tolerance) && !std::isnan(a) && !std::isnan(b);
}

} // namespace mathora
