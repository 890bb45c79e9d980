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
#include <limits>
#include <map>
#include <string>
#include <thread>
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
struct ReferenceMesh
{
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

struct MeshCase
{
    const char* rod;
    int divisions;
    const char* file;
    int expectedNodes; // every node, or the sample the file holds
};

const MeshCase MESH_CASES[] = {
    {"hyperboloid", 30, "hyperboloid-30.txt", 961},
    {"mu1mu2", 30, "mu1mu2-30.txt", 961},
    {"nearstraight", 30, "nearstraight-30.txt", 961},
    // At 100 x 100 the oracle takes too long for every node (up to seconds each): every 37th node.
    {"hyperboloid", 100, "hyperboloid-100.txt", 276},
    {"mu1mu2", 100, "mu1mu2-100.txt", 276},
    {"nearstraight", 100, "nearstraight-100.txt", 276},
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
    struct Case
    {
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
        {"nearstraight", "nearstraight-30.txt", 32, "+inf next to a straight rod"},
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

// Maximal lengths just before and just after the first conjugate point of the oracle: the certified
// method must report the maximal length, then the root itself (a long arc, a close root pair, a
// node next to the straight rods).
TEST(CertifiedCriticalLengthTest, MaximalLengthJustBeforeOrAfterTheFirstRoot)
{
    struct Case
    {
        const char* rod;
        int index;
        const char* what;
    };
    const Case cases[] = {
        {"mu1mu2", 0, "long arc: first root near s = 64.3"},
        {"mu1mu2", 387, "two roots about 0.025 apart"},
        {"mu1mu2", 32, "first root near s = 29.3"},
        {"nearstraight", 555, "next to the straight rods, first root near s = 42.0"},
        {"hyperboloid", 840, "root the integrating method misses"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rod) + " node " + std::to_string(c.index) + ": " + c.what);
        const std::string file = std::string(c.rod) + "-30.txt";
        const double root = ReferenceRods::read(ORACLE_DIR + file)[c.index].length;
        ASSERT_EQ(Oracle::categoryOf(root, MAX_LENGTH), Oracle::CROSSING);
        ReferenceMesh mesh(c.rod, 30);
        const double before = root * (1.0 - 1e-9), after = root * (1.0 + 1e-9);
        EXPECT_EQ(certified(mesh.paramsAt(c.index), before), before);
        EXPECT_NEAR(certified(mesh.paramsAt(c.index), after), root, CROSSING_TOLERANCE * root);
    }
}

TEST(CertifiedCriticalLengthTest, StopFlagEndsTheComputationInsideTheNode)
{
    // The first node of the mu1-mu2 mesh stable up to the default maximal length, asked for a huge one
    // without a maximal determinant: it would run up to the work bound.
    ReferenceMesh mesh("mu1mu2", 30);
    int stable = -1;
    for (int index = 0; index < mesh.solutionSet.getNumPoints() && stable < 0; ++index)
        if (certified(mesh.paramsAt(index)) == MAX_LENGTH)
            stable = index;
    ASSERT_GE(stable, 0);
    const double inf = std::numeric_limits<double>::infinity();
    std::atomic<bool> stop{false};
    CriticalLengthEnd end = CriticalLengthEnd::COMPUTED;
    double* params = mesh.paramsAt(stable);
    std::future<double> length = std::async(std::launch::async, [&] {
        return CertifiedCriticalLength(params, ZERO_MARGIN, 1e12, inf, &stop).compute(end);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop.store(true);
    EXPECT_EQ(length.get(), -1.0);
    EXPECT_EQ(end, CriticalLengthEnd::STOPPED);

    // Without a stop the same computation ends at the work bound.
    EXPECT_EQ(CertifiedCriticalLength(params, ZERO_MARGIN, 1e12, inf, nullptr).compute(end), -1.0);
    EXPECT_EQ(end, CriticalLengthEnd::OVER_WORK_BOUND);
}

TEST(CertifiedCriticalLengthTest, ResultEncoding)
{
    ReferenceMesh mesh("hyperboloid", 30);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case
    {
        const char* what;
        int index;
        double u1, u2; // override of the first two components of u, unless NaN
        double zeroMargin, maxLength, maxDet;
        double expected;
    };
    // Node 40: first root near s = 0.695 by the oracle.
    const Case cases[] = {
        {"straight rod node", 0, nan, nan, 1e-10, 200, 1e60, -1.0},
        {"u1, u2 within a wide zero margin", 40, 1e-3, -1e-3, 2e-3, 200, 1e60, -1.0},
        {"negative zero margin acts as its absolute value", 40, 1e-3, -1e-3, -2e-3, 200, 1e60, -1.0},
        {"no root before the maximal length", 40, nan, nan, 1e-10, 0.5, 1e60, 0.5},
        {"maximal determinant passed before the root", 40, nan, nan, 1e-10, 200, 1e-20, inf},
        {"non-finite helix data", 40, nan, inf, 1e-10, 200, 1e60, -1.0},
        {"no positive maximal length", 40, nan, nan, 1e-10, 0.0, 1e60, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double* params = mesh.paramsAt(c.index);
        if (!std::isnan(c.u1))
            params[CLP_U] = c.u1;
        if (!std::isnan(c.u2))
            params[CLP_U + 1] = c.u2;
        CriticalLengthEnd end;
        EXPECT_EQ(CertifiedCriticalLength(params, c.zeroMargin, c.maxLength, c.maxDet, nullptr).compute(end),
                  c.expected);
        EXPECT_EQ(end, CriticalLengthEnd::COMPUTED);
    }
}
