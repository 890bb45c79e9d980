// Rod and birod nodes over a small framed data set: data checks, tube and ribbon geometry, frames,
// strand offsets, boxes, primitive counts and the materials of each part.
#include <orvista/BiarcRibbonMesh.h>
#include <orvista/BiarcTubeMesh.h>
#include "FramedPoints.h"
#include <orvista/RodData.h>
#include "TestRods.h"
#include "TriangleCollector.h"
#include "ApproxCompare.h"

#include <mathora/Matrix3.h>

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoGetPrimitiveCountAction.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using mathora::Matrix3;
using mathora::Quaternion;
using mathora::Vector3;

namespace {

using mathora::test::vectorNear;

// The meshes evaluate biarcs and rotation matrices on coordinates of order 1 in double precision; the
// data file holds 12 decimals.
constexpr double GEOMETRY_TOLERANCE = 1e-9;
// Each segment between data points is split into this many rows, so a mesh over n points has (n -
// 1) × 4 + 1 rows: 29 for the eight helix points.
constexpr int SUBSEGMENTS = 4;
// The tube has SLICES + 1 columns, which is 13 here.
constexpr int SLICES = 12;

FramedPoints const& helix()
{
    // The file is loaded once, on the first call. Every test then shares the same data through the
    // returned reference.
    static FramedPoints const data = loadFramedPoints("framed_helix.txt");
    return data;
}

// Column k of the frame's rotation matrix is director k + 1. The tests use 0, 1 and 2 for d1, d2
// and d3.
Vector3<double> directorOf(Quaternion<double> const& frame, int k)
{
    return Matrix3<double>(frame).getColumn(k);
}

// Holds a reference on a node for the lifetime of a test.
template <class Node>
class Held
{
public:
    // The reference is taken on construction and released on destruction. Copying is deleted, so
    // each node is released once.
    explicit Held(Node* node) : node(node) { node->ref(); }
    ~Held() { node->unref(); }
    Held(Held const&) = delete;
    Held& operator=(Held const&) = delete;
    Node* operator->() const { return node; }
    Node* get() const { return node; }

private:
    Node* node;
};

SbBox3f boxOf(SoNode* node)
{
    // The bounding-box action needs a viewport region before it is applied.
    SoGetBoundingBoxAction action(SbViewportRegion(100, 100));
    action.apply(node);
    return action.getBoundingBox();
}

int primitiveCountOf(SoNode* node)
{
    SoGetPrimitiveCountAction action;
    action.apply(node);
    // Only triangles are counted, so the result can be compared with the meshes' primitive counts.
    return action.getTriangleCount();
}

TEST(RodDataCheck, FramesPassWithinTheToleranceOfAUnitNorm)
{
    Vector3<double> const origin;
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        char const* what;
        Quaternion<double> frame;
        bool correct;
    } const cases[] = {
        {"identity", Quaternion<double>(), true},
        {"norm 1.005", Quaternion<double>(0, 0, 0, 1.005), true},
        {"norm 0.995", Quaternion<double>(0, 0.995, 0, 0), true},
        {"norm 1.02", Quaternion<double>(0, 0, 0, 1.02), false},
        {"zero", Quaternion<double>(0, 0, 0, 0), false},
        {"NaN component", Quaternion<double>(nan, 0, 0, 1), false},
        {"infinite component", Quaternion<double>(0, infinity, 0, 1), false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(isPointRotCorrect(origin, c.frame, 0.01), c.correct) << c.what;
}

TEST(RodDataCheck, SequencesOfFewerThanTwoAreAcceptedAndSurplusFramesIgnored)
{
    Quaternion<double> const bad(0, 0, 0, 2);
    Vector3<double> const p;
    struct Case
    {
        char const* what;
        std::vector<Vector3<double>> points;
        std::vector<Quaternion<double>> frames;
        bool correct;
    } const cases[] = {
        {"nothing", {}, {}, true},
        {"one bad frame alone", {p}, {bad}, true},
        {"two points, a bad second frame", {p, p}, {Quaternion<double>(), bad}, false},
        {"two points, a bad third frame beyond them", {p, p}, {Quaternion<double>(), Quaternion<double>(), bad}, true},
        {"one point with three frames", {p}, {Quaternion<double>(), bad, bad}, true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(isDataCorrect(c.points, c.frames, 0.01), c.correct) << c.what;
}

// A rod or birod refused its data has no data, no meshes, no box and no triangles.
template <class Node>
void expectEmpty(Node* node)
{
    EXPECT_FALSE(node->isValid());
    EXPECT_EQ(node->getPointsNum(), 0);
    EXPECT_TRUE(boxOf(node).isEmpty());
    EXPECT_EQ(primitiveCountOf(node), 0);
    EXPECT_TRUE(trianglesOf(node).empty());
}

TEST(SoRod, RefusesDataItCannotDrawAndKeepsNothing)
{
    TestRod::initClass();
    FramedPoints const& data = helix();
    // This returns the first n helix points.
    auto const first = [&](std::size_t n) {
        return std::vector<Vector3<double>>(data.points.begin(), data.points.begin() + n);
    };
    // This copies the helix frames and replaces the frame at index.
    auto framesWith = [&](std::size_t index, Quaternion<double> const& frame) {
        std::vector<Quaternion<double>> frames = data.frames;
        frames[index] = frame;
        return frames;
    };
    struct Case
    {
        char const* what;
        std::vector<Vector3<double>> points;
        std::vector<Quaternion<double>> frames;
    } const cases[] = {
        {"no data", {}, {}},
        {"one point and frame", first(1), {data.frames[0]}},
        {"a frame short", data.points, std::vector<Quaternion<double>>(data.frames.begin(), data.frames.end() - 1)},
        {"a frame too many", first(7), data.frames},
        {"a frame of norm 1.02", data.points, framesWith(3, Quaternion<double>(0, 0, 0, 1.02))},
        {"a NaN frame", data.points, framesWith(5, Quaternion<double>(std::nan(""), 0, 0, 1))},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Held<TestRod> rod(new TestRod);
        EXPECT_FALSE(rod->setData(c.points, c.frames));
        EXPECT_EQ(rod->getTubeMesh(), nullptr);
        EXPECT_EQ(rod->getRibbonMesh(), nullptr);
        expectEmpty(rod.get());
    }
}

TEST(SoRod, ValidDataReplacesRefusedDataAndBack)
{
    TestRod::initClass();
    Held<TestRod> rod(new TestRod);
    ASSERT_TRUE(rod->setData(helix().points, helix().frames));
    EXPECT_EQ(rod->getPointsNum(), 8);
    EXPECT_FALSE(boxOf(rod.get()).isEmpty());
    // Refused data also throws away the valid data set before it, and the rod is then empty.
    EXPECT_FALSE(rod->setData({helix().points[0]}, {helix().frames[0]}));
    expectEmpty(rod.get());
}

// The helix data with point (and frame) k given twice: two equal consecutive points pass the data check.
FramedPoints helixRepeating(std::size_t k)
{
    FramedPoints data = helix();
    // With k = 3, points 3 and 4 are equal and the data holds 9 points and 9 frames.
    data.points.insert(data.points.begin() + k, data.points[k]);
    data.frames.insert(data.frames.begin() + k, data.frames[k]);
    return data;
}

// Success when every point and normal of the mesh is finite.
testing::AssertionResult isFinite(Mesh const& mesh)
{
    // Rows go up to getHeight and columns up to getWidth. The first point or normal with a
    // non-finite component is reported with its row and column.
    for (int i = 0; i < mesh.getHeight(); ++i) {
        for (int j = 0; j < mesh.getWidth(); ++j) {
            for (Vector3<double> const& v : {mesh.getPoints()[i][j], mesh.getNormals()[i][j]}) {
                if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
                    return testing::AssertionFailure() << "row " << i << ", column " << j << ": (" << v << ")";
            }
        }
    }
    return testing::AssertionSuccess();
}

TEST(SoRod, TubeRingsSurroundTheDataPointsNormalToTheEndFrames)
{
    TestRod::initClass();
    double const radius = 0.25;
    struct Case
    {
        char const* what;
        FramedPoints data;
    } const cases[] = {
        {"helix", helix()},
        {"helix with an inner point repeated", helixRepeating(3)},
        {"helix with its first point repeated", helixRepeating(0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Held<TestRod> rod(new TestRod(radius, 0.5, SLICES, SUBSEGMENTS));
        ASSERT_TRUE(rod->setData(c.data.points, c.data.frames));
        BiarcTubeMesh* tube = rod->getTubeMesh();
        ASSERT_NE(tube, nullptr);
        int const n = rod->getPointsNum();
        // With the nine points of a repeated case this gives 8 × 4 + 1 = 33 rows.
        ASSERT_EQ(tube->getHeight(), (n - 1) * SUBSEGMENTS + 1);
        ASSERT_EQ(tube->getWidth(), SLICES + 1);
        EXPECT_TRUE(isFinite(*tube));
        EXPECT_TRUE(isFinite(*rod->getRibbonMesh()));
        auto const& rings = tube->getPoints();
        for (int k = 0; k < n; ++k) {
            for (int j = 0; j < SLICES; ++j) {
                // Row k × SUBSEGMENTS is the ring at data point k. Every spoke of that ring must
                // have the tube's radius, and repeated points are included.
                Vector3<double> const spoke = rings[k * SUBSEGMENTS][j] - c.data.points[k];
                EXPECT_NEAR(spoke.getNorm(), radius, GEOMETRY_TOLERANCE) << "data point " << k << ", slice " << j;
            }
        }
        // The end rings lie in the planes normal to the third directors of the first and last frames.
        struct End
        {
            int row, point;
        } const ends[] = {{0, 0}, {tube->getHeight() - 1, n - 1}};
        // Row 0 belongs to point 0 and the last row to point n - 1. A spoke that lies in the end
        // plane has a zero dot product with that end's d3.
        for (End const& end : ends) {
            Vector3<double> const d3 = directorOf(c.data.frames[end.point], 2);
            for (int j = 0; j < SLICES; ++j)
                EXPECT_NEAR((rings[end.row][j] - c.data.points[end.point]).dot(d3), 0.0, GEOMETRY_TOLERANCE)
                    << "row " << end.row << ", slice " << j;
        }
    }
}

TEST(SoRod, RibbonRunsAlongTheSecondDirectorOnOneOrBothSides)
{
    TestRod::initClass();
    double const width = 2.0;
    struct Case
    {
        bool twoSided;
        double edge0, edge1; // offsets along d2 of the two edges, in widths
    } const cases[] = {{false, 0.0, 1.0}, {true, -0.5, 0.5}};
    // With width 2, the one-sided ribbon runs from p to p + 2 d2 and the two-sided one from p - d2
    // to p + d2.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.twoSided ? "two-sided" : "one-sided");
        Held<TestRod> rod(new TestRod(0.2, width, SLICES, SUBSEGMENTS, true, true, c.twoSided));
        EXPECT_EQ(rod->isTwoSidedRibbon(), c.twoSided);
        ASSERT_TRUE(rod->setData(helix().points, helix().frames));
        BiarcRibbonMesh* ribbon = rod->getRibbonMesh();
        ASSERT_NE(ribbon, nullptr);
        ASSERT_EQ(ribbon->getHeight(), (rod->getPointsNum() - 1) * SUBSEGMENTS + 1);
        // A ribbon has one column per edge.
        ASSERT_EQ(ribbon->getWidth(), 2);
        for (int k = 0; k < rod->getPointsNum(); ++k) {
            Vector3<double> const& p = helix().points[k];
            Vector3<double> const d2 = directorOf(helix().frames[k], 1);
            auto const& row = ribbon->getPoints()[k * SUBSEGMENTS];
            EXPECT_TRUE(vectorNear(row[0], p + d2 * (c.edge0 * width), GEOMETRY_TOLERANCE)) << "data point " << k;
            EXPECT_TRUE(vectorNear(row[1], p + d2 * (c.edge1 * width), GEOMETRY_TOLERANCE)) << "data point " << k;
        }
    }
}

TEST(SoRod, GetFrameClampsTheIndexAndNeedsValidData)
{
    TestRod::initClass();
    Held<TestRod> rod(new TestRod);
    Vector3<double> const untouchedPoint(7, 7, 7);
    Quaternion<double> const untouchedFrame(0.5, 0.5, 0.5, 0.5);
    Vector3<double> point = untouchedPoint;
    Quaternion<double> frame = untouchedFrame;
    // With no data, getFrame leaves both outputs as they were.
    rod->getFrame(point, frame, 0);
    EXPECT_EQ(point, untouchedPoint);
    EXPECT_EQ(frame, untouchedFrame);

    ASSERT_TRUE(rod->setData(helix().points, helix().frames));
    struct Case
    {
        int asked, given;
    } const cases[] = {{-5, 0}, {0, 0}, {3, 3}, {7, 7}, {1000, 7}};
    for (Case const& c : cases) {
        rod->getFrame(point, frame, c.asked);
        EXPECT_EQ(point, helix().points[c.given]) << "index " << c.asked;
        EXPECT_EQ(frame, helix().frames[c.given]) << "index " << c.asked;
    }
}

TEST(SoRod, SettersKeepTheirValuesAndSubsegmentsAtLeastOne)
{
    TestRod::initClass();
    Held<TestRod> rod(new TestRod(0.2, 0.6, 12, 0));
    // Only the setter raises the count: -3 becomes 1.
    EXPECT_EQ(rod->getSubsegments(), 0); // the constructor stores it unchanged
    rod->setSubsegments(-3);
    EXPECT_EQ(rod->getSubsegments(), 1);
    rod->setTubeRadius(0.7);
    rod->setRibbonWidth(1.5);
    rod->setSlices(5);
    rod->showTube(false);
    rod->showRibbon(false);
    rod->setTwoSidedRibbon(true);
    EXPECT_EQ(rod->getTubeRadius(), 0.7);
    EXPECT_EQ(rod->getRibbonWidth(), 1.5);
    EXPECT_EQ(rod->getSlices(), 5);
    EXPECT_FALSE(rod->isShowingTube());
    EXPECT_FALSE(rod->isShowingRibbon());
    EXPECT_TRUE(rod->isTwoSidedRibbon());
}

// The box spans every mesh, shown or not; counts and generated triangles follow the shown parts
// (a rod counts both of its parts).
TEST(SoRod, BoxCoversHiddenPartsAndTrianglesFollowTheShownOnes)
{
    TestRod::initClass();
    // The tube is shown and the ribbon hidden, so the box and the count must still include the
    // hidden ribbon.
    Held<TestRod> rod(new TestRod(0.2, 3.0, SLICES, SUBSEGMENTS, true, false));
    ASSERT_TRUE(rod->setData(helix().points, helix().frames));
    SbBox3f expected = rod->getTubeMesh()->getBBox();
    expected.extendBy(rod->getRibbonMesh()->getBBox());
    SbBox3f const box = boxOf(rod.get());
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_FLOAT_EQ(box.getMin()[axis], expected.getMin()[axis]);
        EXPECT_FLOAT_EQ(box.getMax()[axis], expected.getMax()[axis]);
    }
    int const tubeTriangles = rod->getTubeMesh()->getPrimitiveCount();
    int const ribbonTriangles = rod->getRibbonMesh()->getPrimitiveCount();
    // The rod's primitive count includes the hidden ribbon's triangles.
    EXPECT_EQ(primitiveCountOf(rod.get()), tubeTriangles + ribbonTriangles);
    // Showing the ribbon adds exactly its triangles; hiding both leaves none.
    std::size_t const withTube = trianglesOf(rod.get()).size();
    EXPECT_GT(withTube, 0u);
    rod->showRibbon(true);
    EXPECT_EQ(trianglesOf(rod.get()).size(), withTube + ribbonTriangles);
    rod->showTube(false);
    // With only the ribbon shown, the generated triangles are exactly the ribbon's count.
    EXPECT_EQ(static_cast<int>(trianglesOf(rod.get()).size()), ribbonTriangles);
    rod->showRibbon(false);
    EXPECT_TRUE(trianglesOf(rod.get()).empty());
}

TEST(SoBirod, StrandsAreOffsetToOppositeSidesAlongTheSecondDirector)
{
    TestBirod::initClass();
    double const x = 0.3, y = 1.0;
    // From the checks below, the average tube has radius 0.2, each strand tube 0.1, and the
    // strands sit at x along d1 and ±y along d2.
    Held<TestBirod> birod(new TestBirod(0.2, 0.1, 0.5, 0.3, x, y, SLICES, SUBSEGMENTS));
    FramedPoints const& data = helix();
    // The same helix is given for the average line and both strands, so each strand's position
    // follows from the offsets alone.
    ASSERT_TRUE(birod->setData(data.points, data.frames, data.points, data.frames, data.points, data.frames));
    int const n = birod->getPointsNum();
    ASSERT_EQ(n, 8);
    struct Case
    {
        int asked, given;
    } const cases[] = {{-5, 0}, {2, 2}, {1000, n - 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.asked);
        Vector3<double> point1, point2, average;
        Quaternion<double> frame1, frame2, averageFrame;
        birod->getFrames(point1, frame1, point2, frame2, c.asked);
        birod->getAvgFrame(average, averageFrame, c.asked);
        Vector3<double> const& p = data.points[c.given];
        Vector3<double> const d1 = directorOf(data.frames[c.given], 0);
        Vector3<double> const d2 = directorOf(data.frames[c.given], 1);
        EXPECT_TRUE(vectorNear(point1, p + d1 * x + d2 * y, GEOMETRY_TOLERANCE));
        // With p at the origin and the identity frame, strand 1 would be at (0.3, 1, 0) and strand
        // 2 at (0.3, -1, 0).
        EXPECT_TRUE(vectorNear(point2, p + d1 * x - d2 * y, GEOMETRY_TOLERANCE));
        EXPECT_EQ(frame1, data.frames[c.given]);
        EXPECT_EQ(frame2, data.frames[c.given]);
        // The average point and frame are the average data returned exactly as given.
        EXPECT_EQ(average, p);
        EXPECT_EQ(averageFrame, data.frames[c.given]);
    }
    // Each strand's tube passes round its offset positions, the average tube round the points.
    struct Tube
    {
        char const* what;
        BiarcTubeMesh* mesh;
        double radius;
        double ySign; // side of the average line, along d2
    } const tubes[] = {{"average", birod->getAvgTubeMesh(), 0.2, 0.0},
                       {"strand 1", birod->getTube1Mesh(), 0.1, 1.0},
                       {"strand 2", birod->getTube2Mesh(), 0.1, -1.0}};
    for (Tube const& tube : tubes) {
        ASSERT_NE(tube.mesh, nullptr) << tube.what;
        ASSERT_EQ(tube.mesh->getHeight(), (n - 1) * SUBSEGMENTS + 1) << tube.what;
        // Only the strands are shifted along d1. The average tube is centred on the data points.
        double const xOffset = tube.ySign == 0.0 ? 0.0 : x;
        for (int k = 0; k < n; ++k) {
            Vector3<double> const centre = data.points[k] + directorOf(data.frames[k], 0) * xOffset
                                           + directorOf(data.frames[k], 1) * (tube.ySign * y);
            // Column 0 of the ring at each data point must lie one tube radius from that point's
            // centre.
            EXPECT_NEAR((tube.mesh->getPoints()[k * SUBSEGMENTS][0] - centre).getNorm(), tube.radius,
                        GEOMETRY_TOLERANCE)
                << tube.what << ", data point " << k;
        }
    }
    for (BiarcRibbonMesh* ribbon : {birod->getAvgRibbonMesh(), birod->getRibbon1Mesh(), birod->getRibbon2Mesh()}) {
        ASSERT_NE(ribbon, nullptr);
        EXPECT_EQ(ribbon->getHeight(), (n - 1) * SUBSEGMENTS + 1);
    }
}

TEST(SoBirod, RefusesInconsistentDataAndKeepsNothing)
{
    TestBirod::initClass();
    FramedPoints const& d = helix();
    std::vector<Vector3<double>> const shortPoints(d.points.begin(), d.points.end() - 1);
    std::vector<Quaternion<double>> const shortFrames(d.frames.begin(), d.frames.end() - 1);
    std::vector<Quaternion<double>> badFrames = d.frames;
    badFrames[4] = Quaternion<double>(0, 0, 0, 1.02);
    struct Case
    {
        char const* what;
        std::vector<Vector3<double>> avgPoints;
        std::vector<Quaternion<double>> avgFrames;
        std::vector<Vector3<double>> points1;
        std::vector<Quaternion<double>> frames1;
        std::vector<Vector3<double>> points2;
        std::vector<Quaternion<double>> frames2;
    } const cases[] = {
        {"one average point", {d.points[0]}, {d.frames[0]}, {d.points[0]}, {d.frames[0]}, {d.points[0]}, {d.frames[0]}},
        {"strand 1 a point short", d.points, d.frames, shortPoints, d.frames, d.points, d.frames},
        {"strand 2 a frame short", d.points, d.frames, d.points, d.frames, d.points, shortFrames},
        {"average frames too few", d.points, shortFrames, d.points, d.frames, d.points, d.frames},
        {"a bad frame on strand 2", d.points, d.frames, d.points, d.frames, d.points, badFrames},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Held<TestBirod> birod(new TestBirod);
        // Every strand sequence must have the average's length, strand frames are checked like the
        // average's, and a single average point is refused even when all counts agree.
        EXPECT_FALSE(birod->setData(c.avgPoints, c.avgFrames, c.points1, c.frames1, c.points2, c.frames2));
        EXPECT_EQ(birod->getAvgTubeMesh(), nullptr);
        EXPECT_EQ(birod->getRibbon2Mesh(), nullptr);
        // The points are preset so that an untouched output can be seen after getFrames on a birod
        // without data.
        Vector3<double> p1(9, 9, 9), p2(9, 9, 9);
        Quaternion<double> f1, f2;
        birod->getFrames(p1, f1, p2, f2, 0);
        EXPECT_EQ(p1, Vector3<double>(9, 9, 9));
        expectEmpty(birod.get());
    }
}

TEST(SoBirod, CountsOnlyTheShownParts)
{
    TestBirod::initClass();
    // The flags leave the average tube, the average ribbon and both strand tubes shown, and the
    // two strand ribbons hidden.
    Held<TestBirod> birod(new TestBirod(0.2, 0.1, 0.5, 0.3, 0.0, 1.0, SLICES, SUBSEGMENTS, true, true, true, false));
    FramedPoints const& d = helix();
    ASSERT_TRUE(birod->setData(d.points, d.frames, d.points, d.frames, d.points, d.frames));
    int const shown = birod->getAvgTubeMesh()->getPrimitiveCount() + birod->getAvgRibbonMesh()->getPrimitiveCount()
                      + birod->getTube1Mesh()->getPrimitiveCount() + birod->getTube2Mesh()->getPrimitiveCount();
    // Unlike a rod, a birod counts only the parts it shows.
    EXPECT_EQ(primitiveCountOf(birod.get()), shown);
    // Showing the strand ribbons adds exactly their triangles to the count and to the primitives.
    int const strandRibbons = birod->getRibbon1Mesh()->getPrimitiveCount()
                              + birod->getRibbon2Mesh()->getPrimitiveCount();
    std::size_t const generated = trianglesOf(birod.get()).size();
    birod->showRibbons(true);
    EXPECT_EQ(primitiveCountOf(birod.get()), shown + strandRibbons);
    EXPECT_EQ(trianglesOf(birod.get()).size(), generated + strandRibbons);
    // With all four parts hidden, neither the count nor the generated triangles keep anything.
    birod->showAvgTube(false);
    birod->showTubes(false);
    birod->showAvgRibbon(false);
    birod->showRibbons(false);
    EXPECT_EQ(primitiveCountOf(birod.get()), 0);
    EXPECT_TRUE(trianglesOf(birod.get()).empty());
    // The box is that of all six meshes, wider than that of the four shown ones.
    SbBox3f shownBox, allBox;
    for (Mesh* mesh : std::vector<Mesh*>{birod->getAvgTubeMesh(), birod->getAvgRibbonMesh(), birod->getTube1Mesh(),
                                         birod->getTube2Mesh()})
        shownBox.extendBy(mesh->getBBox());
    allBox = shownBox;
    allBox.extendBy(birod->getRibbon1Mesh()->getBBox());
    allBox.extendBy(birod->getRibbon2Mesh()->getBBox());
    SbBox3f const box = boxOf(birod.get());
    // The box is compared exactly with the union of all six mesh boxes.
    EXPECT_EQ(box.getMin(), allBox.getMin());
    EXPECT_EQ(box.getMax(), allBox.getMax());
    // The strand ribbons must reach beyond the shown meshes, or the hidden parts would not be seen
    // in the box.
    EXPECT_TRUE(allBox.getMin() != shownBox.getMin() || allBox.getMax() != shownBox.getMax());
}

// Points are not examined: repeated or non-finite points are drawn as far as they go, without a crash.
TEST(SoRod, DegeneratePointsDoNotCrash)
{
    TestRod::initClass();
    TestBirod::initClass();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // Three identity frames pass the data check, so setData accepts each row whatever its points
    // are.
    std::vector<Quaternion<double>> const frames(3, Quaternion<double>());
    struct Case
    {
        char const* what;
        std::vector<Vector3<double>> points;
    } const cases[] = {
        {"all points equal", {Vector3<double>(1, 1, 1), Vector3<double>(1, 1, 1), Vector3<double>(1, 1, 1)}},
        {"a repeated point", {Vector3<double>(0, 0, 0), Vector3<double>(0, 0, 0), Vector3<double>(0, 0, 1)}},
        {"a NaN point", {Vector3<double>(0, 0, 0), Vector3<double>(nan, 0, 0), Vector3<double>(0, 0, 1)}},
        {"huge coordinates",
         {Vector3<double>(0, 0, 0), Vector3<double>(0, 0, 1e300), Vector3<double>(0, 1e300, 1e300)}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Held<TestRod> rod(new TestRod);
        // The action results are discarded. Each row passes if setData accepts the points and
        // nothing below crashes.
        EXPECT_TRUE(rod->setData(c.points, frames));
        boxOf(rod.get());
        primitiveCountOf(rod.get());
        trianglesOf(rod.get());
        Held<TestBirod> birod(new TestBirod);
        EXPECT_TRUE(birod->setData(c.points, frames, c.points, frames, c.points, frames));
        boxOf(birod.get());
        trianglesOf(birod.get());
    }
}

} // namespace
