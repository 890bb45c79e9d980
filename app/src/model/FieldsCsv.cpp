#include "FieldsCsv.h"

#include "NumberText.h"
#include "SafeOutputFile.h"
#include "SolutionSet.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// Significant digits of every field value: enough for the value to read back the same.
constexpr int FIELD_PRECISION = 17;
// The longest row: three indices and 22 values, each with its comma.
constexpr size_t MAX_ROW_LENGTH = (SolutionSet::NUM_DATA_FIELDS + 3) * (NumberText::MAX_LENGTH + 1) + 1;
// Nodes a worker formats at a time: about 1 MB of text, at most 2 MB.
constexpr int NODES_PER_BLOCK = 2048;

// One node's row, line break included.
char* writeRow(char* out, SolutionSet const& solutionSet, double const* const* fields, int index)
{
    int i = 0;
    int j = 0;
    solutionSet.getMeshIndices(index, i, j);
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
    return out;
}

} // namespace

bool writeFieldsCsv(std::ostream& os, SolutionSet const& solutionSet, int workers, SolutionSet::ParallelRun const& run)
{
    os << "index,i,j";
    for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f)
        os << ',' << SolutionSet::DATA_FIELD_NAMES[f];
    os << '\n';

    double const* fields[SolutionSet::NUM_DATA_FIELDS];
    for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f)
        fields[f] = solutionSet.getData(static_cast<SolutionSet::DataField>(f));
    workers = run ? std::max(1, workers) : 1;
    std::vector<std::unique_ptr<char[]>> blocks(static_cast<size_t>(workers));
    for (auto& block : blocks)
        block.reset(new char[NODES_PER_BLOCK * MAX_ROW_LENGTH]);
    std::vector<size_t> lengths(static_cast<size_t>(workers));
    int const numPoints = solutionSet.getNumPoints();
    // In rounds: every worker formats one block of consecutive nodes, then the blocks go out in order.
    for (int first = 0; first < numPoints && os.good(); first += workers * NODES_PER_BLOCK) {
        auto const formatBlock = [&](int worker) {
            const int begin = std::min(numPoints, first + worker * NODES_PER_BLOCK);
            const int end = std::min(numPoints, begin + NODES_PER_BLOCK);
            char* out = blocks[worker].get();
            for (int index = begin; index < end; ++index)
                out = writeRow(out, solutionSet, fields, index);
            lengths[worker] = static_cast<size_t>(out - blocks[worker].get());
        };
        if (run)
            run(workers, formatBlock);
        else
            formatBlock(0);
        for (int worker = 0; worker < workers; ++worker)
            os.write(blocks[worker].get(), static_cast<std::streamsize>(lengths[worker]));
    }
    return os.good();
}

bool writeFieldsCsvFile(std::string const& fileName, SolutionSet const& solutionSet, std::string& error)
{
    return SafeOutputFile::writeWhole(
        fileName, [&solutionSet](std::ostream& stream) { return writeFieldsCsv(stream, solutionSet); }, error);
}
