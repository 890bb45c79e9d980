/*
 * Describes this rod class's strain-space surface as a one-sheet hyperboloid and walks it along
 * one family of its straight lines. updateParameters(K, uHat, vHat) first runs validateParameters,
 * which may raise k3, forces vHat to (0, 0, 1) and accepts only the HYPERBOLOID type. The
 * five-double overload then stores K and uHat and derives, in order, the coefficients a to d, the
 * X-space coefficients and semi-axes, the shift s, P and its inverse, the height and side axes,
 * and the angle offset. computeUPoint turns each node's (height, turns) into a point on one line
 * and maps it back by u = PInv*(X - s).
 */
#include "HyperboloidParametrization.h"

#include <mathora/Tolerance.h>

#include <cmath>

// Matrix3 is stored column by column: M[c][r] is the entry in row r, column c.

const std::string HyperboloidParametrization::NAME = "hyperboloid parametrization";
// vHat is not read because validateParameters always replaces it by (0, 0, 1).
bool const HyperboloidParametrization::USED_INPUTS[15] = {true,  false, true,   // K row 0
                                                          false, true,  true,   // K row 1
                                                          false, false, true,   // K row 2
                                                          true,  true,  true,   // uHat
                                                          false, false, false}; // vHat
// Here getMinK3 gives 0.25/1 + 0.36/1.5 = 0.49 < 1.2, and findUsType finds delta = -0.72 with k1
// != k2 and k13, k23 nonzero: a hyperboloid, so the constructor can store these values without
// validation.
double const HyperboloidParametrization::DEF_K[5] = {1.0, 1.5, 1.2, 0.5, 0.6};
const mathora::Vector3<double> HyperboloidParametrization::DEF_U_HAT(0.7, -0.4, 0.6);
const mathora::Vector3<double> HyperboloidParametrization::DEF_V_HAT(0.0, 0.0, 1.0);
double const HyperboloidParametrization::DEF_PAR1_MIN = -10;
double const HyperboloidParametrization::DEF_PAR1_MAX = 10;
double const HyperboloidParametrization::DEF_PAR2_MIN = 0;
double const HyperboloidParametrization::DEF_PAR2_MAX = 1;

namespace {

double const TWO_PI = 6.283185307179586;
// Added to the smallest k3 that is not positive definite when k3 has to be raised.
double const K3_MARGIN = 0.0001;

} // namespace

HyperboloidParametrization::HyperboloidParametrization()
    : coefA(0), coefB(0), coefC(0), coefD(0), heightIndex(0), sideIndex(1), P(false), PInv(false), angleOffsetSin(0),
      angleOffsetCos(0)
{
    uHat = DEF_U_HAT;
    vHat = DEF_V_HAT;
    mathora::Vector3<double> defaultUHat = DEF_U_HAT;
    updateParameters(DEF_K[0], DEF_K[1], DEF_K[2], DEF_K[3], DEF_K[4], defaultUHat);
    HyperboloidParametrization::setParamRanges(DEF_PAR1_MIN, DEF_PAR1_MAX, DEF_PAR2_MIN, DEF_PAR2_MAX);
}

std::unique_ptr<Parametrization> HyperboloidParametrization::clone() const
{
    return std::make_unique<HyperboloidParametrization>(*this);
}

std::string const& HyperboloidParametrization::getName() const
{
    return NAME;
}

bool const* HyperboloidParametrization::getUsedInputs() const
{
    return USED_INPUTS;
}

double HyperboloidParametrization::getMinK3(double k1, double k2, double k13, double k23) const
{
    return k13 * k13 / k1 + k23 * k23 / k2;
}

// Only a nonzero delta with k1 != k2 and nonzero k13, k23 gives HYPERBOLOID. These are the
// conditions under which the divisions by k1 - k2 in computeCoefficients, and the product b*d used
// later, are nonzero.
SolutionSet::USurfaceType HyperboloidParametrization::findUsType(mathora::Matrix3<double> const& K,
                                                                 mathora::Vector3<double> const& uHat,
                                                                 mathora::Vector3<double> const&) const
{
    double k1 = K[0][0];
    double k2 = K[1][1];
    double k13 = K[0][2];
    double k23 = K[1][2];
    double delta = k2 * k13 * uHat[1] - k1 * k23 * uHat[0];
    bool equalK = mathora::isEpsilonEqual(k1, k2, mathora::Tolerance<double>::EPSILON);
    bool zeroK13 = mathora::isEpsilonZero(k13);
    bool zeroK23 = mathora::isEpsilonZero(k23);

    if (!mathora::isEpsilonZero(delta)) {
        if (equalK || zeroK13 || zeroK23)
            return SolutionSet::HYPERBOLIC_PARABOLOID;
        return SolutionSet::HYPERBOLOID;
    }
    if (!equalK) {
        if (zeroK13 && zeroK23)
            return SolutionSet::PLANE;
        return SolutionSet::INTERSECTING_PLANES;
    }
    if (!zeroK13 && !zeroK23)
        return SolutionSet::ELLIPTIC_CONE;
    // With k1 = k2 and delta zero, a nonzero k13 or k23, k1*uHat[0] or k2*uHat[1] still gives two
    // planes; only all four zero leaves the cylinder.
    if (!zeroK13 || !zeroK23 || !mathora::isEpsilonZero(k1 * uHat[0]) || !mathora::isEpsilonZero(k2 * uHat[1]))
        return SolutionSet::INTERSECTING_PLANES;
    return SolutionSet::HYPERBOLIC_CYLINDER;
}

SolutionSet::ParamUpdateStatus HyperboloidParametrization::validateParameters(mathora::Matrix3<double>& K,
                                                                              mathora::Vector3<double>& uHat,
                                                                              mathora::Vector3<double>& vHat)
{
    // A K with a non-positive k1 or k2 is not positive definite whatever k3 is (k1 = 0 would
    // raise k3 to infinity): it cannot be corrected.
    double minK3 = getMinK3(K[0][0], K[1][1], K[0][2], K[1][2]);
    // The negated comparisons also reject NaN entries.
    if (!(K[0][0] > 0) || !(K[1][1] > 0) || !std::isfinite(minK3 + K3_MARGIN))
        return SolutionSet::ParamUpdateStatus(SolutionSet::PS_K_NOT_SPD, SolutionSet::UNCLASSIFIED_SURFACE);
    SolutionSet::ParamStatus status = SolutionSet::PS_CORRECT_CHANGED;
    // Example: with the default k1, k2, k13, k23 the bound is 0.49, so k3 = 0.3 becomes 0.4901.
    // The corrected K and vHat stay in the caller's variables even when the type test below
    // rejects the surface.
    if (minK3 >= K[2][2]) {
        K[2][2] = minK3 + K3_MARGIN;
        status = SolutionSet::PS_FIXED;
    }
    if (vHat != DEF_V_HAT) {
        vHat = DEF_V_HAT;
        status = SolutionSet::PS_FIXED;
    }
    SolutionSet::USurfaceType type = findUsType(K, uHat, vHat);
    if (type != SolutionSet::HYPERBOLOID)
        return SolutionSet::ParamUpdateStatus(SolutionSet::PS_WRONG_U_SURFACE_TYPE, type);
    return SolutionSet::ParamUpdateStatus(status, SolutionSet::HYPERBOLOID);
}

SolutionSet::ParamUpdateStatus HyperboloidParametrization::updateParameters(mathora::Matrix3<double>& K,
                                                                            mathora::Vector3<double>& uHat,
                                                                            mathora::Vector3<double>& vHat)
{
    // Validation runs first, so that a rod equal to the stored one is still checked and corrected
    // (a vHat other than e3 included).
    SolutionSet::ParamUpdateStatus result = validateParameters(K, uHat, vHat);
    if (SolutionSet::isError(result.first))
        return result;
    // Only a rod that needed no correction can count as unchanged; a raised k3 or replaced vHat is
    // always stored and reported as PS_FIXED.
    if (result.first == SolutionSet::PS_CORRECT_CHANGED && uHat == this->uHat && K == this->K)
        return SolutionSet::ParamUpdateStatus(SolutionSet::PS_CORRECT_UNCHANGED, SolutionSet::HYPERBOLOID);
    updateParameters(K[0][0], K[1][1], K[2][2], K[0][2], K[1][2], uHat);
    return result;
}

void HyperboloidParametrization::updateParameters(double k1, double k2, double k3, double k13, double k23,
                                                  mathora::Vector3<double>& uHat)
{
    // K is symmetric, so the order of the nine values does not matter. The steps below must keep
    // their order: each one reads what the previous ones derived.
    K = mathora::Matrix3<double>(k1, 0.0, k13, 0.0, k2, k23, k13, k23, k3);
    KInv = K;
    KInv.invert();
    this->uHat = uHat;
    computeCoefficients();
    computeHyperboloidParams();
    computeShift();
    computeP();
    // The height axis is the X axis with the negative coefficient. D has the sign opposite to b*d,
    // so alpha < 0 (X1) when b*d < 0 and -alpha < 0 (X2) when b*d > 0; gamma = -b*d/D is always
    // positive.
    if (coefB * coefD > 0) {
        heightIndex = 1;
        sideIndex = 0;
    } else {
        heightIndex = 0;
        sideIndex = 1;
    }
    computeAngleOffset();
}

void HyperboloidParametrization::computeCoefficients()
{
    double k1 = K[0][0];
    double k2 = K[1][1];
    double k13 = K[0][2];
    double k23 = K[1][2];
    // Defaults: a = 1/(-0.5) = -2, b = 1, c = -0.24/0.5 = -0.48, d = -1.2.
    coefA = (k1 * uHat[0] + k13 * uHat[2]) / (k1 - k2);
    coefB = k13 / (k2 - k1);
    coefC = (k2 * uHat[1] + k23 * uHat[2]) / (k2 - k1);
    coefD = k23 / (k1 - k2);
}

void HyperboloidParametrization::computeHyperboloidParams()
{
    // Defaults: b*d = -1.2, cross = -2.88, D = 1.728, alpha ≈ -0.145 and gamma ≈ 0.694. This gives
    // semi-axes of about 2.63 for both X1 and X2 (their coefficients are ±alpha) and 1.2 for X3.
    double bd = coefB * coefD;
    double cross = coefC * coefB - coefA * coefD;
    double D = -0.25 * cross * cross / bd;
    double alpha = -0.25 / D;
    double gamma = -bd / D;
    xCoeffs = mathora::Vector3<double>(alpha, -alpha, gamma);
    double sideAxis = 1 / std::sqrt(std::fabs(alpha));
    semiAxes = mathora::Vector3<double>(sideAxis, sideAxis, 1 / std::sqrt(std::fabs(gamma)));
}

void HyperboloidParametrization::computeShift()
{
    // u = 0 maps to X = s; defaults give s = (1.52, 2.48, -0.8).
    shift = mathora::Vector3<double>(coefC - coefA, -coefC - coefA,
                                     (coefB * coefC + coefD * coefA) / (coefB * coefD) * 0.5);
}

void HyperboloidParametrization::computeP()
{
    // PInv is P's inverse in closed form for any b and d, so no numerical inversion is needed.
    P = mathora::Matrix3<double>(mathora::Vector3<double>(1, 1, 0), mathora::Vector3<double>(-1, 1, 0),
                                 mathora::Vector3<double>(coefD - coefB, -coefD - coefB, 1));
    PInv = mathora::Matrix3<double>(mathora::Vector3<double>(0.5, -0.5, 0), mathora::Vector3<double>(0.5, 0.5, 0),
                                    mathora::Vector3<double>(coefB, coefD, 1));
}

void HyperboloidParametrization::computeAngleOffset()
{
    // This solves computeXSpacePoint's side and X3 equations for (sin, cos) at height
    // s[heightIndex], so that angle 0 reaches X = s, i.e. u = 0. u = 0 always satisfies the
    // quadric, so the pair is a unit one. Defaults (right-handed): r0 ≈ 0.578, l0 ≈ 0.943 and z0 ≈
    // -0.667 give sin ≈ -0.09 and cos ≈ 0.996.
    double A = semiAxes[heightIndex];
    double r0 = shift[heightIndex] / A;
    double l0 = shift[sideIndex] / A;
    double z0 = shift[2] / semiAxes[2];
    double q = 1 + r0 * r0;
    if (isRightHanded()) {
        angleOffsetSin = (r0 * l0 + z0) / q;
        angleOffsetCos = l0 - r0 * angleOffsetSin;
    } else {
        angleOffsetCos = (z0 * r0 + l0) / q;
        angleOffsetSin = z0 - r0 * angleOffsetCos;
    }
}

bool HyperboloidParametrization::isRightHanded() const
{
    // The sign of cross times b*d chooses computeXSpacePoint's branch; the defaults give -2.88 *
    // -1.2 > 0.
    return (coefB * coefC - coefD * coefA) * (coefB * coefD) > 0;
}

bool HyperboloidParametrization::isTopDown() const
{
    return isRightHanded() ? angleOffsetCos > 0 : angleOffsetCos < 0;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the surface's two coordinates, in order
mathora::Vector3<double> HyperboloidParametrization::computeXSpacePoint(double h, double angle, bool rightHanded,
                                                                        bool withOffset)
{
    double sn = std::sin(angle);
    double cs = std::cos(angle);
    if (withOffset) {
        double rotatedSin = angleOffsetCos * sn + angleOffsetSin * cs;
        double rotatedCos = angleOffsetCos * cs - angleOffsetSin * sn;
        sn = rotatedSin;
        cs = rotatedCos;
    }
    // For a fixed angle the point is linear in h, so each angle traces a straight line. With r =
    // h/A, (r sn + cs)^2 + (sn - r cs)^2 - r^2 = 1.
    mathora::Vector3<double> X;
    X[heightIndex] = h;
    double r = h / semiAxes[heightIndex];
    if (rightHanded) {
        X[sideIndex] = (r * sn + cs) * semiAxes[sideIndex];
        X[2] = (sn - r * cs) * semiAxes[2];
    } else {
        X[sideIndex] = (cs - r * sn) * semiAxes[sideIndex];
        X[2] = (r * cs + sn) * semiAxes[2];
    }
    return X;
}

mathora::Vector3<double> HyperboloidParametrization::transformXtoU(mathora::Vector3<double> const& X) const
{
    return PInv * (X - shift);
}

double HyperboloidParametrization::equationResidual(mathora::Vector3<double> const& u) const
{
    // This expands to u0*u1 - u1*(a + b*u2) - u0*(c + d*u2), which is zero at u = 0.
    double first = coefA + coefB * u[2];
    double second = coefC + coefD * u[2];
    return (u[1] - second) * (u[0] - first) - first * second;
}

void HyperboloidParametrization::nodeParameters(int i, double hDiv, int j, double vDiv, double& p1, double& p2) const
{
    // Example: range [-10, 10], hDiv 20, i = 5 gives step1 = 5, so p1 = -5 top-down and 5
    // otherwise.
    double step1 = i * ((par1Max - par1Min) / hDiv);
    p1 = isTopDown() ? par1Min + step1 : par1Max - step1;
    p2 = j * ((par2Max - par2Min) / vDiv) + par2Min;
}

mathora::Vector3<double> HyperboloidParametrization::computeUPoint(int i, double hDiv, int j, double vDiv)
{
    double h, turns;
    nodeParameters(i, hDiv, j, vDiv, h, turns);
    double angle = turns * TWO_PI;
    mathora::Vector3<double> u = transformXtoU(computeXSpacePoint(h, angle, isRightHanded(), true));
    // The flag is latched: once a node misses the quadric it stays false, and later nodes are not
    // checked.
    if (meshCorrect)
        meshCorrect = mathora::isEpsilonZero(equationResidual(u));
    return u;
}

bool HyperboloidParametrization::setParamRanges(double a1, double b1, double a2, double b2)
{
    bool changed = Parametrization::setParamRanges(a1, b1, a2, b2);
    if (par2Min < 0) {
        par2Min = 0;
        changed = true;
    }
    if (par2Max > 1) {
        par2Max = 1;
        changed = true;
    }
    return changed;
}
