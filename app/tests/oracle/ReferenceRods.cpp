/*
 * Configures a SolutionSet with a named reference rod, or with a one-parameter family of rods near
 * the straight rod, and compares computed lengths with the oracle's reference files. Both setup
 * functions choose the parametrization, parameter ranges and mesh, then call computeData last.
 * agrees classifies both lengths with CriticalLengthOracle::categoryOf, and read parses the lines
 * that the oracle program prints.
 */
#include "ReferenceRods.h"

#include "CriticalLengthOracle.h"
#include "SolutionSet.h"

#include <mathora/Matrix3.h>
#include <mathora/Vector3.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace ReferenceRods {

// Shared by the oracle program and by agrees, so references and comparisons use the same maxLength
// to tell a maximal length from a crossing.
const ComputationOptions OPTIONS{1e-10, 1e-10, 200.0, 1e60};

bool setUp(std::string const& name, int divisions, SolutionSet& solutionSet)
{
    if (name == "mu1mu2") {
        solutionSet.setParametrizType(SolutionSet::MU1MU2_PARAMETRIZ);
    } else if (name == "nearstraight") {
        solutionSet.setParametrizType(SolutionSet::HYPERBOLOID_PARAMETRIZ);
        solutionSet.setParamRanges(-10.0, 10.0, 0.0, 0.001);
    } else if (name != "hyperboloid") {
        return false;
    }
    solutionSet.setMeshParameters(divisions, divisions);
    solutionSet.computeData();
    return true;
}

bool setUpFamily(std::string const& name, double parameter, SolutionSet& solutionSet)
{
    if (name == "isotropic" || name == "anisotropic" || name == "twisted") {
        // The third stiffness is 1 - k1 - k2, so the diagonal always sums to 1: for "anisotropic",
        // 1 - 0.28 - 0.32 = 0.4.
        double const k1 = name == "anisotropic" ? 0.28 : 0.3;
        double const k2 = name == "anisotropic" ? 0.32 : 0.3;
        solutionSet.setParametrizType(SolutionSet::MU1MU2_PARAMETRIZ);
        mathora::Matrix3<double> K(k1, 0.0, 0.0, 0.0, k2, 0.0, 0.0, 0.0, 1.0 - k1 - k2);
        mathora::Vector3<double> uHat(parameter, 0.0, name == "twisted" ? 1e6 : 1.0), vHat(0.0, 0.0, 1.0);
        solutionSet.updateParameters(K, uHat, vHat);
        solutionSet.setParamRanges(0.1, 0.25, -0.1, 0.1);
        solutionSet.setMeshParameters(3, 3);
    } else if (name == "compression" || name == "tension") {
        solutionSet.setParametrizType(SolutionSet::HYPERBOLOID_PARAMETRIZ);
        // For delta = 0.01, compression uses [0.99, 1] and tension uses [0, 0.01].
        if (name == "compression")
            solutionSet.setParamRanges(-10.0, 10.0, 1.0 - parameter, 1.0);
        else
            solutionSet.setParamRanges(-10.0, 10.0, 0.0, parameter);
        solutionSet.setMeshParameters(4, 4);
    } else {
        return false;
    }
    solutionSet.computeData();
    return true;
}

bool agrees(double length, double reference)
{
    double const crossingTolerance = 1e-9;
    double const maxLength = OPTIONS.maxLength;
    // The reference picks the category. A crossing must also match within a relative 1e-9: for a
    // reference of 5, the allowed difference is 5e-9.
    const CriticalLengthOracle::Category category = CriticalLengthOracle::categoryOf(reference, maxLength);
    if (CriticalLengthOracle::categoryOf(length, maxLength) != category)
        return false;
    return category != CriticalLengthOracle::CROSSING || std::fabs(length - reference) <= crossingTolerance * reference;
}

std::vector<Reference> read(std::string const& fileName)
{
    std::vector<Reference> references;
    std::ifstream file(fileName);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Reference reference;
        std::string length;
        // One malformed line discards the whole file, and the result is empty. An unopened file
        // also yields an empty result.
        if (!(fields >> reference.index >> length >> reference.precision))
            return {};
        // Read as a string first so that the "inf" and "nan" printed by the oracle program parse.
        // std::stod throws on text that is not a number.
        reference.length = std::stod(length);
        references.push_back(reference);
    }
    return references;
}

} // namespace ReferenceRods
