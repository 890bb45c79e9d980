#include "FieldsCsv.h"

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
        // The stream would write "-nan" for a NaN with its sign bit set.
        for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f) {
            if (std::isnan(fields[f][index]))
                os << ",nan";
            else
                os << ',' << fields[f][index];
        }
        os << '\n';
    }
    return os.good();
}
