/*
 * Holds a rod's stiffness matrix and intrinsic strains and refuses any non-finite entry when it is
 * built. The values are laid into a 19-slot parameter vector: K column by column from slot 4, then
 * u_hat from slot 13 and v_hat from slot 16. A refused slot is named by its place among a file's
 * values, which is the slot index plus 7. Rods can also be read from a solution set's current
 * parametrization, or from a fresh set switched to a given parametrization type.
 */
#include "Rod.h"

#include "ParameterFileRefusal.h"
#include "Parametrization.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace {

// Index of K(0,0) in the 19-value parameter vector, and of the parameter vector among a file's values.
int const FIRST_K = 4;
int const FIRST_PARAM_IN_FILE = 7;
int const NUM_PARAMS = 19;

} // namespace

Rod::Rod(mathora::Matrix3<double> const& K, mathora::Vector3<double> const& uHat, mathora::Vector3<double> const& vHat)
    : K(K), uHat(uHat), vHat(vHat)
{
    double params[NUM_PARAMS] = {0.0, 0.0, 0.0, 0.0};
    fillParameters(params);
    requireFinite(params, FIRST_K, NUM_PARAMS);
}

void Rod::requireFinite(double const* params, int first, int end)
{
    for (int index = first; index < end; ++index) {
        if (std::isfinite(params[index]))
            continue;
        std::ostringstream text;
        text << ParameterFileRefusal::valueName(FIRST_PARAM_IN_FILE + index) << " = " << params[index]
             << " is not a finite number";
        throw std::invalid_argument(text.str());
    }
}

Rod Rod::defaultOf(SolutionSet::ParametrizType type)
{
    SolutionSet solutionSet;
    solutionSet.setParametrizType(type);
    return of(solutionSet);
}

Rod Rod::of(SolutionSet const& solutionSet)
{
    Parametrization const& parametrization = *solutionSet.getCurrentParametriz();
    return Rod(parametrization.getK(), parametrization.getUHat(), parametrization.getVHat());
}

void Rod::fillParameters(double* params) const
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            params[FIRST_K + 3 * column + row] = K[column][row];
    for (int k = 0; k < 3; ++k) {
        params[FIRST_K + 9 + k] = uHat[k];
        params[FIRST_K + 12 + k] = vHat[k];
    }
}
