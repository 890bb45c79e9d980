#pragma once

#include "SolutionSet.h"

#include <mathora/Matrix3.h>
#include <mathora/Vector3.h>

// A rod as Python gives it: stiffness matrix K and intrinsic strains uHat and vHat, every value finite.
// Whether a parametrization takes it as written is decided when a solution set is built from it.
class Rod
{
public:
    // Throws std::invalid_argument naming the first value that is not finite ("K(0,1) = nan ...").
    Rod(mathora::Matrix3<double> const& K, mathora::Vector3<double> const& uHat, mathora::Vector3<double> const& vHat);

    // The default rod of a parametrization, the one the window starts with.
    static Rod defaultOf(SolutionSet::ParametrizType type);
    // The rod a solution set holds.
    static Rod of(SolutionSet const& solutionSet);

    mathora::Matrix3<double> const& getK() const { return K; }
    mathora::Vector3<double> const& getUHat() const { return uHat; }
    mathora::Vector3<double> const& getVHat() const { return vHat; }

    // Throws std::invalid_argument naming the first of the 19-value parameter vector's entries first to
    // end - 1 that is not finite.
    static void requireFinite(double const* params, int first, int end);

    // Entries 4 to 18 of a solution set's 19-value parameter vector: K column by column, uHat, vHat.
    void fillParameters(double* params) const;

private:
    mathora::Matrix3<double> K;
    mathora::Vector3<double> uHat;
    mathora::Vector3<double> vHat;
};
