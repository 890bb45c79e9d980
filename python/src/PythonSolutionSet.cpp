/*
 * Wraps an owned SolutionSet for Python and translates between Python names and the set's enums. A
 * bad name raises std::invalid_argument, which pybind11 turns into ValueError, and the message
 * lists the accepted names. The building constructor checks the mesh first. It then starts from
 * the set's parameter block for the chosen parametrization and replaces the first four entries
 * with any given ranges. The rod, given or default, fills the rest, and setUpComputation, the
 * batch program's check and set-up, is run on the result. A refusal is explained in words. The
 * other constructor adopts a set read from a file.
 */
#include "PythonSolutionSet.h"

#include "ComputationFiles.h"
#include "ParameterFileRefusal.h"
#include "Parametrization.h"
#include "Rod.h"

#include <stdexcept>

namespace {

// Indexed by ParametrizType; the position of each name is the enum value parseParametrization
// returns for it.
char const* const PARAMETRIZATION_NAMES[SolutionSet::NUM_PARAMETRIZ] = {"hyperboloid", "mu1-mu2"};
// Fewest divisions of a mesh side; the model raises fewer to this.
int const MIN_DIVISIONS = 3;
int const NUM_PARAMS = 19;

} // namespace

SolutionSet::ParametrizType PythonSolutionSet::parseParametrization(std::string const& name)
{
    for (int type = 0; type < SolutionSet::NUM_PARAMETRIZ; ++type)
        if (name == PARAMETRIZATION_NAMES[type])
            return static_cast<SolutionSet::ParametrizType>(type);
    throw std::invalid_argument("parametrization needs 'hyperboloid' or 'mu1-mu2', got '" + name + "'");
}

std::string PythonSolutionSet::parametrizationName(SolutionSet::ParametrizType type)
{
    // No range check: type must be a valid enum value.
    return PARAMETRIZATION_NAMES[type];
}

SolutionSet::DataField PythonSolutionSet::parseField(std::string const& name)
{
    std::string names;
    for (int field = 0; field < SolutionSet::NUM_DATA_FIELDS; ++field) {
        if (name == SolutionSet::DATA_FIELD_NAMES[field])
            return static_cast<SolutionSet::DataField>(field);
        // Accumulates every field name, used only in the error message, as 'name0', 'name1', ...
        names += (field == 0 ? "'" : ", '") + SolutionSet::DATA_FIELD_NAMES[field] + "'";
    }
    throw std::invalid_argument("no data field '" + name + "'; the fields are " + names);
}

PythonSolutionSet::PythonSolutionSet(std::optional<Rod> const& rod, SolutionSet::ParametrizType type,
                                     std::optional<Ranges> const& ranges, int hDiv, int vDiv)
    : solutionSet(new SolutionSet())
{
    // Each check happens before the set is configured, so a bad mesh leaves nothing half set up.
    if (hDiv < MIN_DIVISIONS || vDiv < MIN_DIVISIONS)
        throw std::invalid_argument("mesh (" + std::to_string(hDiv) + ", " + std::to_string(vDiv)
                                    + "): each side needs at least 3 divisions");
    solutionSet->setParametrizType(type);
    double params[NUM_PARAMS];
    // Read after setParametrizType so the block reflects the chosen parametrization before ranges
    // and rod overwrite parts of it.
    solutionSet->getComputationParameters(params);
    if (ranges)
        std::copy(ranges->begin(), ranges->end(), params);
    // Rejects non-finite values among the first four entries, the ranges, before the rod's
    // parameters are added.
    Rod::requireFinite(params, 0, 4);
    (rod ? *rod : Rod::defaultOf(type)).fillParameters(params);
    // The checks and the set-up of quelmar-compute reading the same values from a file.
    if (!setUpComputation(hDiv, vDiv, type, params, SolutionSet::MAX_NUM_POINTS, *solutionSet))
        throw std::invalid_argument(
            ParameterFileRefusal::explain(hDiv, vDiv, type, params, SolutionSet::MAX_NUM_POINTS));
}

PythonSolutionSet::PythonSolutionSet(std::unique_ptr<SolutionSet> solutionSet) : solutionSet(std::move(solutionSet)) {}

PythonSolutionSet::Ranges PythonSolutionSet::getRanges() const
{
    return {solutionSet->getPar1Min(), solutionSet->getPar1Max(), solutionSet->getPar2Min(), solutionSet->getPar2Max()};
}

int PythonSolutionSet::nodeIndex(int i, int j) const
{
    // Nodes run from 0 to hDiv and 0 to vDiv inclusive: with hDiv 3, i may be 0 to 3.
    // std::out_of_range reaches Python as IndexError.
    if (i < 0 || i > solutionSet->getHDiv() || j < 0 || j > solutionSet->getVDiv())
        throw std::out_of_range("node (" + std::to_string(i) + ", " + std::to_string(j) + ") is outside the "
                                + std::to_string(solutionSet->getHDiv() + 1) + " x "
                                + std::to_string(solutionSet->getVDiv() + 1) + " mesh");
    return solutionSet->getDataIndex(i, j);
}
