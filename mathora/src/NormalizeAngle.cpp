#include <mathora/Vector3.h>

#include <cmath>

namespace mathora {

template <class T>
T normalizeAngle(T const& a)
{
    // Both precisions use the double constants; float rounds them once.
    T const pi = static_cast<T>(3.141592653589793);
    T const twoPi = static_cast<T>(6.283185307179586);
    T const eps = Tolerance<T>::EPSILON;

    // Work on |a| and restore the sign at the end; an angle within ε of zero has sign 0.
    T const sign = a > eps ? T(1) : (-a > eps ? T(-1) : T(0));
    T const magnitude = sign * a;
    T reduced = magnitude - twoPi * std::trunc(magnitude / twoPi);
    if (reduced > pi)
        reduced -= twoPi;
    // A half turn keeps the positive sign whichever way it was reached.
    if (isEpsilonEqual(reduced, pi, eps))
        return reduced;
    return sign * reduced;
}

template float normalizeAngle(float const&);
template double normalizeAngle(double const&);

} // namespace mathora
