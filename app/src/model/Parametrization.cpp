/*
 * Holds the rod state and parameter ranges that every parametrization shares. setParamRanges
 * orders and stores the bounds, and nodeParameters turns grid indices into evenly spaced
 * parameters. The mesh-correct flag goes back to true on reset and is ANDed across copies that
 * split one mesh.
 */
#include "Parametrization.h"

#include <cmath>

Parametrization::Parametrization()
    : K(false), KInv(false), meshCorrect(true), par1Min(0), par1Max(0), par2Min(0), par2Max(0)
{
}

// A pure virtual destructor still needs a body, because every derived destructor calls it.
Parametrization::~Parametrization() = default;

double Parametrization::getPar1Min() const
{
    return par1Min;
}
double Parametrization::getPar1Max() const
{
    return par1Max;
}
double Parametrization::getPar2Min() const
{
    return par2Min;
}
double Parametrization::getPar2Max() const
{
    return par2Max;
}

namespace {

// Stores value and tells whether it differs from the previous one (a NaN on either side differs).
bool storeBound(double& bound, double value)
{
    bool changed = !(bound == value);
    bound = value;
    return changed;
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the window's range order
bool Parametrization::setParamRanges(double a1, double b1, double a2, double b2)
{
    // fmin and fmax order the bounds and return the other argument when one is NaN; for example,
    // (3, 1) stores par1Min 1 and par1Max 3.
    bool changed = storeBound(par1Min, std::fmin(a1, b1));
    // The store comes before ||, so every bound is written even after an earlier bound changed.
    changed = storeBound(par1Max, std::fmax(a1, b1)) || changed;
    changed = storeBound(par2Min, std::fmin(a2, b2)) || changed;
    changed = storeBound(par2Max, std::fmax(a2, b2)) || changed;
    return changed;
}

void Parametrization::nodeParameters(int i, double hDiv, int j, double vDiv, double& p1, double& p2) const
{
    // Node i = hDiv lands on par1Max; for example, range [0, 2] with hDiv 4 gives 0, 0.5, 1, 1.5
    // and 2.
    p1 = i * ((par1Max - par1Min) / hDiv) + par1Min;
    p2 = j * ((par2Max - par2Min) / vDiv) + par2Min;
}

bool Parametrization::isMeshCorrect() const
{
    return meshCorrect;
}

void Parametrization::reset()
{
    meshCorrect = true;
}

void Parametrization::joinMeshCheck(Parametrization const& copy)
{
    meshCorrect = meshCorrect && copy.meshCorrect;
}

mathora::Matrix3<double> const& Parametrization::getK() const
{
    return K;
}
mathora::Matrix3<double> const& Parametrization::getKInv() const
{
    return KInv;
}
mathora::Vector3<double> const& Parametrization::getUHat() const
{
    return uHat;
}
mathora::Vector3<double> const& Parametrization::getVHat() const
{
    return vHat;
}

double Parametrization::computeEnergyFromU(mathora::Vector3<double> const& u) const
{
    mathora::Vector3<double> d = u - uHat;
    return 0.5 * d.dot(K * d);
}

mathora::Vector3<double> Parametrization::computeMFromU(mathora::Vector3<double> const& u) const
{
    return K * (u - uHat);
}
