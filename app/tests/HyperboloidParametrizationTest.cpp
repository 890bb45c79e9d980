/*
 * Tests of HyperboloidParametrization covering the default rod and ranges it is built with, how
 * validateParameters corrects or refuses a stiffness K and vHat, and how findUsType classifies
 * every row of its surface table. Further tests check that updateParameters keeps the stored rod
 * on refusal and detects a changed vHat, and that setParamRanges clamps the second range. The mesh
 * tests check that every node of a 100 x 100 mesh satisfies the quadric built from K and uHat, and
 * that isMeshCorrect stays false until reset. Every test except the classification table builds
 * its own parametrization, so no state leaks between tests.
 */
#include "HyperboloidParametrization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using mathora::Matrix3;
using mathora::Vector3;

namespace {

// The symmetric K with K(0,1) = 0 that the hyperboloid parametrization reads.
Matrix3<double> stiffness(double k1, double k2, double k3, double k13, double k23)
{
    // K is symmetric, so the result is the same whether Matrix3 fills its nine entries by rows or
    // by columns.
    return Matrix3<double>(k1, 0.0, k13, 0.0, k2, k23, k13, k23, k3);
}

Matrix3<double> defaultK()
{
    // The constructor test expects these same five entries in a default-built parametrization, so
    // rods built from defaultK compare equal to the stored one.
    return stiffness(1.0, 1.5, 1.2, 0.5, 0.6);
}

} // namespace

TEST(HyperboloidParametrization, ConstructedWithTheDefaultRodAndRanges)
{
    HyperboloidParametrization p;
    EXPECT_EQ(p.getName(), "hyperboloid parametrization");
    EXPECT_TRUE(p.getK() == defaultK());
    EXPECT_TRUE(p.getUHat() == Vector3<double>(0.7, -0.4, 0.6));
    EXPECT_TRUE(p.getVHat() == Vector3<double>(0, 0, 1));
    EXPECT_EQ(p.getPar1Min(), -10);
    EXPECT_EQ(p.getPar1Max(), 10);
    EXPECT_EQ(p.getPar2Min(), 0);
    EXPECT_EQ(p.getPar2Max(), 1);
    // KInv is the inverse of K (rounding of a 3x3 inverse: 1e-12).
    EXPECT_TRUE((p.getK() * p.getKInv()).compare(Matrix3<double>(true), 1e-12));

    // The parametrization reports exactly these 15 flags in this order; each index is checked on
    // its own, so a failure names the input that differs.
    bool const expectedInputs[15] = {true, false, true, false, true,  true,  false, false,
                                     true, true,  true, true,  false, false, false};
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(p.getUsedInputs()[k], expectedInputs[k]) << "input " << k;
}

// One validation row: K and vHat are fed to validateParameters, which may rewrite them in place,
// so the row also holds the expected K(2,2) and vHat afterwards.
struct ValidationCase
{
    char const* what;
    Matrix3<double> K;
    Vector3<double> vHat;
    SolutionSet::ParamStatus status;
    SolutionSet::USurfaceType type;
    double k3After; // K(2,2) as it comes back
    Vector3<double> vHatAfter;
};

// With K(0,1) = 0 and positive k1 and k2, K is positive definite only when k3 > k13²/k1 + k23²/k2.
// For 1, 1.5, 0.5 and 0.6 this is 0.25 + 0.24 = 0.49, hence the corrected 0.4901.
TEST(HyperboloidParametrization, ValidateCorrectsOrRejectsTheRod)
{
    Vector3<double> const e3(0, 0, 1);
    const ValidationCase cases[] = {
        {"default rod is accepted", defaultK(), e3, SolutionSet::PS_CORRECT_CHANGED, SolutionSet::HYPERBOLOID, 1.2, e3},
        {"k3 below getMinK3 = 0.49 is raised to 0.4901", stiffness(1, 1.5, 0.3, 0.5, 0.6), e3, SolutionSet::PS_FIXED,
         SolutionSet::HYPERBOLOID, 0.4901, e3},
        {"k3 equal to getMinK3 is raised as well", stiffness(1, 1.5, 0.49, 0.5, 0.6), e3, SolutionSet::PS_FIXED,
         SolutionSet::HYPERBOLOID, 0.4901, e3},
        {"vHat other than e3 is replaced", defaultK(), Vector3<double>(0.3, 0.4, 0.5), SolutionSet::PS_FIXED,
         SolutionSet::HYPERBOLOID, 1.2, e3},
        {"k13 = 0 makes a hyperbolic paraboloid", stiffness(1, 1.5, 1.2, 0, 0.6), e3,
         SolutionSet::PS_WRONG_U_SURFACE_TYPE, SolutionSet::HYPERBOLIC_PARABOLOID, 1.2, e3},
        {"k1 = k2 makes a hyperbolic paraboloid", stiffness(1, 1, 1.2, 0.5, 0.6), e3,
         SolutionSet::PS_WRONG_U_SURFACE_TYPE, SolutionSet::HYPERBOLIC_PARABOLOID, 1.2, e3},
        // No k3 makes these positive definite: refused, nothing corrected.
        {"k1 = 0", stiffness(0, 1.5, 1.2, 0.5, 0.6), e3, SolutionSet::PS_K_NOT_SPD, SolutionSet::UNCLASSIFIED_SURFACE,
         1.2, e3},
        {"k2 = 0", stiffness(1, 0, 1.2, 0.5, 0.6), e3, SolutionSet::PS_K_NOT_SPD, SolutionSet::UNCLASSIFIED_SURFACE,
         1.2, e3},
        {"K = -I", stiffness(-1, -1, -1, 0, 0), e3, SolutionSet::PS_K_NOT_SPD, SolutionSet::UNCLASSIFIED_SURFACE, -1,
         e3},
        {"negative k1 with a large k3", stiffness(-1, 1.5, 10, 0.5, 0.6), e3, SolutionSet::PS_K_NOT_SPD,
         SolutionSet::UNCLASSIFIED_SURFACE, 10, e3},
        {"k13 so large that the bound for k3 overflows", stiffness(1, 1.5, 1.2, 1e200, 0.6), e3,
         SolutionSet::PS_K_NOT_SPD, SolutionSet::UNCLASSIFIED_SURFACE, 1.2, e3},
    };
    for (ValidationCase const& c : cases) {
        HyperboloidParametrization p;
        // Copies, because validateParameters takes K and vHat by reference and the checks below
        // read back what it wrote into them.
        Matrix3<double> K = c.K;
        Vector3<double> uHat(0.7, -0.4, 0.6);
        Vector3<double> vHat = c.vHat;
        SolutionSet::ParamUpdateStatus result = p.validateParameters(K, uHat, vHat);
        EXPECT_EQ(result.first, c.status) << c.what;
        EXPECT_EQ(result.second, c.type) << c.what;
        // The correction adds exactly 0.0001 to a sum of two quotients: rounding only.
        EXPECT_NEAR(K[2][2], c.k3After, 1e-12) << c.what;
        EXPECT_TRUE(vHat == c.vHatAfter) << c.what;
    }
}

// One classification row: the four entries of K that vary, uHat, and the surface type the table
// gives.
struct SurfaceCase
{
    char const* row;
    double k1, k2, k13, k23;
    Vector3<double> uHat;
    SolutionSet::USurfaceType type;
};

TEST(HyperboloidParametrization, FindUsTypeClassifiesEveryRowOfTheTable)
{
    // Delta = k2*k13*u2 - k1*k23*u1.
    const SurfaceCase cases[] = {
        {"delta != 0, k1 = k2", 1, 1, 0.5, 0.6, {0.7, -0.4, 0.6}, SolutionSet::HYPERBOLIC_PARABOLOID},
        {"delta != 0, k13 = 0", 1, 1.5, 0, 0.6, {0.7, -0.4, 0.6}, SolutionSet::HYPERBOLIC_PARABOLOID},
        {"delta != 0, k23 = 0", 1, 1.5, 0.5, 0, {0.7, -0.4, 0.6}, SolutionSet::HYPERBOLIC_PARABOLOID},
        {"delta != 0, generic", 1, 1.5, 0.5, 0.6, {0.7, -0.4, 0.6}, SolutionSet::HYPERBOLOID},
        {"delta = 0, k1 != k2, k13 != 0", 1, 1.5, 0.5, 0.6, {0, 0, 0.6}, SolutionSet::INTERSECTING_PLANES},
        {"delta = 0, k1 != k2, k13 = 0, k23 != 0", 1, 1.5, 0, 0.6, {0, 0, 0.6}, SolutionSet::INTERSECTING_PLANES},
        {"delta = 0, k1 != k2, k13 = k23 = 0", 1, 1.5, 0, 0, {0.7, -0.4, 0.6}, SolutionSet::PLANE},
        {"delta = 0, k1 = k2, k13, k23 != 0", 1, 1, 0.5, 0.6, {0, 0, 0.6}, SolutionSet::ELLIPTIC_CONE},
        {"delta = 0, k1 = k2, k23 = 0", 1, 1, 0.5, 0, {0.7, 0, 0.6}, SolutionSet::INTERSECTING_PLANES},
        {"delta = 0, k1 = k2, k13 = 0", 1, 1, 0, 0.6, {0, -0.4, 0.6}, SolutionSet::INTERSECTING_PLANES},
        {"delta = 0, k1 = k2, k13 = k23 = 0, u1 != 0", 1, 1, 0, 0, {0.7, 0, 0.6}, SolutionSet::INTERSECTING_PLANES},
        {"delta = 0, k1 = k2, k13 = k23 = 0, u2 != 0", 1, 1, 0, 0, {0, -0.4, 0.6}, SolutionSet::INTERSECTING_PLANES},
        {"delta = 0, k1 = k2, k13 = k23 = 0, u1 = u2 = 0", 1, 1, 0, 0, {0, 0, 0.6}, SolutionSet::HYPERBOLIC_CYLINDER},
        {"k1 and k2 equal within 1e-12 count as equal",
         1,
         1 + 1e-13,
         0.5,
         0.6,
         {0.7, -0.4, 0.6},
         SolutionSet::HYPERBOLIC_PARABOLOID},
        {"delta within 1e-12 of zero counts as zero",
         1,
         1.5,
         0.5,
         0.6,
         {0, 1e-13, 0.6},
         SolutionSet::INTERSECTING_PLANES},
    };
    // A single parametrization serves every row; only the K and uHat passed to findUsType vary. In
    // the generic row, delta = 1.5*0.5*(-0.4) - 1*0.6*0.7 = -0.72; with u1 = u2 = 0 it is 0.
    HyperboloidParametrization p;
    for (SurfaceCase const& c : cases) {
        // k3 is held at 10, far above k13²/k1 + k23²/k2 for every row (at most 0.25 + 0.36 =
        // 0.61), so only the other entries and uHat vary.
        Matrix3<double> K = stiffness(c.k1, c.k2, 10, c.k13, c.k23);
        EXPECT_EQ(p.findUsType(K, c.uHat, Vector3<double>(0, 0, 1)), c.type) << c.row;
    }
}

TEST(HyperboloidParametrization, RejectedRodLeavesTheStoredOne)
{
    HyperboloidParametrization p;
    // k13 = 0 gives a hyperbolic paraboloid, so the update is refused before anything is stored.
    // The new uHat would also be visible if it had been stored.
    Matrix3<double> K = stiffness(1, 1.5, 1.2, 0, 0.6);
    Vector3<double> uHat(0.1, 0.2, 0.3);
    Vector3<double> vHat(0, 0, 1);
    SolutionSet::ParamUpdateStatus result = p.updateParameters(K, uHat, vHat);
    EXPECT_EQ(result.first, SolutionSet::PS_WRONG_U_SURFACE_TYPE);
    EXPECT_TRUE(p.getK() == defaultK());
    EXPECT_TRUE(p.getUHat() == Vector3<double>(0.7, -0.4, 0.6));
}

TEST(HyperboloidParametrization, UpdateValidatesARodEqualToTheStoredOne)
{
    HyperboloidParametrization p;
    Matrix3<double> K = stiffness(2, 1.5, 1.2, 0.5, 0.6);
    Vector3<double> uHat(0.7, -0.4, 0.6);
    Vector3<double> vHat(0, 0, 1);
    // k1 = 2 differs from the default 1, so the first call stores the rod and reports a change.
    SolutionSet::ParamUpdateStatus first = p.updateParameters(K, uHat, vHat);
    EXPECT_EQ(first.first, SolutionSet::PS_CORRECT_CHANGED);
    EXPECT_EQ(p.getK()[0][0], 2);

    Vector3<double> sameVHat(0, 0, 1);
    // The same K, uHat and vHat as now stored: reported unchanged.
    EXPECT_EQ(p.updateParameters(K, uHat, sameVHat).first, SolutionSet::PS_CORRECT_UNCHANGED);

    // A change of vHat alone is corrected and reported, not skipped.
    for (Vector3<double> otherVHat :
         {Vector3<double>(1, 0, 0), Vector3<double>(0, 0, 2), Vector3<double>(0, 0, 1e300)}) {
        // otherVHat is a copy per iteration and is rewritten to e3 by reference. The scaled cases
        // (0, 0, 2) and (0, 0, 1e300) show that vHat must equal e3 exactly, not just point along
        // it.
        SolutionSet::ParamUpdateStatus second = p.updateParameters(K, uHat, otherVHat);
        EXPECT_EQ(second.first, SolutionSet::PS_FIXED);
        EXPECT_TRUE(otherVHat == Vector3<double>(0, 0, 1));
        EXPECT_TRUE(p.getVHat() == Vector3<double>(0, 0, 1));
    }
}

TEST(HyperboloidParametrization, SecondRangeIsClampedIntoOneTurn)
{
    HyperboloidParametrization p;
    // Only the second range is clamped: -0.5 and 2 become 0 and 1, while -5 and 5 pass as given.
    // The true return value reports that the ranges changed.
    EXPECT_TRUE(p.setParamRanges(-5, 5, -0.5, 2));
    EXPECT_EQ(p.getPar1Min(), -5);
    EXPECT_EQ(p.getPar1Max(), 5);
    EXPECT_EQ(p.getPar2Min(), 0);
    EXPECT_EQ(p.getPar2Max(), 1);
    // The clamp happens again on a repeated call and counts as a change every time.
    EXPECT_TRUE(p.setParamRanges(-5, 5, -0.5, 2));
    // The stored ranges already are -5, 5, 0, 1, so nothing changes and the call returns false.
    EXPECT_FALSE(p.setParamRanges(-5, 5, 0, 1));
}

struct RodCase
{
    char const* what;
    double k1, k2, k3, k13, k23;
    Vector3<double> uHat;
};

// Hyperboloid rods of every orientation: b*d of either sign, either handedness.
const RodCase HYPERBOLOID_RODS[] = {
    {"default rod", 1.0, 1.5, 1.2, 0.5, 0.6, {0.7, -0.4, 0.6}},
    {"k1 > k2", 2.0, 1.0, 3.0, 0.5, 0.6, {0.7, -0.4, 0.6}},
    {"negative k13", 1.0, 1.5, 1.2, -0.5, 0.6, {0.7, -0.4, 0.6}},
    {"other intrinsic strain", 1.0, 3.0, 2.0, 0.3, -0.8, {-0.2, 1.1, 0.5}},
    {"opposite uHat", 1.0, 1.5, 1.2, 0.5, 0.6, {-0.7, 0.4, -0.6}},
};

// Left side of the quadric u1*u2 - d*u1*u3 - b*u2*u3 - c*u1 - a*u2 = 0, computed from K and uHat.
double quadric(Matrix3<double> const& K, Vector3<double> const& uHat, Vector3<double> const& u)
{
    // Every rod here has k1 != k2, so none of the four quotients divides by zero.
    double k1 = K[0][0], k2 = K[1][1], k13 = K[0][2], k23 = K[1][2];
    // For the default rod: a = (0.7 + 0.5*0.6)/(-0.5) = -2, b = 0.5/0.5 = 1, c = (-0.6 + 0.36)/0.5
    // = -0.48, d = 0.6/(-0.5) = -1.2. The quadric has no constant term, so u = 0 always lies on
    // it.
    double a = (k1 * uHat[0] + k13 * uHat[2]) / (k1 - k2);
    double b = k13 / (k2 - k1);
    double c = (k2 * uHat[1] + k23 * uHat[2]) / (k2 - k1);
    double d = k23 / (k1 - k2);
    return u[0] * u[1] - d * u[0] * u[2] - b * u[1] * u[2] - c * u[0] - a * u[1];
}

TEST(HyperboloidParametrization, EveryMeshNodeLiesOnTheQuadric)
{
    // The default mesh size of the solution set.
    int const hDiv = 100;
    int const vDiv = 100;
    for (RodCase const& rod : HYPERBOLOID_RODS) {
        HyperboloidParametrization p;
        Matrix3<double> K = stiffness(rod.k1, rod.k2, rod.k3, rod.k13, rod.k23);
        Vector3<double> uHat = rod.uHat;
        Vector3<double> vHat(0, 0, 1);
        // ASSERT, since a refused rod would leave the default rod in place and the residuals below
        // would test the wrong quadric.
        ASSERT_FALSE(SolutionSet::isError(p.updateParameters(K, uHat, vHat).first)) << rod.what;
        // reset sets the mesh-correct flag, which the last check reads once all nodes are
        // computed.
        p.reset();
        double maxResidual = 0;
        // Both bounds are inclusive, giving 101 * 101 = 10201 nodes.
        for (int i = 0; i <= hDiv; ++i) {
            for (int j = 0; j <= vDiv; ++j) {
                Vector3<double> u = p.computeUPoint(i, hDiv, j, vDiv);
                // Terms are products of components up to |u|^2 ~ 100: relative rounding 1e-15
                // of that, with a margin.
                double scale = 1 + u.dot(u);
                // The residual is divided by 1 + |u|², so far nodes are judged by relative
                // rounding, not absolute error.
                maxResidual = std::fmax(maxResidual, std::fabs(quadric(K, uHat, u)) / scale);
            }
        }
        EXPECT_LT(maxResidual, 1e-13) << rod.what;
        EXPECT_TRUE(p.isMeshCorrect()) << rod.what;
    }
}

TEST(HyperboloidParametrization, LineThroughTheStraightRodStartsAtAngleZero)
{
    for (RodCase const& rod : HYPERBOLOID_RODS) {
        HyperboloidParametrization p;
        Matrix3<double> K = stiffness(rod.k1, rod.k2, rod.k3, rod.k13, rod.k23);
        Vector3<double> uHat = rod.uHat;
        Vector3<double> vHat(0, 0, 1);
        p.updateParameters(K, uHat, vHat);
        // transformXtoU(X) = PInv*(X - s) is affine: read PInv and s off it.
        Vector3<double> origin = p.transformXtoU(Vector3<double>(0, 0, 0));
        Matrix3<double> PInv(p.transformXtoU(Vector3<double>(1, 0, 0)) - origin,
                             p.transformXtoU(Vector3<double>(0, 1, 0)) - origin,
                             p.transformXtoU(Vector3<double>(0, 0, 1)) - origin);
        Vector3<double> s = -(PInv.getInverse() * origin);
        // One of the first two X coordinates is the height; at h = s[height] and angle 0 the
        // point is the straight rod u = 0 (rounding of a few products of O(1) values: 1e-12).
        double closest = HUGE_VAL;
        // Both candidate heights are tried and the smaller distance to u = 0 is kept, so the test
        // does not depend on which coordinate is the height.
        for (int height = 0; height < 2; ++height) {
            Vector3<double> X = p.computeXSpacePoint(s[height], 0, p.isRightHanded(), true);
            closest = std::fmin(closest, p.transformXtoU(X).getNorm());
        }
        EXPECT_LT(closest, 1e-12) << rod.what;
    }
}

TEST(HyperboloidParametrization, MeshCorrectFlagStaysClearedUntilReset)
{
    HyperboloidParametrization p;
    // A range of NaN makes every node NaN, which fails the equation check.
    p.setParamRanges(NAN, NAN, 0, 1);
    // reset sets the flag before the NaN node clears it.
    p.reset();
    // A single failing node is enough to clear the flag.
    p.computeUPoint(0, 10, 0, 10);
    EXPECT_FALSE(p.isMeshCorrect());
    p.setParamRanges(-10, 10, 0, 1);
    // Valid ranges and a valid node do not set the flag again.
    p.computeUPoint(1, 10, 1, 10);
    EXPECT_FALSE(p.isMeshCorrect());
    // Only reset sets the flag again; the valid node computed after it keeps it set.
    p.reset();
    EXPECT_TRUE(p.isMeshCorrect());
    p.computeUPoint(1, 10, 1, 10);
    EXPECT_TRUE(p.isMeshCorrect());
}
