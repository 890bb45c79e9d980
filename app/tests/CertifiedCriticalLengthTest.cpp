#include "CertifiedCriticalLength.h"
#include "CriticalLengthOracle.h"
#include "ReferenceRods.h"
#include "SolutionSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <string>
#include <vector>

namespace {

using Oracle = CriticalLengthOracle;

const std::string ORACLE_DIR = std::string(QUELMAR_TEST_DATA_DIR) + "/oracle/";
const double MAX_LENGTH = ReferenceRods::OPTIONS[2];
const double MAX_DET = ReferenceRods::OPTIONS[3];
const double ZERO_MARGIN = ReferenceRods::OPTIONS[1];
// The oracle bisects to below 1e-16 and the certified method locates to about 1e-14: crossings must
// agree to 1e-9 relative, with room for the oracle's rounding of A from the same double data.
const double CROSSING_TOLERANCE = 1e-9;

double certified(double* params, double maxLength = MAX_LENGTH, CriticalLengthEnd* end = nullptr)
{
    CriticalLengthEnd ignored;
    return CertifiedCriticalLength(params, ZERO_MARGIN, maxLength, MAX_DET, nullptr).compute(end ? *end : ignored);
}

// A reference rod's mesh with its parameter blocks.
struct ReferenceMesh {
    SolutionSet solutionSet;
    double params[CLP_SIZE];

    ReferenceMesh(std::string const& rod, int divisions)
    {
        EXPECT_TRUE(ReferenceRods::setUp(rod, divisions, solutionSet)) << rod;
        fillRodParameters(solutionSet, params);
    }

    double* paramsAt(int index)
    {
        fillHelixParameters(solutionSet, index, params);
        return params;
    }
};

struct MeshCase {
    const char* rod;
    int divisions;
    const char* file;
    int expectedNodes; // every node, or the sample the file holds
};

const MeshCase MESH_CASES[] = {
    {"hyperboloid", 30, "hyperboloid-30.txt", 961},
    {"mu1mu2", 30, "mu1mu2-30.txt", 961},
    {"nearstraight", 30, "nearstraight-30.txt", 961},
};

std::string describe(double length)
{
    return Oracle::categoryName(Oracle::categoryOf(length, MAX_LENGTH)) + " " + std::to_string(length);
}

} // namespace

class CertifiedAgainstOracle : public ::testing::TestWithParam<MeshCase>
{
};

// Every node of the mesh: the category exactly, crossings to 1e-9 relative. The summary per category
// and the worst relative error are printed.
TEST_P(CertifiedAgainstOracle, AgreesOnEveryNode)
{
    const MeshCase& c = GetParam();
    const std::vector<ReferenceRods::Reference> references = ReferenceRods::read(ORACLE_DIR + c.file);
    ASSERT_EQ(static_cast<int>(references.size()), c.expectedNodes) << c.file;
    ReferenceMesh mesh(c.rod, c.divisions);
    std::map<std::string, int> agreed;
    int disagreed = 0;
    double worstError = 0.0;
    for (ReferenceRods::Reference const& reference : references) {
        ASSERT_FALSE(std::isnan(reference.length)) << "the oracle could not certify node " << reference.index;
        const double length = certified(mesh.paramsAt(reference.index));
        const Oracle::Category category = Oracle::categoryOf(reference.length, MAX_LENGTH);
        bool same = Oracle::categoryOf(length, MAX_LENGTH) == category;
        if (same && category == Oracle::CROSSING) {
            const double error = std::fabs(length - reference.length) / reference.length;
            worstError = std::max(worstError, error);
            same = error <= CROSSING_TOLERANCE;
        }
        if (same) {
            ++agreed[Oracle::categoryName(category)];
            continue;
        }
        ++disagreed;
        ADD_FAILURE() << c.rod << " node " << reference.index << ": certified " << describe(length) << ", oracle "
                      << describe(reference.length);
    }
    std::string summary;
    for (auto const& entry : agreed)
        summary += " " + entry.first + ": " + std::to_string(entry.second) + ";";
    std::printf("[ oracle   ] %s %d x %d, nodes agreeing:%s disagreeing: %d; worst crossing error %.2e\n", c.rod,
                c.divisions, c.divisions, summary.c_str(), disagreed, worstError);
    EXPECT_EQ(disagreed, 0);
}

INSTANTIATE_TEST_SUITE_P(ReferenceMeshes, CertifiedAgainstOracle, ::testing::ValuesIn(MESH_CASES),
                         [](::testing::TestParamInfo<MeshCase> const& info) {
                             return std::string(info.param.rod) + std::to_string(info.param.divisions);
                         });

// The reference files are the oracle's output: a few nodes of each, one of every category, are
// computed again by the oracle and must match their lines exactly.
TEST(CriticalLengthOracleTest, ReferenceFilesComeFromTheOracle)
{
    struct Case {
        const char* rod;
        const char* file;
        int index;
        const char* what;
    };
    const Case cases[] = {
        {"hyperboloid", "hyperboloid-30.txt", 0, "straight rod"},
        {"hyperboloid", "hyperboloid-30.txt", 840, "crossing the integrating method missed"},
        {"hyperboloid", "hyperboloid-30.txt", 17, "crossing near the zero band"},
        {"mu1mu2", "mu1mu2-30.txt", 80, "beyond the maximal determinant"},
        {"mu1mu2", "mu1mu2-30.txt", 40, "crossing"},
        {"nearstraight", "nearstraight-30.txt", 32, "next to a straight rod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rod) + " node " + std::to_string(c.index) + ": " + c.what);
        const std::vector<ReferenceRods::Reference> references = ReferenceRods::read(ORACLE_DIR + c.file);
        ASSERT_GT(static_cast<int>(references.size()), c.index);
        ASSERT_EQ(references[c.index].index, c.index);
        ReferenceMesh mesh(c.rod, 30);
        const Oracle::Answer answer = Oracle::compute(mesh.paramsAt(c.index), ZERO_MARGIN, MAX_LENGTH, MAX_DET);
        EXPECT_EQ(answer.length, references[c.index].length);
        EXPECT_EQ(answer.precision, references[c.index].precision);
    }
}
