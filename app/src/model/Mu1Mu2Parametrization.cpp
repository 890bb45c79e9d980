/*
 * Covers the solution set of a rod with a diagonal K whose entries sum to 1, through two
 * parameters: each node is u = (K - mu1*I)^-1 (K*uHat + mu2*vHat). updateParameters validates
 * first. The five-argument overload then stores k1, k2, uHat and vHat's first two components,
 * derives k3 and a unit vHat, and re-clamps the first range to the smallest diagonal entry.
 */
#include "Mu1Mu2Parametrization.h"

#include <algorithm>
#include <cmath>

// Matrix3 is stored column by column: M[c][r] is the entry in row r, column c.

const std::string Mu1Mu2Parametrization::NAME = "mu1, mu2 parametrization";
// vHat's third component is always derived, never read.
bool const Mu1Mu2Parametrization::USED_INPUTS[15] = {true,  false, false,  // K row 0
                                                     false, true,  false,  // K row 1
                                                     false, false, true,   // K row 2
                                                     true,  true,  true,   // uHat
                                                     true,  true,  false}; // vHat
// This gives k3 = 0.5, and vHat becomes (0.3, 0.4, ≈ 0.866).
double const Mu1Mu2Parametrization::DEF_K[2] = {0.2, 0.3};
const mathora::Vector3<double> Mu1Mu2Parametrization::DEF_U_HAT(0.7, -0.4, 0.6);
double const Mu1Mu2Parametrization::DEF_V_HAT[2] = {0.3, 0.4};
double const Mu1Mu2Parametrization::DEF_PAR1_MIN = -1;
double const Mu1Mu2Parametrization::DEF_PAR1_MAX = 0.12;
double const Mu1Mu2Parametrization::DEF_PAR2_MIN = -1;
double const Mu1Mu2Parametrization::DEF_PAR2_MAX = 1;

namespace {

// The third component that makes (vHat1, vHat2, vHat3) a unit vector; 0 when the first two
// already reach length 1 (rounding must not turn a normalised vHat into NaN).
double unitThirdComponent(double vHat1, double vHat2)
{
    return std::sqrt(1 - std::min(vHat1 * vHat1 + vHat2 * vHat2, 1.0));
}

} // namespace

Mu1Mu2Parametrization::Mu1Mu2Parametrization() : minK(0)
{
    mathora::Vector3<double> defaultUHat = DEF_U_HAT;
    uHat = defaultUHat;
    updateParameters(DEF_K[0], DEF_K[1], defaultUHat, DEF_V_HAT[0], DEF_V_HAT[1]);
    Mu1Mu2Parametrization::setParamRanges(DEF_PAR1_MIN, DEF_PAR1_MAX, DEF_PAR2_MIN, DEF_PAR2_MAX);
}

std::unique_ptr<Parametrization> Mu1Mu2Parametrization::clone() const
{
    return std::make_unique<Mu1Mu2Parametrization>(*this);
}

std::string const& Mu1Mu2Parametrization::getName() const
{
    return NAME;
}

bool const* Mu1Mu2Parametrization::getUsedInputs() const
{
    return USED_INPUTS;
}

double Mu1Mu2Parametrization::param1Distrib(double x)
{
    // Maps [0, 1] onto itself and rises steeply at first: x = 0.1 gives ≈ 0.545, so later nodes
    // crowd toward par1Max.
    return std::log10(std::log10(9 * x + 1) * 9 + 1);
}

SolutionSet::USurfaceType Mu1Mu2Parametrization::findUsType(mathora::Matrix3<double> const&,
                                                            mathora::Vector3<double> const&,
                                                            mathora::Vector3<double> const&) const
{
    return SolutionSet::UNCLASSIFIED_SURFACE;
}

SolutionSet::ParamUpdateStatus Mu1Mu2Parametrization::validateParameters(mathora::Matrix3<double>& K,
                                                                         mathora::Vector3<double>& uHat,
                                                                         mathora::Vector3<double>& vHat)
{
    double k1 = K[0][0];
    double k2 = K[1][1];
    // K[2][2] as given is not looked at; k3 comes from k1 and k2.
    if (k1 < 0 || k2 < 0 || 1 - k1 - k2 < 0)
        return SolutionSet::ParamUpdateStatus(SolutionSet::PS_K_NOT_SPD, SolutionSet::UNCLASSIFIED_SURFACE);
    double lengthSquared = vHat[0] * vHat[0] + vHat[1] * vHat[1];
    // The caller's third component is always replaced. Example: (3, 4) has length squared 25, so
    // the third component becomes 0 and normalize gives (0.6, 0.8, 0) with PS_FIXED.
    vHat[2] = unitThirdComponent(vHat[0], vHat[1]);
    SolutionSet::ParamStatus status = SolutionSet::PS_CORRECT_CHANGED;
    if (lengthSquared > 1) {
        vHat.normalize();
        status = SolutionSet::PS_FIXED;
    }
    return SolutionSet::ParamUpdateStatus(status, findUsType(K, uHat, vHat));
}

SolutionSet::ParamUpdateStatus Mu1Mu2Parametrization::updateParameters(mathora::Matrix3<double>& K,
                                                                       mathora::Vector3<double>& uHat,
                                                                       mathora::Vector3<double>& vHat)
{
    // Validation runs first, so that a rod equal to the stored one is still checked and corrected.
    SolutionSet::ParamUpdateStatus result = validateParameters(K, uHat, vHat);
    if (SolutionSet::isError(result.first))
        return result;
    // Exact comparison of only the inputs the rod is built from; k3 and vHat's third component
    // follow from them.
    if (result.first == SolutionSet::PS_CORRECT_CHANGED && !(uHat != this->uHat) && vHat[0] == this->vHat[0]
        && vHat[1] == this->vHat[1] && K[0][0] == this->K[0][0] && K[1][1] == this->K[1][1])
        return SolutionSet::ParamUpdateStatus(SolutionSet::PS_CORRECT_UNCHANGED, SolutionSet::HYPERBOLOID);
    updateParameters(K[0][0], K[1][1], uHat, vHat[0], vHat[1]);
    return result;
}

void Mu1Mu2Parametrization::updateParameters(double k1, double k2, mathora::Vector3<double>& uHat, double vHat1,
                                             double vHat2)
{
    double k3 = 1 - k1 - k2;
    K = mathora::Matrix3<double>(k1, 0.0, 0.0, 0.0, k2, 0.0, 0.0, 0.0, k3);
    // K is diagonal, so its inverse is the reciprocals.
    KInv = mathora::Matrix3<double>(1 / k1, 0.0, 0.0, 0.0, 1 / k2, 0.0, 0.0, 0.0, 1 / k3);
    minK = std::fmin(k1, std::fmin(k2, k3));
    this->uHat = uHat;
    vHat = mathora::Vector3<double>(vHat1, vHat2, unitThirdComponent(vHat1, vHat2));
    // Re-applies the stored ranges, so a smaller minK lowers par1Max at once.
    Mu1Mu2Parametrization::setParamRanges(par1Min, par1Max, par2Min, par2Max);
}

bool Mu1Mu2Parametrization::setParamRanges(double a1, double b1, double a2, double b2)
{
    bool changed = Parametrization::setParamRanges(a1, b1, a2, b2);
    // Defaults: minK = 0.2, so 0.12 stands; k1 = 0.1 would lower it to 0.1.
    if (par1Max > minK) {
        par1Max = minK;
        changed = true;
    }
    return changed;
}

void Mu1Mu2Parametrization::nodeParameters(int i, double hDiv, int j, double vDiv, double& p1, double& p2) const
{
    p1 = par1Min + (par1Max - par1Min) * param1Distrib(i / hDiv);
    p2 = (par2Max - par2Min) * j / vDiv + par2Min;
}

mathora::Vector3<double> Mu1Mu2Parametrization::computeUPoint(int i, double hDiv, int j, double vDiv)
{
    double mu1, mu2;
    nodeParameters(i, hDiv, j, vDiv, mu1, mu2);
    // Defaults at i = j = 0 (mu1 = mu2 = -1): A = diag(1.2, 1.3, 1.5) and the right side is
    // (-0.16, -0.52, -0.566), so u ≈ (-0.133, -0.4, -0.377).
    mathora::Matrix3<double> A = K - mathora::Matrix3<double>(mu1, 0.0, 0.0, 0.0, mu1, 0.0, 0.0, 0.0, mu1);
    A.invert();
    // No residual is checked; every node counts as correct.
    meshCorrect = true;
    return A * (K * uHat + vHat * mu2);
}
