#include "ComputationFiles.h"

#include "CriticalLengthFileWriter.h"
#include "Parametrization.h"
#include "SolutionSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <new>

namespace {

int const NUM_COMPUTATION_PARAMETERS = 19;
int const FILE_PRECISION = 8;
int const OPTION_WIDTH = 16;
// Index of K(0,0) in the parameter vector: ranges come before, K, uHat and vHat from here on.
int const FIRST_ROD_PARAMETER = 4;
// Relative difference between a rod value as written and as stored that the 9 significant digits
// of a file explain (a derived entry such as vHat3 is computed from rounded values).
double const ROD_TOLERANCE = 1e-8;
} // namespace

bool writeCriticalLengthData(std::string const& fileName, ComputationOptions const& solverOptions,
                             SolutionSet& solutionSet, double const* lengths)
{
    CriticalLengthFileWriter writer;
    if (!writer.open(fileName, solverOptions, solutionSet)) {
        std::cerr << "Coudn't open file to write: " << fileName << std::endl;
        return false;
    }
    if (!lengths)
        lengths = solutionSet.getData(SolutionSet::CRITICAL_LENGTH);
    writer.append(lengths, 0, solutionSet.getNumPoints());
    // A write that failed on the way (a full disk) is a failure, not a written file.
    return writer.close();
}

void writeComputationParameters(std::ostream& file, ComputationOptions const& solverOptions,
                                SolutionSet const& solutionSet)
{
    for (double option : solverOptions.toArray())
        file << std::right << std::setw(OPTION_WIDTH) << option;
    file << "\n\n";
    solutionSet.saveComputationParameters(file, FILE_PRECISION);
}

bool readDataForComputation(std::string fileName, ComputationOptions& solverOptions, int maxPoints,
                            SolutionSet& solutionSet)
{
    std::ifstream file(fileName);
    if (!file.is_open()) {
        std::cerr << "Coudn't open file to read: " << fileName << std::endl;
        return false;
    }
    return readDataForComputation(file, solverOptions, maxPoints, solutionSet);
}

int findRodValueNotTaken(SolutionSet const& solutionSet, double const* params)
{
    double stored[NUM_COMPUTATION_PARAMETERS];
    solutionSet.getComputationParameters(stored);
    for (int index = FIRST_ROD_PARAMETER; index < NUM_COMPUTATION_PARAMETERS; ++index) {
        double const scale = std::fmax(1.0, std::fmax(std::fabs(params[index]), std::fabs(stored[index])));
        if (!(std::fabs(params[index] - stored[index]) <= ROD_TOLERANCE * scale))
            return index;
    }
    return -1;
}

bool readDataForComputation(std::istream& file, ComputationOptions& solverOptions, int maxPoints,
                            SolutionSet& solutionSet, int workers, SolutionSet::ParallelRun const& run)
{
    // A value whose read fails is never used.
    std::array<double, ComputationOptions::COUNT> options;
    for (double& option : options)
        if (!(file >> option))
            return false;
    solverOptions = ComputationOptions::fromArray(options.data());
    int hDiv = 0;
    int vDiv = 0;
    int type = 0;
    if (!(file >> hDiv >> vDiv >> type))
        return false;
    double params[NUM_COMPUTATION_PARAMETERS];
    for (double& param : params)
        if (!(file >> param))
            return false;

    return setUpComputation(hDiv, vDiv, type, params, maxPoints, solutionSet, workers, run);
}

bool setUpComputation(int hDiv, int vDiv, int type, double const* params, int maxPoints, SolutionSet& solutionSet,
                      int workers, SolutionSet::ParallelRun const& run)
{
    double rod[NUM_COMPUTATION_PARAMETERS];
    std::copy(params, params + NUM_COMPUTATION_PARAMETERS, rod);
    SolutionSet::ParamUpdateStatus result = solutionSet.setupFromComputationParameters(
        hDiv, vDiv, static_cast<SolutionSet::ParametrizType>(type), rod);
    // A rod that had to be corrected is not the one the file asks for.
    if (result.first != SolutionSet::PS_CORRECT_UNCHANGED && result.first != SolutionSet::PS_CORRECT_CHANGED)
        return false;
    if (solutionSet.getNumPoints() > maxPoints || findRodValueNotTaken(solutionSet, params) >= 0)
        return false;
    try {
        solutionSet.computeData(workers, run);
    } catch (std::bad_alloc const&) {
        // Fields a set without them could not allocate: a mesh too large for this machine.
        return false;
    }
    return true;
}

void printComputationData(SolutionSet const& solutionSet, ComputationOptions const& solverOptions)
{
    Parametrization const* parametrization = solutionSet.getCurrentParametriz();
    std::cout << "Solver parameters: " << solverOptions.ivpAccuracy << ", " << solverOptions.zeroMargin << ", "
              << solverOptions.maxLength << ", " << solverOptions.maxDet << std::endl;
    std::cout << "Mesh size: " << solutionSet.getHDiv() << ", " << solutionSet.getVDiv() << std::endl;
    std::cout << "Parametrization: " << solutionSet.getParametrizName() << std::endl;
    std::cout << "Param. rages: " << parametrization->getPar1Min() << " to " << parametrization->getPar1Max() << ", "
              << parametrization->getPar2Min() << " to " << parametrization->getPar2Max() << std::endl;
    std::cout << "K:\n" << parametrization->getK() << std::endl;
    std::cout << "uHat:\n" << parametrization->getUHat() << std::endl;
    std::cout << "vHat:\n" << parametrization->getVHat() << std::endl;
}
