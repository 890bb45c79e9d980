#include "FieldsCsv.h"

#include "SafeOutputFile.h"
#include "SolutionSet.h"

#include <cmath>
#include <ostream>

bool writeFieldsCsv(std::ostream& os, SolutionSet const& solutionSet)
{
    os << "index,i,j";
    for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f)
        os << ',' << SolutionSet::DATA_FIELD_NAMES[f];
    os << '\n';

    const double* fields[SolutionSet::NUM_DATA_FIELDS];
    for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f)
        fields[f] = solutionSet.getData(static_cast<SolutionSet::DataField>(f));
    os.precision(17);
    const int numPoints = solutionSet.getNumPoints();
    for (int index = 0; index < numPoints; ++index) {
        int i = 0;
        int j = 0;
        solutionSet.getMeshIndices(index, i, j);
        os << index << ',' << i << ',' << j;
        // The stream would write "-nan" for a NaN with its sign bit set. Critical lengths are read
        // through the solution set's shared access: a computation may be writing them meanwhile.
        for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f) {
            double const value = f == SolutionSet::CRITICAL_LENGTH ? solutionSet.getCriticalLength(index)
                                                                   : fields[f][index];
            if (std::isnan(value))
                os << ",nan";
            else
                os << ',' << value;
        }
        os << '\n';
    }
    return os.good();
}

bool writeFieldsCsvFile(std::string const& fileName, SolutionSet const& solutionSet, std::string& error)
{
    return SafeOutputFile::writeWhole(
        fileName, [&solutionSet](std::ostream& stream) { return writeFieldsCsv(stream, solutionSet); }, error);
}
