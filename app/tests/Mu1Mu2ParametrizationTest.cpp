/*
 * Tests the mu1, mu2 parametrization of a rod: its default stiffness, intrinsic vector, vHat and
 * ranges, how updateParameters checks and repairs a new K and vHat, and the mesh of u points it
 * builds. Each mesh node (i, j) stands for a multiplier mu1 on the first range, spread by
 * param1Distrib, and a multiplier mu2 spaced evenly on the second. The node's u solves K(u - uHat)
 * = mu1 u + mu2 vHat. A multiplier equal to a stiffness makes that system singular, and the mesh
 * then still counts as correct.
 */
#include "Mu1Mu2Parametrization.h"

#include <gtest/gtest.h>

#include <cmath>

using mathora::Matrix3;
using mathora::Vector3;

namespace {

// Builds the diagonal stiffness the tests give and expect. The parametrization reads only the
// first two entries; the third is derived.
Matrix3<double> diagonal(double k1, double k2, double k3)
{
    return Matrix3<double>(k1, 0.0, 0.0, 0.0, k2, 0.0, 0.0, 0.0, k3);
}

} // namespace

TEST(Mu1Mu2Parametrization, ConstructedWithTheDefaultRodAndRanges)
{
    Mu1Mu2Parametrization p;
    EXPECT_EQ(p.getName(), "mu1, mu2 parametrization");
    EXPECT_TRUE(p.getK() == diagonal(0.2, 0.3, 0.5));
    // The inverse of a diagonal K is the diagonal of reciprocals: 1/0.2 = 5, 1/0.5 = 2.
    EXPECT_TRUE(p.getKInv() == diagonal(5, 1 / 0.3, 2));
    EXPECT_TRUE(p.getUHat() == Vector3<double>(0.7, -0.4, 0.6));
    EXPECT_TRUE(p.getVHat() == Vector3<double>(0.3, 0.4, std::sqrt(0.75)));
    EXPECT_EQ(p.getPar1Min(), -1);
    EXPECT_EQ(p.getPar1Max(), 0.12);
    EXPECT_EQ(p.getPar2Min(), -1);
    EXPECT_EQ(p.getPar2Max(), 1);

    // Fifteen flags, compared one by one so that a failure names the input that differs.
    bool const expectedInputs[15] = {true, false, false, false, true, false, false, false,
                                     true, true,  true,  true,  true, true,  false};
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(p.getUsedInputs()[k], expectedInputs[k]) << "input " << k;
}

// One rod handed to updateParameters, with the status it should get and the vHat it should be left
// with.
struct Mu1Mu2ValidationCase
{
    char const* what;
    double k1, k2;
    Vector3<double> vHat;
    SolutionSet::ParamStatus status;
    Vector3<double> vHatAfter; // only checked when the rod is accepted
};

TEST(Mu1Mu2Parametrization, ValidateDerivesOrNormalisesVHat)
{
    // When vHat1² + vHat2² <= 1, vHat3 is replaced by sqrt(1 - vHat1² - vHat2²): 0.09 + 0.16 =
    // 0.25 gives sqrt(0.75). Above 1, the pair is divided by its norm, vHat3 becomes 0 and the
    // status is PS_FIXED: (3, 4) / 5 = (0.6, 0.8). Since k3 is taken as 1 - k1 - k2, k1 + k2 > 1
    // or a negative k1 or k2 is rejected as not SPD.
    const Mu1Mu2ValidationCase cases[] = {
        {"vHat3 derived", 0.25, 0.3, {0.3, 0.4, 7}, SolutionSet::PS_CORRECT_CHANGED, {0.3, 0.4, std::sqrt(0.75)}},
        {"vHat1, vHat2 = 0 gives e3", 0.2, 0.3, {0, 0, 0}, SolutionSet::PS_CORRECT_CHANGED, {0, 0, 1}},
        {"(3, 4) is normalised to (0.6, 0.8, 0)", 0.2, 0.3, {3, 4, 0}, SolutionSet::PS_FIXED, {0.6, 0.8, 0}},
        {"(1, 1) is normalised without NaN",
         0.2,
         0.3,
         {1, 1, 5},
         SolutionSet::PS_FIXED,
         {std::sqrt(0.5), std::sqrt(0.5), 0}},
        {"(59, 57) normalised sums to just above 1: vHat3 is 0, not NaN",
         0.2,
         0.3,
         {59, 57, 0},
         SolutionSet::PS_FIXED,
         {59 / std::sqrt(6730.0), 57 / std::sqrt(6730.0), 0}},
        {"k1 + k2 = 1 leaves k3 = 0: accepted",
         0.6,
         0.4,
         {0.3, 0.4, 0},
         SolutionSet::PS_CORRECT_CHANGED,
         {0.3, 0.4, std::sqrt(0.75)}},
        {"k1 + k2 > 1", 0.6, 0.5, {0.3, 0.4, 0}, SolutionSet::PS_K_NOT_SPD, {}},
        {"negative k1", -0.1, 0.5, {0.3, 0.4, 0}, SolutionSet::PS_K_NOT_SPD, {}},
        {"negative k2", 0.1, -0.5, {0.3, 0.4, 0}, SolutionSet::PS_K_NOT_SPD, {}},
    };
    for (Mu1Mu2ValidationCase const& c : cases) {
        Mu1Mu2Parametrization p;
        // The 42 in K(2,2) is never read, because k3 is derived from k1 and k2.
        Matrix3<double> K = diagonal(c.k1, c.k2, 42);
        Vector3<double> uHat(0.7, -0.4, 0.6);
        Vector3<double> vHat = c.vHat;
        // K, uHat and vHat are passed by reference, and vHat is checked afterwards for the
        // repaired value written back into it.
        SolutionSet::ParamUpdateStatus result = p.updateParameters(K, uHat, vHat);
        EXPECT_EQ(result.first, c.status) << c.what;
        EXPECT_EQ(result.second, SolutionSet::UNCLASSIFIED_SURFACE) << c.what;
        // A rejected rod leaves the default stiffness stored.
        if (SolutionSet::isError(result.first)) {
            EXPECT_TRUE(p.getK() == diagonal(0.2, 0.3, 0.5)) << c.what;
            continue;
        }
        // Normalisation divides by a norm: rounding only. The stored vHat3 is derived again
        // from the rounded vHat1, vHat2: the square root of a rounding error, up to 1.5e-8.
        EXPECT_TRUE(vHat.compare(c.vHatAfter, 1e-15)) << c.what;
        EXPECT_TRUE(p.getVHat().compare(c.vHatAfter, 2e-8)) << c.what;
        EXPECT_FALSE(std::isnan(p.getVHat()[2])) << c.what;
        // 0.2 + 0.3 gives k3 = 0.5, and k1 = 0.6, k2 = 0.4 gives exactly 0.
        EXPECT_EQ(p.getK()[2][2], 1 - c.k1 - c.k2) << c.what;
    }
}

TEST(Mu1Mu2Parametrization, UpdateLooksOnlyAtTheInputsItUses)
{
    Mu1Mu2Parametrization p;
    Matrix3<double> K = diagonal(0.2, 0.3, 0.9); // K(2,2) is derived, not read
    Vector3<double> uHat(0.7, -0.4, 0.6);
    Vector3<double> vHat(0.3, 0.4, -1); // vHat3 is derived, not read
    SolutionSet::ParamUpdateStatus result = p.updateParameters(K, uHat, vHat);
    // Every entry that is read matches the default rod, so nothing changes.
    EXPECT_EQ(result.first, SolutionSet::PS_CORRECT_UNCHANGED);
    EXPECT_EQ(result.second, 0);
}

TEST(Mu1Mu2Parametrization, FirstRangeFollowsTheSmallestStiffness)
{
    Mu1Mu2Parametrization p;
    Matrix3<double> K = diagonal(0.1, 0.3, 0);
    Vector3<double> uHat(0.7, -0.4, 0.6);
    Vector3<double> vHat(0.3, 0.4, 0);
    p.updateParameters(K, uHat, vHat);
    // After the update, k1 = 0.1, k2 = 0.3 and the derived k3 = 0.6, so the smallest stiffness,
    // 0.1, bounds the first range.
    EXPECT_EQ(p.getPar1Max(), 0.1);
    // Asking for more than the bound is clamped and reported as a change.
    EXPECT_TRUE(p.setParamRanges(-1, 0.5, -1, 1));
    EXPECT_EQ(p.getPar1Max(), 0.1);
}

TEST(Mu1Mu2Parametrization, Param1DistribMapsTheUnitIntervalOntoItself)
{
    // The end points of the unit interval map to themselves: 0 exactly, 1 up to rounding.
    EXPECT_EQ(Mu1Mu2Parametrization::param1Distrib(0), 0);
    EXPECT_NEAR(Mu1Mu2Parametrization::param1Distrib(1), 1, 1e-15);
    // Published value to 5 digits.
    EXPECT_NEAR(Mu1Mu2Parametrization::param1Distrib(0.5), 0.88441, 5e-6);
}

TEST(Mu1Mu2Parametrization, MeshNodesSolveTheEquilibriumForTheirMultipliers)
{
    Mu1Mu2Parametrization p;
    int const hDiv = 10;
    int const vDiv = 10;
    Matrix3<double> const& K = p.getK();
    for (int i = 0; i <= hDiv; ++i) {
        for (int j = 0; j <= vDiv; ++j) {
            // Node i takes mu1 on [-1, 0.12], spread by param1Distrib(i / 10), and node j takes
            // mu2 on [-1, 1] in steps of 0.2, matching the default ranges.
            double mu1 = -1 + 1.12 * Mu1Mu2Parametrization::param1Distrib(i / 10.0);
            double mu2 = -1 + 0.2 * j;
            Vector3<double> u = p.computeUPoint(i, hDiv, j, vDiv);
            // The residual of the equilibrium K(u - uHat) - mu1 u - mu2 vHat should vanish at
            // every node.
            Vector3<double> residual = K * (u - p.getUHat()) - u * mu1 - p.getVHat() * mu2;
            // The solve of a diagonal system with pivots >= 0.08: rounding only.
            EXPECT_LT(residual.getNorm(), 1e-14) << "node " << i << ", " << j;
        }
    }
    EXPECT_TRUE(p.isMeshCorrect());
}

TEST(Mu1Mu2Parametrization, SingularMultiplierGivesTheStraightRod)
{
    Mu1Mu2Parametrization p;
    // mu1 = 0.2 = k1 at the top of the first range makes K - mu1*I singular.
    p.setParamRanges(-1, 0.2, -1, 1);
    // i = 10 of 10 gives param1Distrib(1) = 1 and so mu1 = 0.2, equal to k1; the expected u is the
    // zero vector.
    Vector3<double> u = p.computeUPoint(10, 10, 3, 10);
    EXPECT_TRUE(u == Vector3<double>(0, 0, 0));
    EXPECT_TRUE(p.isMeshCorrect());
}
