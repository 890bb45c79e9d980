// The writers of files that grow with the mesh (critical lengths, data fields as CSV): the text an
// output stream writes value by value, on whole meshes, reaching the system in a few large writes.
#include "ComputationFiles.h"
#include "FieldsCsv.h"
#include "RunOnThreads.h"
#include "SolutionSet.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const ComputationOptions SOLVER_OPTIONS{1e-10, 1e-10, 200, 1e60};

std::string readFile(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// Write system calls of this process so far.
long writeCalls()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscw:")
            return value;
    return -1;
}

// A computed mesh whose critical lengths hold every kind of value a file meets.
void prepare(SolutionSet& set, SolutionSet::ParametrizType type, int divisions)
{
    set.setParametrizType(type);
    set.setMeshParameters(divisions, divisions);
    set.computeData();
    double const kinds[] = {std::nan(""), 1.0 / 3.0, std::numeric_limits<double>::infinity(),
                            200.0,        0.0,       std::copysign(std::nan(""), -1.0),
                            1e-7,         12.5};
    for (int index = 0; index < set.getNumPoints(); ++index)
        set.setCriticalLength(index, kinds[index % 8] * (1.0 + index * 1e-6));
}

// The fields as an output stream writes them, one value at a time.
std::string streamedFields(SolutionSet const& set)
{
    std::ostringstream text;
    text << "index,i,j";
    for (std::string const& name : SolutionSet::DATA_FIELD_NAMES)
        text << ',' << name;
    text << '\n' << std::setprecision(17);
    for (int index = 0; index < set.getNumPoints(); ++index) {
        int i = 0;
        int j = 0;
        set.getMeshIndices(index, i, j);
        text << index << ',' << i << ',' << j;
        for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f) {
            double const value = set.getData(static_cast<SolutionSet::DataField>(f))[index];
            if (std::isnan(value))
                text << ",nan";
            else
                text << ',' << value;
        }
        text << '\n';
    }
    return text.str();
}

// The value lines of a critical-length file as an output stream writes them.
std::string streamedLengths(SolutionSet const& set)
{
    std::ostringstream text;
    text << std::scientific << std::setprecision(8) << std::right;
    for (int index = 0; index < set.getNumPoints(); ++index) {
        double const length = set.getCriticalLength(index);
        text << std::setw(16) << (std::isnan(length) ? -1.0 : length) << '\n';
    }
    return text.str();
}

struct Mesh
{
    SolutionSet::ParametrizType type;
    int divisions;
};

const Mesh MESHES[] = {{SolutionSet::HYPERBOLOID_PARAMETRIZ, 150}, {SolutionSet::MU1MU2_PARAMETRIZ, 150}};

} // namespace

// Formatted on this thread, and in blocks on several threads (more than one round of blocks).
TEST(LargeFileWrites, FieldsAreTheStreamsTextOnWholeMeshes)
{
    for (Mesh const& mesh : MESHES) {
        SolutionSet set;
        prepare(set, mesh.type, mesh.divisions);
        const std::string expected = streamedFields(set);
        std::ostringstream written;
        ASSERT_TRUE(writeFieldsCsv(written, set));
        EXPECT_TRUE(written.str() == expected) << "parametrization " << mesh.type;
        std::ostringstream inParallel;
        ASSERT_TRUE(writeFieldsCsv(inParallel, set, 3, runOnThreads));
        EXPECT_TRUE(inParallel.str() == expected) << "parametrization " << mesh.type << ", in parallel";
    }
}

TEST(LargeFileWrites, CriticalLengthsAreTheStreamsTextOnWholeMeshes)
{
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    for (Mesh const& mesh : MESHES) {
        SolutionSet set;
        prepare(set, mesh.type, mesh.divisions);
        const std::string path = folder.file("lengths.txt");
        ASSERT_TRUE(writeCriticalLengthData(path, SOLVER_OPTIONS, set, nullptr));
        const std::string text = readFile(path);
        const std::string values = streamedLengths(set);
        ASSERT_GT(text.size(), values.size());
        EXPECT_TRUE(text.compare(text.size() - values.size(), values.size(), values) == 0)
            << "parametrization " << mesh.type;
    }
}

// Today a value costs nothing like a system call: far fewer writes than a thousandth of the nodes.
TEST(LargeFileWrites, ReachTheSystemInFewWrites)
{
    ASSERT_GE(writeCalls(), 0) << "no write count in /proc/self/io";
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    SolutionSet set;
    prepare(set, SolutionSet::MU1MU2_PARAMETRIZ, 300);
    long const bound = set.getNumPoints() / 1000;

    long before = writeCalls();
    ASSERT_TRUE(writeCriticalLengthData(folder.file("lengths.txt"), SOLVER_OPTIONS, set, nullptr));
    EXPECT_LT(writeCalls() - before, bound) << "critical-length file";

    before = writeCalls();
    std::string error;
    ASSERT_TRUE(writeFieldsCsvFile(folder.file("fields.csv"), set, error)) << error;
    EXPECT_LT(writeCalls() - before, bound) << "fields";
}
