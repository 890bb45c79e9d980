#include "CriticalLengthFileWriter.h"

#include "ComputationFiles.h"
#include "SolutionSet.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const ComputationOptions OPTIONS{1e-9, 1e-11, 150.0, 1e50};

std::string readFile(std::string const& name)
{
    std::ifstream file(name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// A file written in pieces as the lengths become known has the bytes of the file written at once: for
// one piece, single lines and uneven runs (NaN, -1, +inf, tiny and huge values among them).
TEST(CriticalLengthFileWriter, AFileWrittenInPiecesIsTheFileWrittenAtOnce)
{
    TemporaryFolder folder("quelmar-writer");
    ASSERT_TRUE(folder.isValid());
    SolutionSet solutionSet;
    solutionSet.setMeshParameters(20, 15);
    solutionSet.computeData();
    const int numPoints = solutionSet.getNumPoints();
    std::vector<double> lengths(static_cast<size_t>(numPoints));
    for (int index = 0; index < numPoints; ++index)
        lengths[index] = std::ldexp(1.0 + index / 7.0, index % 61 - 30);
    lengths[3] = NAN;
    lengths[4] = -1.0;
    lengths[5] = INFINITY;
    lengths[6] = 5e-324;
    const std::string whole = folder.path() + "/whole.txt";
    ASSERT_TRUE(writeCriticalLengthData(whole, OPTIONS, solutionSet, lengths.data()));
    const std::vector<std::vector<int>> splits = {{numPoints}, {1, 2, 3, numPoints}, {0, 17, 17, 200, numPoints}};
    for (std::vector<int> const& ends : splits) {
        const std::string pieces = folder.path() + "/pieces.txt";
        CriticalLengthFileWriter writer;
        ASSERT_TRUE(writer.open(pieces, OPTIONS, solutionSet));
        int begin = 0;
        for (int end : ends) {
            writer.append(lengths.data(), begin, end);
            begin = end;
        }
        ASSERT_TRUE(writer.close()) << writer.error();
        EXPECT_EQ(readFile(pieces), readFile(whole)) << ends.size() << " pieces";
    }
}

// A file that cannot be created is refused at open() with the system's reason.
TEST(CriticalLengthFileWriter, AFileThatCannotBeCreatedIsRefusedWithTheReason)
{
    SolutionSet solutionSet;
    solutionSet.setMeshParameters(3, 3);
    solutionSet.computeData();
    CriticalLengthFileWriter writer;
    EXPECT_FALSE(writer.open("/nonexistent-quelmar-folder/lengths.txt", OPTIONS, solutionSet));
    EXPECT_EQ(writer.error(), "No such file or directory");
    EXPECT_FALSE(writer.close());
}
