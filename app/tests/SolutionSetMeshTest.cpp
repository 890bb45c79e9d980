/*
 * Tests SolutionSetMesh, which builds a grid of 3-D points from a SolutionSet: each axis takes one
 * data field times a scale. A new mesh starts with the parametrization's strain on the three axes.
 * setCoordsData only chooses the fields, and update() rereads them into the grid and the bounding
 * box. NaN values lie at 0 and infinite ones become holes left out of the box. The tests also
 * cover what happens at and beyond the grid's edges, with no solution set, while another thread
 * writes critical lengths, and when the mesh size changes.
 */
#include "SolutionSetMesh.h"

#include "Parametrization.h"
#include "SolutionSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

using mathora::Vector3;

namespace {

// Mesh points are the solution set's doubles multiplied by a scale: exact for scale 1, and within a
// few rounding steps of the product otherwise.
double const TOLERANCE = 1e-12;

// One default SolutionSet, built on first use and shared by the tests below. Tests that change
// critical lengths or the mesh size make their own set.
SolutionSet& defaultSet()
{
    static SolutionSet set;
    return set;
}

// getPoint's answer for a point it does not have: all three coordinates NaN.
bool isNanPoint(Vector3<double> const& p)
{
    return std::isnan(p[0]) && std::isnan(p[1]) && std::isnan(p[2]);
}

} // namespace

// The grid has hDiv + 1 rows and vDiv + 1 columns. Every 7th row and 5th column is sampled against
// the parametrization's own point, and the material index matches the set's data index.
TEST(SolutionSetMesh, DefaultCoordinatesPlaceEveryNodeAtTheParametrizationsStrain)
{
    SolutionSet& set = defaultSet();
    SolutionSetMesh mesh(&set);
    ASSERT_EQ(mesh.getHeight(), set.getHDiv() + 1);
    ASSERT_EQ(mesh.getWidth(), set.getVDiv() + 1);
    Parametrization* parametrization = set.getCurrentParametriz();
    for (int i = 0; i <= set.getHDiv(); i += 7) {
        for (int j = 0; j <= set.getVDiv(); j += 5) {
            Vector3<double> const u = parametrization->computeUPoint(i, set.getHDiv(), j, set.getVDiv());
            Vector3<double> const p = mesh.getPoint(set.getDataIndex(i, j));
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], u[k], TOLERANCE) << "node (" << i << ", " << j << ") axis " << k;
            EXPECT_EQ(mesh.getMaterialIndex(i, j), set.getDataIndex(i, j));
        }
    }
    Vector3<double> const uHat = set.getUHat();
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(mesh.getUHatPos()[k], uHat[k], TOLERANCE);
}

// NaN field values lie at 0 unscaled. The tolerance is relative, so large values allow a
// proportionally larger rounding error.
TEST(SolutionSetMesh, ScaledMixedFieldsAndBoundingBox)
{
    SolutionSet& set = defaultSet();
    SolutionSetMesh mesh(&set);
    double const scales[3] = {2.0, -0.5, 3.0};
    SolutionSet::DataField const fields[3] = {SolutionSet::MU1, SolutionSet::MU2, SolutionSet::ENERGY_DENSITY};
    mesh.setCoordsData(fields[0], scales[0], fields[1], scales[1], fields[2], scales[2], false);
    ASSERT_TRUE(mesh.update());

    // Starting at ±infinity lets the first point set both bounds.
    float lo[3] = {INFINITY, INFINITY, INFINITY};
    float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int index = 0; index < set.getNumPoints(); ++index) {
        Vector3<double> const p = mesh.getPoint(index);
        for (int k = 0; k < 3; ++k) {
            double const value = set.getData(fields[k])[index];
            double const expected = std::isnan(value) ? 0.0 : value * scales[k];
            ASSERT_NEAR(p[k], expected, TOLERANCE * std::fabs(expected)) << "index " << index << " axis " << k;
            lo[k] = std::min(lo[k], static_cast<float>(p[k]));
            hi[k] = std::max(hi[k], static_cast<float>(p[k]));
        }
    }
    // The box is held in floats, so it is compared with the float bounds of the scanned points.
    SbBox3f const box = mesh.getBBox();
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(box.getMin()[k], lo[k]) << "axis " << k;
        EXPECT_FLOAT_EQ(box.getMax()[k], hi[k]) << "axis " << k;
        EXPECT_NEAR(mesh.getUHatPos()[k], set.getUHatData(fields[k]) * scales[k], TOLERANCE);
    }
}

// A new set has no critical lengths yet, so every z lies at 0 and the box is flat in z.
TEST(SolutionSetMesh, UnknownCriticalLengthsLieAtZero)
{
    SolutionSet set;
    SolutionSetMesh mesh(&set);
    mesh.setCoordsData(SolutionSet::U1, 1.0, SolutionSet::U2, 1.0, SolutionSet::CRITICAL_LENGTH, 5.0, false);
    mesh.update();
    for (int index = 0; index < set.getNumPoints(); ++index)
        ASSERT_EQ(mesh.getPoint(index)[2], 0.0) << "index " << index;
    EXPECT_EQ(mesh.getBBox().getMin()[2], 0.0f);
    EXPECT_EQ(mesh.getBBox().getMax()[2], 0.0f);
    // The unstressed rod's critical length is unknown too; it stays NaN there.
    EXPECT_TRUE(std::isnan(mesh.getUHatPos()[2]));

    set.setCriticalLength(17, 4.0);
    // Only update() picks up the new value: 4.0 scaled by 5 gives 20, and the next point stays at
    // 0.
    mesh.update();
    EXPECT_EQ(mesh.getPoint(17)[2], 20.0);
    EXPECT_EQ(mesh.getPoint(18)[2], 0.0);
}

// A viewer may show critical lengths on an axis while the compute thread writes them: every point
// is one of the values written (the ThreadSanitizer build also checks that the reads do not race).
TEST(SolutionSetMesh, ReadsCriticalLengthsWhileTheComputationWritesThem)
{
    SolutionSet set;
    // 10 x 10 divisions give 121 points.
    ASSERT_TRUE(set.setMeshParameters(10, 10));
    set.computeData();
    SolutionSetMesh mesh(&set);
    mesh.setCoordsData(SolutionSet::U1, 1.0, SolutionSet::U2, 1.0, SolutionSet::CRITICAL_LENGTH, 1.0, false);
    int const index = 7;
    std::thread writer([&set] {
        for (int k = 0; k < 2000; ++k)
            set.setCriticalLength(index, k % 2 ? 1.5 : 2.5);
    });
    int unexpected = 0;
    for (int k = 0; k < 200; ++k) {
        mesh.update();
        double const z = mesh.getPoint(index)[2];
        // 0 is allowed because a read before the first write still sees an unknown (NaN) length,
        // which lies at 0.
        if (z != 0.0 && z != 1.5 && z != 2.5)
            ++unexpected;
    }
    writer.join();
    EXPECT_EQ(unexpected, 0);
}

TEST(SolutionSetMesh, CoordinateChoices)
{
    struct Case
    {
        char const* checks;
        SolutionSet::DataField fields[3];
        double scales[3];
        bool force;
        SolutionSet::DataField expectedFields[3];
        double expectedScales[3];
    };
    // Field numbers outside the enumeration, one too high and one negative.
    SolutionSet::DataField const invalid = static_cast<SolutionSet::DataField>(99);
    SolutionSet::DataField const negative = static_cast<SolutionSet::DataField>(-1);
    // An invalid field keeps that axis as it was, field and scale both (U3 at 1.0 in the first
    // case, U1 at 1.0 in the third), forced or not, and its given scale is dropped. A scale of 0
    // is taken as given.
    Case const cases[] = {
        {"a new scale on x, the same y, an invalid z left as it was",
         {SolutionSet::U1, SolutionSet::U2, invalid},
         {2.0, 1.0, 5.0},
         false,
         {SolutionSet::U1, SolutionSet::U2, SolutionSet::U3},
         {2.0, 1.0, 1.0}},
        {"every axis a new field and scale",
         {SolutionSet::M1, SolutionSet::N2, SolutionSet::RISE},
         {0.5, -1.0, 0.0},
         false,
         {SolutionSet::M1, SolutionSet::N2, SolutionSet::RISE},
         {0.5, -1.0, 0.0}},
        {"forced and negative field",
         {negative, SolutionSet::U3, SolutionSet::DUAL_LAGRANGIAN},
         {3.0, 4.0, 5.0},
         true,
         {SolutionSet::U1, SolutionSet::U3, SolutionSet::DUAL_LAGRANGIAN},
         {1.0, 4.0, 5.0}},
    };
    for (Case const& c : cases) {
        SolutionSetMesh mesh(&defaultSet());
        mesh.setCoordsData(c.fields[0], c.scales[0], c.fields[1], c.scales[1], c.fields[2], c.scales[2], c.force);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(mesh.getCoord(k), c.expectedFields[k]) << c.checks << ", axis " << k;
            EXPECT_EQ(mesh.getScale(k), c.expectedScales[k]) << c.checks << ", axis " << k;
        }
    }

    SolutionSetMesh mesh(&defaultSet());
    // Axes outside 0 to 2 answer -1 for the field and NaN for the scale.
    for (int k : {-1, 3}) {
        EXPECT_EQ(mesh.getCoord(k), -1) << k;
        EXPECT_TRUE(std::isnan(mesh.getScale(k))) << k;
    }
}

// setCoordsData alone leaves the points as they were; update() then puts M1 on x.
TEST(SolutionSetMesh, SettingCoordinatesDoesNotRebuildTheGrid)
{
    SolutionSet& set = defaultSet();
    SolutionSetMesh mesh(&set);
    Vector3<double> const before = mesh.getPoint(42);
    mesh.setCoordsData(SolutionSet::M1, 1.0, SolutionSet::M2, 1.0, SolutionSet::M3, 1.0, false);
    EXPECT_EQ(mesh.getPoint(42), before);
    mesh.update();
    EXPECT_EQ(mesh.getPoint(42)[0], set.getData(SolutionSet::M1)[42]);
}

TEST(SolutionSetMesh, PointsOutsideTheGridAreNan)
{
    SolutionSet& set = defaultSet();
    SolutionSetMesh mesh(&set);
    // -1, one past the last point and a point further out all answer NaN, while the last valid
    // index does not.
    for (int index : {-1, set.getNumPoints(), set.getNumPoints() + set.getVDiv() + 5})
        EXPECT_TRUE(isNanPoint(mesh.getPoint(index))) << index;
    EXPECT_FALSE(isNanPoint(mesh.getPoint(set.getNumPoints() - 1)));
}

TEST(SolutionSetMesh, WithoutSolutionSetTheGridIsEmpty)
{
    // With no solution set, update() fails and the grid stays 0 x 0 and invalid.
    SolutionSetMesh mesh(nullptr);
    EXPECT_FALSE(mesh.update());
    EXPECT_EQ(mesh.getHeight(), 0);
    EXPECT_EQ(mesh.getWidth(), 0);
    EXPECT_FALSE(mesh.isValid());
    EXPECT_EQ(mesh.getSolutionSet(), nullptr);
    EXPECT_TRUE(isNanPoint(mesh.getPoint(0)));
}

// The default hyperboloid's second range is a full turn: every row is a closed loop whose normals
// are welded at the seam, while its first and last rows differ.
TEST(SolutionSetMesh, FullTurnClosesEveryRowAndWeldsItsNormals)
{
    // The first and last column of each row must have exactly equal normals of unit length, while
    // their points only agree within 1e-9.
    SolutionSet& set = defaultSet();
    ASSERT_TRUE(set.isClosedAlongH());
    ASSERT_FALSE(set.isClosedAlongV());
    SolutionSetMesh mesh(&set);
    int const last = mesh.getWidth() - 1;
    for (int i = 0; i < mesh.getHeight(); ++i) {
        Vector3<double> const first = mesh.getNormals()[i][0];
        Vector3<double> const seam = mesh.getNormals()[i][last];
        EXPECT_EQ(first, seam) << "row " << i;
        EXPECT_NEAR(first.getNorm(), 1.0, 1e-12) << "row " << i;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(mesh.getPoints()[i][0][k], mesh.getPoints()[i][last][k], 1e-9) << "row " << i;
    }
}

// The mesh is made before the size changes, and update() follows it to 11 x 21. The material index
// is row * 21 + column, e.g. (3, 4) gives 67, and the index after the last point answers NaN.
TEST(SolutionSetMesh, UpdateFollowsANewMeshSize)
{
    SolutionSet set;
    SolutionSetMesh mesh(&set);
    ASSERT_TRUE(set.setMeshParameters(10, 20));
    set.computeData();
    ASSERT_TRUE(mesh.update());
    EXPECT_EQ(mesh.getHeight(), 11);
    EXPECT_EQ(mesh.getWidth(), 21);
    EXPECT_EQ(mesh.getMaterialIndex(3, 4), 21 * 3 + 4);
    int const index = set.getDataIndex(10, 20);
    EXPECT_EQ(mesh.getPoint(index)[0], set.getData(SolutionSet::U1)[index]);
    EXPECT_TRUE(isNanPoint(mesh.getPoint(index + 1)));
}

// Helices stable at any length (critical length +infinity) have no place on a critical-length axis:
// they are holes, counted, and the bounding box is that of the other nodes, checked against a scan.
TEST(SolutionSetMesh, InfiniteCoordinatesAreHolesOutsideTheBoundingBox)
{
    double const INF = std::numeric_limits<double>::infinity();
    SolutionSet set;
    SolutionSetMesh mesh(&set);
    mesh.setCoordsData(SolutionSet::U1, 1.0, SolutionSet::U2, 1.0, SolutionSet::CRITICAL_LENGTH, 2.0, false);
    // Every third point is infinite. The others get 0.5 * index, so with scale 2 their z equals
    // the index.
    for (int index = 0; index < set.getNumPoints(); ++index)
        set.setCriticalLength(index, index % 3 == 0 ? INF : 0.5 * index);
    mesh.update();
    int holes = 0;
    float highest = 0.0f;
    for (int index = 0; index < set.getNumPoints(); ++index) {
        if (index % 3 == 0)
            ++holes;
        else
            highest = std::max(highest, static_cast<float>(2.0 * 0.5 * index));
    }
    // The holes are the points with index % 3 == 0, and the box top is the largest other index.
    EXPECT_EQ(mesh.getHoleCount(), holes);
    EXPECT_EQ(mesh.getBBox().getMax()[2], highest);
    EXPECT_TRUE(std::isinf(mesh.getPoint(0)[2]));
    // The bound 2 * hDiv * vDiv / 2 works out to hDiv * vDiv.
    EXPECT_LT(mesh.getPrimitiveCount(), 2 * set.getHDiv() * set.getVDiv() / 2);

    // With every point infinite, every point is a hole, the box is empty and nothing is drawn.
    for (int index = 0; index < set.getNumPoints(); ++index)
        set.setCriticalLength(index, INF);
    mesh.update();
    EXPECT_EQ(mesh.getHoleCount(), set.getNumPoints());
    EXPECT_TRUE(mesh.getBBox().isEmpty());
    EXPECT_EQ(mesh.getPrimitiveCount(), 0);
}
