// Fuzz target: the critical-length file reader (after the window's reading of the option line).
// Whatever it answers, the solution set stays consistent: a mesh within bounds, a valid
// parametrization, fields that cover every node, and a refused rod changes nothing.
#include "FuzzInput.h"
#include "SolutionSet.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const text = FuzzInput::text(data, size);
    if (!FuzzInput::hasSmallMesh(text, 4))
        return 0;
    SolutionSet& solutionSet = FuzzInput::freshSolutionSet();
    solutionSet.setMeshParameters(5, 4);
    solutionSet.computeData();
    std::istringstream stream(text);
    double option = 0.0;
    for (int k = 0; k < 4 && stream.good(); ++k)
        stream >> option;
    int const typeBefore = solutionSet.getParametrizType();
    int const pointsBefore = solutionSet.getNumPoints();
    SolutionSet::ParamUpdateStatus const status = solutionSet.readCriticalLengthData(stream);

    bool const refusedRod = status.first == SolutionSet::PS_WRONG_PARAMETRIZ_TYPE
                            || status.first == SolutionSet::PS_WRONG_U_SURFACE_TYPE
                            || status.first == SolutionSet::PS_K_NOT_SPD;
    if (refusedRod && (solutionSet.getParametrizType() != typeBefore || solutionSet.getNumPoints() != pointsBefore))
        std::abort();
    if (solutionSet.getHDiv() < 3 || solutionSet.getVDiv() < 3
        || solutionSet.getNumPoints() != (solutionSet.getHDiv() + 1) * (solutionSet.getVDiv() + 1)
        || !SolutionSet::isParametrizValid(solutionSet.getParametrizType()))
        std::abort();
    // Every node's length is reachable (an array shorter than the mesh is an ASan report).
    double sum = 0.0;
    for (int index = 0; index < solutionSet.getNumPoints(); ++index)
        sum += std::isnan(solutionSet.getCriticalLength(index)) ? 0.0 : 1.0;
    return sum < 0.0 ? 1 : 0;
}
