#include "CertifiedCriticalLength.h"
#include "ClampedStraightRod.h"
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
double const MAX_LENGTH = ReferenceRods::OPTIONS.maxLength;
double const MAX_DET = ReferenceRods::OPTIONS.maxDet;
double const ZERO_MARGIN = ReferenceRods::OPTIONS.zeroMargin;
// The oracle bisects to below 1e-16 and the certified method locates to about 1e-14: crossings must
// agree to 1e-9 relative, with room for the oracle's rounding of A from the same double data.
double const CROSSING_TOLERANCE = 1e-9;

double certified(double* params, double maxLength = MAX_LENGTH, CriticalLengthEnd* end = nullptr)
{
    CriticalLengthEnd ignored;
    ComputationOptions options = ReferenceRods::OPTIONS;
    options.maxLength = maxLength;
    return CertifiedCriticalLength(params, options, nullptr).compute(end ? *end : ignored);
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

    // A family next to the straight rod (ReferenceRods::setUpFamily).
    ReferenceMesh(std::string const& family, double parameter)
    {
        EXPECT_TRUE(ReferenceRods::setUpFamily(family, parameter, solutionSet)) << family;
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
    char const* rod;
    int divisions;
    char const* file;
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

// The families next to the straight rod whose reference files the suite holds: the smallest parameters,
// and those where the method failed before its pairs were scaled.
struct FamilyCase
{
    char const* family;
    char const* parameter; // as in the file's name
};

const FamilyCase FAMILY_CASES[] = {
    {"isotropic", "1e-05"},   {"isotropic", "1e-06"}, {"isotropic", "1e-09"},
    {"anisotropic", "1e-09"}, {"twisted", "1e-09"},   {"compression", "1e-04"},
    {"compression", "1e-06"}, {"tension", "1e-05"},   {"tension", "1e-06"},
};

std::string describe(double length)
{
    return Oracle::categoryName(Oracle::categoryOf(length, MAX_LENGTH)) + " " + std::to_string(length);
}

// Every referenced node: the category exactly, crossings to 1e-9 relative. Prints the summary per category
// and the worst relative error; returns the number of nodes that disagree.
int compareWithOracle(std::string const& label, ReferenceMesh& mesh,
                      std::vector<ReferenceRods::Reference> const& references)
{
    std::map<std::string, int> agreed;
    int disagreed = 0;
    double worstError = 0.0;
    for (ReferenceRods::Reference const& reference : references) {
        EXPECT_FALSE(std::isnan(reference.length)) << "the oracle could not certify node " << reference.index;
        double const length = certified(mesh.paramsAt(reference.index));
        const Oracle::Category category = Oracle::categoryOf(reference.length, MAX_LENGTH);
        bool same = Oracle::categoryOf(length, MAX_LENGTH) == category;
        if (same && category == Oracle::CROSSING) {
            double const error = std::fabs(length - reference.length) / reference.length;
            worstError = std::max(worstError, error);
            same = error <= CROSSING_TOLERANCE;
        }
        if (same) {
            ++agreed[Oracle::categoryName(category)];
            continue;
        }
        ++disagreed;
        ADD_FAILURE() << label << " node " << reference.index << ": certified " << describe(length) << ", oracle "
                      << describe(reference.length);
    }
    std::string summary;
    for (auto const& entry : agreed)
        summary += " " + entry.first + ": " + std::to_string(entry.second) + ";";
    std::printf("[ oracle   ] %s, nodes agreeing:%s disagreeing: %d; worst crossing error %.2e\n", label.c_str(),
                summary.c_str(), disagreed, worstError);
    return disagreed;
}

// The oracle computes the node of the mesh again and gets its line of the reference file exactly.
void expectOracleReproduces(ReferenceMesh& mesh, std::string const& file, int index)
{
    const std::vector<ReferenceRods::Reference> references = ReferenceRods::read(ORACLE_DIR + file);
    ASSERT_GT(static_cast<int>(references.size()), index);
    ASSERT_EQ(references[index].index, index);
    const Oracle::Answer answer = Oracle::compute(mesh.paramsAt(index), ZERO_MARGIN, MAX_LENGTH, MAX_DET);
    EXPECT_EQ(answer.length, references[index].length);
    EXPECT_EQ(answer.precision, references[index].precision);
}

} // namespace

class CertifiedAgainstOracle : public ::testing::TestWithParam<MeshCase>
{
};

// Every node of the mesh: the category exactly, crossings to 1e-9 relative. The summary per category
// and the worst relative error are printed.
TEST_P(CertifiedAgainstOracle, AgreesOnEveryNode)
{
    MeshCase const& c = GetParam();
    const std::vector<ReferenceRods::Reference> references = ReferenceRods::read(ORACLE_DIR + c.file);
    ASSERT_EQ(static_cast<int>(references.size()), c.expectedNodes) << c.file;
    ReferenceMesh mesh(c.rod, c.divisions);
    const std::string label = std::string(c.rod) + " " + std::to_string(c.divisions) + " x "
                              + std::to_string(c.divisions);
    EXPECT_EQ(compareWithOracle(label, mesh, references), 0);
}

INSTANTIATE_TEST_SUITE_P(ReferenceMeshes, CertifiedAgainstOracle, ::testing::ValuesIn(MESH_CASES),
                         [](::testing::TestParamInfo<MeshCase> const& info) {
                             return std::string(info.param.rod) + std::to_string(info.param.divisions);
                         });

class CertifiedNextToStraightRods : public ::testing::TestWithParam<FamilyCase>
{
};

// Nearly straight helices down to 10 x the zero margin (isotropic, anisotropic, under huge twisting
// moments) and huge forces next to the hyperboloid's straight line: every node as the oracle has it.
TEST_P(CertifiedNextToStraightRods, AgreesOnEveryNode)
{
    FamilyCase const& c = GetParam();
    const std::string file = std::string(c.family) + "-" + c.parameter + ".txt";
    const std::vector<ReferenceRods::Reference> references = ReferenceRods::read(ORACLE_DIR + file);
    ReferenceMesh mesh(c.family, std::stod(c.parameter));
    ASSERT_EQ(static_cast<int>(references.size()), mesh.solutionSet.getNumPoints()) << file;
    EXPECT_EQ(compareWithOracle(std::string(c.family) + " " + c.parameter, mesh, references), 0);
}

INSTANTIATE_TEST_SUITE_P(Families, CertifiedNextToStraightRods, ::testing::ValuesIn(FAMILY_CASES),
                         [](::testing::TestParamInfo<FamilyCase> const& info) {
                             std::string name = std::string(info.param.family) + info.param.parameter;
                             std::replace(name.begin(), name.end(), '-', 'm');
                             return name;
                         });

// Nearly straight isotropic helices approach the clamped straight rod under the same tension and twisting
// moment as eps^2 (eps ~ |u1|): first conjugate points within 10 eps^2 relative of its closed form (plus
// double rounding), and no crossing where the closed form has no conjugate point.
TEST(CertifiedCriticalLengthTest, NearlyStraightIsotropicHelicesApproachTheClosedForm)
{
    for (double eps : {1e-2, 1e-3, 1e-4, 1e-7}) {
        ReferenceMesh mesh("isotropic", eps);
        double const bending = 1.0 / mesh.params[CLP_K_INV];
        int crossings = 0;
        for (int index = 0; index < mesh.solutionSet.getNumPoints(); ++index) {
            SCOPED_TRACE("eps " + std::to_string(eps) + " node " + std::to_string(index));
            double* params = mesh.paramsAt(index);
            double const closedForm = ClampedStraightRod::firstConjugateLength(bending, params[CLP_N + 2],
                                                                               params[CLP_M + 2]);
            double const length = certified(params);
            if (std::isinf(closedForm)) {
                EXPECT_NE(Oracle::categoryOf(length, MAX_LENGTH), Oracle::CROSSING) << length;
                continue;
            }
            ++crossings;
            EXPECT_NEAR(length, closedForm, (10.0 * eps * eps + 1e-12) * closedForm);
        }
        EXPECT_EQ(crossings, 14);
    }
}

TEST(ClampedStraightRodTest, ClassicalCases)
{
    double const pi = 3.14159265358979323846;
    // Euler's clamped column under P = 0.1 with a = 0.3: 2 pi sqrt(3).
    EXPECT_NEAR(ClampedStraightRod::firstConjugateLength(0.3, -0.1, 0.0), 2.0 * pi * std::sqrt(3.0), 1e-12);
    // Tension at least M^2 / 4a: no conjugate point.
    EXPECT_TRUE(std::isinf(ClampedStraightRod::firstConjugateLength(0.3, 0.25 * 0.25 / 1.2 + 1e-9, 0.25)));
    // Twist shortens a compressed column.
    EXPECT_LT(ClampedStraightRod::firstConjugateLength(0.3, -0.1, 0.2), 2.0 * pi * std::sqrt(3.0));
}

// A straight rod along a vHat other than e3 (u parallel to vHat, so u1 is not within the zero margin):
// X is singular along the whole arc and no count can be trusted. The node gets no length, counted with
// those over the work bound, rather than a length that is not certified.
TEST(CertifiedCriticalLengthTest, NodeWithoutATrustedCountGetsNoLength)
{
    double params[CLP_SIZE] = {};
    for (int k = 0; k < 3; ++k)
        params[CLP_K_INV + 4 * k] = k == 2 ? 2.5 : 1.0 / 0.3;
    double const vHat[3] = {0.6, 0.0, 0.8};
    for (int k = 0; k < 3; ++k) {
        params[CLP_V_HAT + k] = vHat[k];
        params[CLP_U + k] = 2.0 * vHat[k];
        params[CLP_N + k] = -0.1 * vHat[k];
    }
    CriticalLengthEnd end = CriticalLengthEnd::COMPUTED;
    EXPECT_EQ(certified(params, MAX_LENGTH, &end), -1.0);
    EXPECT_EQ(end, CriticalLengthEnd::OVER_WORK_BOUND);
}

// The reference files are the oracle's output: a few nodes of each, one of every category, are
// computed again by the oracle and must match their lines exactly.
TEST(CriticalLengthOracleTest, ReferenceFilesComeFromTheOracle)
{
    struct Case
    {
        char const* rod;
        char const* file;
        int index;
        char const* what;
    };
    const Case cases[] = {
        {"hyperboloid", "hyperboloid-30.txt", 0, "straight rod"},
        {"hyperboloid", "hyperboloid-30.txt", 840, "crossing the integrating method missed"},
        {"hyperboloid", "hyperboloid-30.txt", 17, "crossing near the zero band"},
        {"mu1mu2", "mu1mu2-30.txt", 80, "beyond the maximal determinant"},
        {"mu1mu2", "mu1mu2-30.txt", 40, "crossing"},
        {"nearstraight", "nearstraight-30.txt", 32, "+inf next to a straight rod"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.rod) + " node " + std::to_string(c.index) + ": " + c.what);
        ReferenceMesh mesh(c.rod, 30);
        expectOracleReproduces(mesh, c.file, c.index);
    }
}

TEST(CriticalLengthOracleTest, FamilyReferenceFilesComeFromTheOracle)
{
    struct Case
    {
        char const* family;
        char const* parameter;
        int index;
        char const* what;
    };
    const Case cases[] = {
        {"isotropic", "1e-06", 0, "Euler's column, nearly straight"},
        {"compression", "1e-06", 3, "compression of 2e6 next to the hyperboloid's straight line"},
        {"tension", "1e-05", 1, "+inf under a tension of 9e5"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.parameter + " node " + std::to_string(c.index) + ": " + c.what);
        ReferenceMesh mesh(c.family, std::stod(c.parameter));
        expectOracleReproduces(mesh, std::string(c.family) + "-" + c.parameter + ".txt", c.index);
    }
}

// Maximal lengths just before and just after the first conjugate point of the oracle: the certified
// method must report the maximal length, then the root itself (a long arc, a close root pair, a
// node next to the straight rods).
TEST(CertifiedCriticalLengthTest, MaximalLengthJustBeforeOrAfterTheFirstRoot)
{
    struct Case
    {
        char const* rod;
        int index;
        char const* what;
    };
    const Case cases[] = {
        {"mu1mu2", 0, "long arc: first root near s = 64.3"},
        {"mu1mu2", 387, "two roots about 0.025 apart"},
        {"mu1mu2", 32, "first root near s = 29.3"},
        {"nearstraight", 555, "next to the straight rods, first root near s = 42.0"},
        {"hyperboloid", 840, "root the integrating method misses"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.rod) + " node " + std::to_string(c.index) + ": " + c.what);
        const std::string file = std::string(c.rod) + "-30.txt";
        double const root = ReferenceRods::read(ORACLE_DIR + file)[c.index].length;
        ASSERT_EQ(Oracle::categoryOf(root, MAX_LENGTH), Oracle::CROSSING);
        ReferenceMesh mesh(c.rod, 30);
        double const before = root * (1.0 - 1e-9), after = root * (1.0 + 1e-9);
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
    double const inf = std::numeric_limits<double>::infinity();
    const ComputationOptions unbounded{ReferenceRods::OPTIONS.ivpAccuracy, ZERO_MARGIN, 1e12, inf};
    std::atomic<bool> stop{false};
    CriticalLengthEnd end = CriticalLengthEnd::COMPUTED;
    double* params = mesh.paramsAt(stable);
    std::future<double> length = std::async(
        std::launch::async, [&] { return CertifiedCriticalLength(params, unbounded, &stop).compute(end); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop.store(true);
    EXPECT_EQ(length.get(), -1.0);
    EXPECT_EQ(end, CriticalLengthEnd::STOPPED);

    // Without a stop the same computation ends at the work bound.
    EXPECT_EQ(CertifiedCriticalLength(params, unbounded, nullptr).compute(end), -1.0);
    EXPECT_EQ(end, CriticalLengthEnd::OVER_WORK_BOUND);
}

TEST(CertifiedCriticalLengthTest, ResultEncoding)
{
    ReferenceMesh mesh("hyperboloid", 30);
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::nan("");
    struct Case
    {
        char const* what;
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
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        double* params = mesh.paramsAt(c.index);
        if (!std::isnan(c.u1))
            params[CLP_U] = c.u1;
        if (!std::isnan(c.u2))
            params[CLP_U + 1] = c.u2;
        CriticalLengthEnd end;
        const ComputationOptions options{ReferenceRods::OPTIONS.ivpAccuracy, c.zeroMargin, c.maxLength, c.maxDet};
        EXPECT_EQ(CertifiedCriticalLength(params, options, nullptr).compute(end), c.expected);
        EXPECT_EQ(end, CriticalLengthEnd::COMPUTED);
    }
}
