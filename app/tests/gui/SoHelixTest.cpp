// The helix node: its registration, parameters, meshes, bounding box, triangles and primitive count.
#include "ShapeProbe.h"

#include "SoHelix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using mathora::Vector3;

namespace {

// Mesh points are stored in single precision.
constexpr float POINT_TOLERANCE = 1e-5f;

// Holds one reference for the test's lifetime (the node's destructor is protected).
class HelixRef
{
public:
    // Referencing at once lifts the count to one, so the node lives until the destructor's unref
    // frees it. The pointer must not be null.
    explicit HelixRef(SoHelix* helix) : helix(helix) { helix->ref(); }
    ~HelixRef() { helix->unref(); }
    SoHelix* operator->() const { return helix; }
    SoHelix* get() const { return helix; }

private:
    // A copy of a HelixRef would unref the same node a second time, so each one must stay the only
    // holder of its pointer.
    SoHelix* helix;
};

// A straight rod along z (u = 0): tube of radius 0.5 around the z axis, ribbon from the axis along x.
SoHelix* straightRod(int samples = 4, int slices = 8)
{
    // The arguments run arc length, u, tube radius, ribbon width, samples, slices. The box and
    // triangle checks below rely on the radius 0.5 and the ribbon width 0.15.
    return new SoHelix(2.0, Vector3<double>(0, 0, 0), 0.5, 0.15, samples, slices);
}

// Building through createInstance needs the class to be registered and the node to construct
// without arguments. The non-empty box shows that this construction already generates the meshes.
TEST(SoHelix, IsRegisteredUnderTheMeshShapeAndBuildsWithDefaults)
{
    EXPECT_EQ(std::string(SoHelix::getClassTypeId().getName().getString()), "SoHelix");
    EXPECT_EQ(SoHelix::getClassTypeId().getParent(), SoMeshShape::getClassTypeId());
    HelixRef helix(static_cast<SoHelix*>(SoHelix::getClassTypeId().createInstance()));
    EXPECT_EQ(helix->getArcLength(), 2.0);
    EXPECT_TRUE(helix->getU() == Vector3<double>(1, 1, -0.5));
    EXPECT_EQ(helix->getTubeRadius(), 0.05);
    EXPECT_EQ(helix->getRibbonWidth(), 0.15);
    EXPECT_EQ(helix->getArcLengthDiv(), 200);
    EXPECT_EQ(helix->getSlices(), 16);
    EXPECT_TRUE(helix->isShowingTube());
    EXPECT_TRUE(helix->isShowingRibbon());
    EXPECT_FALSE(boundingBoxOf(helix.get()).isEmpty());
}

TEST(SoHelix, SettersClampSamplesAndSlicesButTheConstructorDoesNot)
{
    struct Case
    {
        char const* what;
        int requested;
        int expectedDiv;
        int expectedSlices;
    };
    // Setters raise the division count to at least 4 and keep slices between 4 and 32. Requesting
    // 2 gives 4 and 4; requesting 50 gives 50 and 32.
    Case const cases[] = {
        {"below both minimums", 2, 4, 4},   {"division minimum", 3, 4, 4},  {"slices minimum", 4, 4, 4},
        {"inside both ranges", 20, 20, 20}, {"slices maximum", 32, 32, 32}, {"above the slices", 50, 50, 32},
    };
    HelixRef helix(new SoHelix);
    for (Case const& c : cases) {
        helix->setArcLengthDiv(c.requested);
        helix->setSlices(c.requested);
        EXPECT_EQ(helix->getArcLengthDiv(), c.expectedDiv) << c.what;
        EXPECT_EQ(helix->getSlices(), c.expectedSlices) << c.what;
    }
    // The constructor keeps 2 samples and 50 slices exactly as passed.
    HelixRef unchecked(new SoHelix(1.0, Vector3<double>(0, 1, 0), 0.1, 0.2, 2, 50));
    EXPECT_EQ(unchecked->getArcLengthDiv(), 2);
    EXPECT_EQ(unchecked->getSlices(), 50);
}

TEST(SoHelix, BoxHoldsTubeAndRibbonWhateverIsShown)
{
    HelixRef helix(straightRod());
    // Samples at z = 0, 0.5, 1, 1.5: the last one lies a step short of the arc length 2.
    SbBox3f const expected(-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 1.5f);
    for (bool showTube : {true, false}) {
        helix->setShowTube(showTube);
        // The box is the same with the tube hidden. The tube radius sets x and y at ±0.5 either
        // way, while the ribbon alone would span only 0 to 0.15 in x.
        SbBox3f const box = boundingBoxOf(helix.get());
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(box.getMin()[k], expected.getMin()[k], POINT_TOLERANCE) << "tube shown " << showTube;
            EXPECT_NEAR(box.getMax()[k], expected.getMax()[k], POINT_TOLERANCE) << "tube shown " << showTube;
        }
    }
    SbVec3f const centre = helix->getCentre();
    // 0.75 is the midpoint of z = 0 and z = 1.5, the first and last samples.
    EXPECT_NEAR(centre[2], 0.75f, POINT_TOLERANCE);
}

TEST(SoHelix, TrianglesComeOnlyFromTheShownMeshes)
{
    HelixRef helix(straightRod());
    struct Case
    {
        bool tube;
        bool ribbon;
        bool expectTubePoints;
        bool expectRibbonPoints;
    };
    Case const cases[] = {
        {true, true, true, true}, {false, true, false, true}, {true, false, true, false}, {false, false, false, false}};
    for (Case const& c : cases) {
        helix->setShowTube(c.tube);
        helix->setShowRibbon(c.ribbon);
        bool tubePoints = false;
        bool ribbonPoints = false;
        for (SbVec3f const& p : triangleVerticesOf(helix.get())) {
            double const fromAxis = std::hypot(p[0], p[1]);
            // Points at z = 0 or z = 1.5, the first and last samples, count as tube points
            // whatever their distance from the axis.
            bool const onTube = std::fabs(fromAxis - 0.5) < POINT_TOLERANCE || std::fabs(p[2] - 0.0f) < POINT_TOLERANCE
                                || std::fabs(p[2] - 1.5f) < POINT_TOLERANCE;
            bool const onRibbon = std::fabs(p[1]) < POINT_TOLERANCE && p[0] > -POINT_TOLERANCE
                                  && p[0] < 0.15f + POINT_TOLERANCE;
            EXPECT_TRUE(onTube || onRibbon) << p[0] << " " << p[1] << " " << p[2];
            // Only points at radius 0.5 mark the tube as drawn, so cap points near the axis cannot
            // stand in for the tube's side.
            tubePoints |= std::fabs(fromAxis - 0.5) < POINT_TOLERANCE;
            // A ribbon point must be off both caps, so only the inner samples at z = 0.5 and z = 1
            // show that the ribbon is drawn.
            ribbonPoints |= onRibbon && !onTube;
        }
        EXPECT_EQ(tubePoints, c.expectTubePoints) << "tube " << c.tube << ", ribbon " << c.ribbon;
        EXPECT_EQ(ribbonPoints, c.expectRibbonPoints) << "tube " << c.tube << ", ribbon " << c.ribbon;
    }
}

TEST(SoHelix, PrimitiveCountFollowsTheShownMeshes)
{
    int const samples = 10;
    int const slices = 8;
    HelixRef helix(straightRod(samples, slices));
    // The tube's grid has one ring per sample, each ring closing on its first point again.
    int const w = slices + 1;
    // With 10 samples and 8 slices, w is 9 and the tube gives 2·(90 + 9) − 3 = 195 triangles. The
    // ribbon gives 20, so both shown give 215.
    int const tubeTriangles = 2 * (w * samples + w) - 3;
    int const ribbonTriangles = 2 * samples;
    struct Case
    {
        bool tube;
        bool ribbon;
        int expected;
    };
    Case const cases[] = {{true, true, tubeTriangles + ribbonTriangles},
                          {true, false, tubeTriangles},
                          {false, true, ribbonTriangles},
                          {false, false, 0}};
    for (Case const& c : cases) {
        helix->setShowTube(c.tube);
        helix->setShowRibbon(c.ribbon);
        EXPECT_EQ(triangleCountOf(helix.get()), c.expected) << "tube " << c.tube << ", ribbon " << c.ribbon;
    }
}

TEST(SoHelix, SettersTakeEffectAtTheNextGenerate)
{
    HelixRef helix(straightRod());
    helix->setArcLength(4.0);
    helix->setTubeRadius(1.0);
    // Setters only store values, so the box still ends at z = 1.5 from the old arc length.
    EXPECT_NEAR(boundingBoxOf(helix.get()).getMax()[2], 1.5f, POINT_TOLERANCE);
    helix->generate();
    SbBox3f const box = boundingBoxOf(helix.get());
    // After generate, arc length 4 over 4 samples puts the last sample at 3, and tube radius 1
    // widens x to 1.
    EXPECT_NEAR(box.getMax()[2], 3.0f, POINT_TOLERANCE);
    EXPECT_NEAR(box.getMax()[0], 1.0f, POINT_TOLERANCE);
}

TEST(SoHelix, ClearedHelixDrawsNothingUntilGeneratedAgain)
{
    HelixRef helix(straightRod());
    helix->clear();
    EXPECT_TRUE(boundingBoxOf(helix.get()).isEmpty());
    EXPECT_TRUE(triangleVerticesOf(helix.get()).empty());
    EXPECT_EQ(triangleCountOf(helix.get()), 0);
    // Rendering the cleared node still yields an image, just with nothing of the helix in it.
    EXPECT_FALSE(renderOffscreen(helix.get(), 32, "cleared-helix").isNull());
    helix->generate();
    EXPECT_FALSE(triangleVerticesOf(helix.get()).empty());
}

TEST(SoHelix, DegenerateParametersBuildWithoutFailing)
{
    struct Case
    {
        char const* what;
        double arcLength;
        Vector3<double> u;
        int samples;
    };
    Case const cases[] = {
        {"zero arc length", 0.0, Vector3<double>(1, 1, -0.5), 10},
        {"negative arc length", -1.0, Vector3<double>(1, 0, 0), 10},
        {"negative sample count", 2.0, Vector3<double>(1, 0, 0), -3},
        {"unknown strain", 2.0, Vector3<double>(NAN, NAN, NAN), 10},
    };
    for (Case const& c : cases) {
        // The capture keeps anything the node prints for these inputs out of the test log. Each
        // capture must end with GetCapturedStdout before the next one begins.
        testing::internal::CaptureStdout();
        HelixRef helix(new SoHelix(c.arcLength, c.u, 0.05, 0.15, c.samples, 16));
        // The results are discarded; a case passes if building and probing the node return at all.
        boundingBoxOf(helix.get());
        triangleVerticesOf(helix.get());
        triangleCountOf(helix.get());
        testing::internal::GetCapturedStdout();
        SUCCEED() << c.what;
    }
}

} // namespace
