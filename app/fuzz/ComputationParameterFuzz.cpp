// Fuzz target: the computation-parameter file reader and the batch program's explanation of a
// refusal. A file the reader takes must describe a mesh within the limit and a rod held as written;
// a file it refuses must get a reason that names what is wrong.
#include "ComputationFiles.h"
#include "FuzzInput.h"
#include "ParameterFileRefusal.h"
#include "SolutionSet.h"

#include <cstdlib>
#include <sstream>

namespace {
int const MAX_POINTS = 2000;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const text = FuzzInput::text(data, size);
    if (!FuzzInput::hasSmallMesh(text, 4))
        return 0;
    SolutionSet& solutionSet = FuzzInput::freshSolutionSet();
    std::istringstream file(text);
    ComputationOptions options;
    double params[19];
    bool const read = readDataForComputation(file, options, MAX_POINTS, solutionSet);
    if (read) {
        solutionSet.getComputationParameters(params);
        if (solutionSet.getNumPoints() > MAX_POINTS || findRodValueNotTaken(solutionSet, params) != -1)
            std::abort();
        return 0;
    }
    std::istringstream again(text);
    std::string const reason = ParameterFileRefusal::explain(again, MAX_POINTS);
    // The generic reason is for a mesh that cannot be allocated, which no mesh within the limit is.
    if (reason.empty() || reason.find("cannot be allocated") != std::string::npos)
        std::abort();
    return 0;
}
