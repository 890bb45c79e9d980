#include "FieldsCsv.h"

#include "NumberText.h"
#include "OutputBuffer.h"
#include "SafeOutputFile.h"
#include "SolutionSet.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

// Significant digits of every field value: enough for the value to read back the same.
constexpr int FIELD_PRECISION = 17;
// The longest row: three indices and 22 values, each with its comma.
constexpr size_t MAX_ROW_LENGTH = (SolutionSet::NUM_DATA_FIELDS + 3) * (NumberText::MAX_LENGTH + 1) + 1;

} // namespace

bool writeFieldsCsv(std::ostream& os, SolutionSet const& solutionSet)
{
    os << "index,i,j";
    for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f)
        os << ',' << SolutionSet::DATA_FIELD_NAMES[f];
    os << '\n';

    const double* fields[SolutionSet::NUM_DATA_FIELDS];
    for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f)
        fields[f] = solutionSet.getData(static_cast<SolutionSet::DataField>(f));
    OutputBuffer buffer(os);
    const int numPoints = solutionSet.getNumPoints();
    for (int index = 0; index < numPoints; ++index) {
        int i = 0;
        int j = 0;
        solutionSet.getMeshIndices(index, i, j);
        char* out = buffer.reserve(MAX_ROW_LENGTH);
        out = NumberText::integer(out, index);
        *out++ = ',';
        out = NumberText::integer(out, i);
        *out++ = ',';
        out = NumberText::integer(out, j);
        // A NaN is "nan" whatever its sign bit. Critical lengths are read through the solution set's
        // shared access: a computation may be writing them meanwhile.
        for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f) {
            double const value = f == SolutionSet::CRITICAL_LENGTH ? solutionSet.getCriticalLength(index)
                                                                   : fields[f][index];
            *out++ = ',';
            if (std::isnan(value))
                out = std::copy_n("nan", 3, out);
            else
                out = NumberText::general(out, value, FIELD_PRECISION);
        }
        *out++ = '\n';
        buffer.advance(out);
    }
    return buffer.flush();
}

bool writeFieldsCsvFile(std::string const& fileName, SolutionSet const& solutionSet, std::string& error)
{
    return SafeOutputFile::writeWhole(
        fileName, [&solutionSet](std::ostream& stream) { return writeFieldsCsv(stream, solutionSet); }, error);
}
