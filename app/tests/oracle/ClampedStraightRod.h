#pragma once

// The first conjugate length of a straight, isotropic rod (bending stiffness a about both axes), clamped
// at both ends (position and frame), under an axial tension T (negative: compression) and an axial twisting
// moment M, with free end loads. A transverse deflection w = x + iy obeys a w'''' + i M w''' - T w'' = 0,
// whose solutions are 1, s, exp(i k1 s), exp(i k2 s) with a k^2 + M k + T = 0. Clamping w and w' at
// both ends leaves a 4 x 4 determinant that vanishes, with x_j = k_j L / 2, exactly when
//   (x1 - x2) sin x1 sin x2 = x1 x2 sin(x1 - x2).
// Euler's column (M = 0, T = -P) gives L = 2 pi sqrt(a / P); pure twist, M L / a = 2 x with tan x = x,
// is the limit T -> 0, which the determinant below evaluates in double only for |T| L / M well above
// rounding. Without two distinct real k (M^2 <= 4 a T) no length is conjugate.
class ClampedStraightRod
{
public:
    // The first conjugate length, +infinity when there is none.
    static double firstConjugateLength(double bending, double tension, double twistMoment);

private:
    // The determinant's real form above at length L (k1, k2 the two wave numbers).
    static double determinant(double k1, double k2, double length);
};
