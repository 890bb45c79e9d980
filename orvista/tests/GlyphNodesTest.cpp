// Arrow, frame and marker nodes: their type registration, where their shapes end up, their
// materials, and the marker's setters; the material maker they share.
#include <orvista/CreateMaterial.h>
#include <orvista/SoArrow.h>
#include <orvista/SoFrame.h>
#include <orvista/SoMarker.h>
#include "TestCaseName.h"

#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoGetMatrixAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using mathora::Vector3;

namespace {

// Node fields and transformations are single precision: positions of order 1 to a few ulps.
constexpr float FLOAT_TOLERANCE = 1e-5f;

// Passes when the Euclidean distance between the vectors is at most FLOAT_TOLERANCE; otherwise the
// message prints both vectors.
testing::AssertionResult near(SbVec3f const& actual, SbVec3f const& expected)
{
    if ((actual - expected).length() <= FLOAT_TOLERANCE)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                       << ") differs from (" << expected[0] << ", " << expected[1] << ", "
                                       << expected[2] << ")";
}

// Where a cylinder or cone ends up: the centres of its bottom and top in the root's coordinates.
struct PlacedShape
{
    // The point (0, -height / 2, 0) of the shape, mapped into root coordinates.
    SbVec3f bottom;
    // The point (0, height / 2, 0), mapped the same way.
    SbVec3f top;
};

// Every node of the type under root, placed by the transformations on its path.
std::vector<PlacedShape> placedShapes(SoNode* root, SoType type)
{
    SoSearchAction search;
    search.setType(type);
    // ALL collects a path to every matching node, not just the first found.
    search.setInterest(SoSearchAction::ALL);
    search.apply(root);
    std::vector<PlacedShape> result;
    for (int i = 0; i < search.getPaths().getLength(); ++i) {
        SoPath* path = search.getPaths()[i];
        // Applied to a path, the action accumulates every transformation from the root down to the
        // path's tail.
        SoGetMatrixAction matrix{SbViewportRegion()};
        matrix.apply(path);
        // Cones and cylinders are both centred on their local origin along y, so their ends lie at
        // plus and minus half the height. Only SoCone is told apart here; any other type is read
        // as a cylinder.
        float const height = type == SoCone::getClassTypeId()
                                 ? static_cast<SoCone*>(path->getTail())->height.getValue()
                                 : static_cast<SoCylinder*>(path->getTail())->height.getValue();
        PlacedShape placed;
        // multVecMatrix applies the accumulated matrix, translation included, to a local point.
        matrix.getMatrix().multVecMatrix(SbVec3f(0, -height / 2, 0), placed.bottom);
        matrix.getMatrix().multVecMatrix(SbVec3f(0, height / 2, 0), placed.top);
        result.push_back(placed);
    }
    return result;
}

// Bounds the node in its own coordinates, using a default viewport.
SbBox3f boundingBox(SoNode* node)
{
    SoGetBoundingBoxAction action{SbViewportRegion()};
    action.apply(node);
    return action.getBoundingBox();
}

// Narrows doubles to the single precision of node fields.
SbVec3f sb(double x, double y, double z)
{
    return SbVec3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// Holds a node for the test's duration.
template <class Node>
struct Held
{
    // The node is referenced on construction and unreferenced on destruction, so it is released
    // even when an ASSERT leaves the test early.
    explicit Held(Node* node) : node(node) { node->ref(); }
    ~Held() { node->unref(); }
    // Gives pointer-like access to the held node, so the test can write held->method().
    Node* operator->() const { return node; }
    Node* node;
};

} // namespace

TEST(GlyphNodes, AreSeparatorTypesWithDefaultInstances)
{
    struct Case
    {
        SoType type;
        char const* name;
    };
    Case const cases[] = {{SoArrow::getClassTypeId(), "SoArrow"},
                          {SoFrame::getClassTypeId(), "SoFrame"},
                          {SoMarker::getClassTypeId(), "SoMarker"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The type must be registered under its class name, so it can be found by name.
        EXPECT_EQ(SoType::fromName(c.name), c.type);
        // Each glyph must derive directly from SoSeparator.
        EXPECT_EQ(c.type.getParent(), SoSeparator::getClassTypeId());
        // createInstance returns an untyped pointer; the cast relies on every type here being a
        // node.
        Held<SoNode> const node(static_cast<SoNode*>(c.type.createInstance()));
        EXPECT_EQ(node->getTypeId(), c.type);
        // No fields beyond the separator's own.
        Held<SoNode> const separator(new SoSeparator);
        // Equal field counts with a plain separator mean the glyph declares no fields of its own.
        EXPECT_EQ(node->getFieldData()->getNumFields(), separator->getFieldData()->getNumFields());
    }
}

// The arrow's shaft starts at the first point and its head ends at the second, whatever the direction.
struct ArrowCase
{
    char const* what;
    Vector3<double> from, to;
    double headRadius, headLength;
    bool hasShaft, hasHead;
    // Where the shaft meets the head; with no head it is the shaft's end, and with no shaft it is
    // the head's base.
    SbVec3f shaftTop; // also the head's bottom
};

// gtest prints a parameter with this overload, so a failure shows the case description instead of
// raw bytes.
void PrintTo(ArrowCase const& c, std::ostream* out)
{
    *out << c.what;
}

class ArrowGeometry : public testing::TestWithParam<ArrowCase>
{
};

TEST_P(ArrowGeometry, ShaftAndHeadSpanTheTwoPoints)
{
    ArrowCase const& c = GetParam();
    Held<SoArrow> const arrow(new SoArrow(c.from, c.to, 0.1, c.headRadius, c.headLength));
    SbVec3f const from = sb(c.from[0], c.from[1], c.from[2]), to = sb(c.to[0], c.to[1], c.to[2]);
    std::vector<PlacedShape> const shafts = placedShapes(arrow.node, SoCylinder::getClassTypeId());
    std::vector<PlacedShape> const heads = placedShapes(arrow.node, SoCone::getClassTypeId());
    ASSERT_EQ(shafts.size(), c.hasShaft ? 1u : 0u);
    ASSERT_EQ(heads.size(), c.hasHead ? 1u : 0u);
    // The arrow has two children that are not shapes, plus one child for each shape it draws.
    EXPECT_EQ(arrow->getNumChildren(), 2 + static_cast<int>(c.hasShaft) + static_cast<int>(c.hasHead));
    if (c.hasShaft) {
        EXPECT_TRUE(near(shafts[0].bottom, from));
        EXPECT_TRUE(near(shafts[0].top, c.shaftTop));
    }
    if (c.hasHead) {
        EXPECT_TRUE(near(heads[0].bottom, c.shaftTop));
        EXPECT_TRUE(near(heads[0].top, to));
    }
}

// In the oblique case, from (1, 2, 3) to (-1, 0, 4) is (-2, -2, 1), of length 3. A head of 0.9 is
// 0.3 of it, so the shaft ends at from + 0.7 (-2, -2, 1) = (-0.4, 0.6, 3.7).
INSTANTIATE_TEST_SUITE_P(
    Arrows, ArrowGeometry,
    testing::Values(ArrowCase{"along z: 1.5 of shaft, then the head", Vector3<double>(0, 0, 0),
                              Vector3<double>(0, 0, 2), 0.2, 0.5, true, true, SbVec3f(0, 0, 1.5f)},
                    ArrowCase{"head longer than the arrow: only a cone", Vector3<double>(0, 0, 0),
                              Vector3<double>(1, 0, 0), 0.2, 2.0, false, true, SbVec3f(0, 0, 0)},
                    ArrowCase{"no head radius: only a cylinder, short of the head's place", Vector3<double>(1, 1, 1),
                              Vector3<double>(1, 3, 1), 0.0, 0.5, true, false, SbVec3f(1, 2.5f, 1)},
                    ArrowCase{"pointing down: half a turn", Vector3<double>(0, 1, 0), Vector3<double>(0, -1, 0), 0.2,
                              0.5, true, true, SbVec3f(0, -0.5f, 0)},
                    ArrowCase{"oblique", Vector3<double>(1, 2, 3), Vector3<double>(-1, 0, 4), 0.2, 0.9, true, true,
                              SbVec3f(1 - 2 * 0.7f, 2 - 2 * 0.7f, 3 + 0.7f)},
                    ArrowCase{"negative head length: only the shaft, still ending at the tip", Vector3<double>(0, 0, 0),
                              Vector3<double>(0, 2, 0), 0.2, -1.0, true, false, SbVec3f(0, 2, 0)},
                    ArrowCase{"equal points: no shapes", Vector3<double>(1, 1, 1), Vector3<double>(1, 1, 1), 0.2, 0.5,
                              false, false, SbVec3f(1, 1, 1)}),
    [](testing::TestParamInfo<ArrowCase> const& info) { return testCaseName(info.param.what); });

// With no arguments, the shaft runs from the origin to (0, 1, 0). The box maximum (0.1, 1, 0.1)
// shows a radius of 0.1.
TEST(GlyphNodes, DefaultArrowIsAPlainCylinderFromTheOriginUpY)
{
    Held<SoNode> const arrow(static_cast<SoNode*>(SoArrow::getClassTypeId().createInstance()));
    std::vector<PlacedShape> const shafts = placedShapes(arrow.node, SoCylinder::getClassTypeId());
    ASSERT_EQ(shafts.size(), 1u);
    EXPECT_TRUE(near(shafts[0].bottom, SbVec3f(0, 0, 0)));
    EXPECT_TRUE(near(shafts[0].top, SbVec3f(0, 1, 0)));
    SbBox3f const box = boundingBox(arrow.node);
    EXPECT_TRUE(near(box.getMax(), SbVec3f(0.1f, 1, 0.1f)));
    EXPECT_TRUE(placedShapes(arrow.node, SoCone::getClassTypeId()).empty());
}

TEST(GlyphNodes, FrameArrowsPointAlongTheAxesInTheirColours)
{
    Vector3<double> const colours[3] = {Vector3<double>(0.9, 0.1, 0.2), Vector3<double>(0.3, 0.8, 0.1),
                                        Vector3<double>(0.2, 0.4, 0.7)};
    Held<SoFrame> const frame(new SoFrame(colours[0], colours[1], colours[2]));
    // Children: the y, z and x arrows, each [material, (rotation,) arrow].
    SbVec3f const tips[3] = {SbVec3f(0, 1, 0), SbVec3f(0, 0, 1), SbVec3f(1, 0, 0)};
    // Maps each child to the constructor colour it should carry: child 0, the y arrow, takes
    // colours[1].
    int const colourOf[3] = {1, 2, 0};
    ASSERT_EQ(frame->getNumChildren(), 3);
    for (int child = 0; child < 3; ++child) {
        SCOPED_TRACE(child);
        SoSeparator* axis = static_cast<SoSeparator*>(frame->getChild(child));
        std::vector<PlacedShape> const heads = placedShapes(axis, SoCone::getClassTypeId());
        std::vector<PlacedShape> const shafts = placedShapes(axis, SoCylinder::getClassTypeId());
        ASSERT_EQ(heads.size(), 1u);
        ASSERT_EQ(shafts.size(), 1u);
        EXPECT_TRUE(near(shafts[0].bottom, SbVec3f(0, 0, 0)));
        // Along each unit axis, the shaft covers the first 0.75 and the head the last 0.25.
        EXPECT_TRUE(near(shafts[0].top, tips[child] * 0.75f));
        EXPECT_TRUE(near(heads[0].bottom, tips[child] * 0.75f));
        EXPECT_TRUE(near(heads[0].top, tips[child]));

        // The first child of each axis separator is its material.
        SoMaterial* material = static_cast<SoMaterial*>(axis->getChild(0));
        Vector3<double> const& colour = colours[colourOf[child]];
        SbVec3f const expected = sb(colour[0], colour[1], colour[2]);
        EXPECT_TRUE(near(material->ambientColor[0], expected));
        EXPECT_TRUE(near(material->diffuseColor[0], expected));
        // Specular is white whatever colour is given.
        EXPECT_TRUE(near(material->specularColor[0], SbVec3f(1, 1, 1)));
    }
}

TEST(GlyphNodes, FrameTransparencyIsClampedIntoTheUnitInterval)
{
    Held<SoFrame> const frame(new SoFrame);
    struct Case
    {
        double given;
        float expected;
    };
    // Values above 1 become 1, values below 0 become 0, and values inside are kept. Each call sets
    // one transparency value in all three axis materials.
    for (Case const& c : {Case{0.25, 0.25f}, Case{2.0, 1.0f}, Case{-1.0, 0.0f}}) {
        frame->setTransparency(c.given);
        for (int child = 0; child < 3; ++child) {
            SoMaterial* material = static_cast<SoMaterial*>(
                static_cast<SoSeparator*>(frame->getChild(child))->getChild(0));
            ASSERT_EQ(material->transparency.getNum(), 1);
            // Compared exactly, because clamping yields the float bounds or the given value.
            EXPECT_EQ(material->transparency[0], c.expected) << c.given << " " << child;
        }
    }
}

TEST(GlyphNodes, MarkerShapesHaveTheirSize)
{
    struct Case
    {
        char const* what;
        SoMarker::Shape shape;
        double size;
        double expectedSize;
        float halfExtent; // the box reaches this far from the origin along every axis
    };
    // The half extent is half the size for a sphere or cube and 0.8 times the size for a cross,
    // whose bars are 1.6 times the size. Sizes of zero or NaN fall back to 1, and negative sizes
    // use their magnitude.
    Case const cases[] = {
        {"sphere of diameter 2", SoMarker::SPHERE, 2.0, 2.0, 1.0f},
        {"cube of edge 3", SoMarker::CUBE, 3.0, 3.0, 1.5f},
        {"unit cross: bars 1.6 long", SoMarker::CROSS, 1.0, 1.0, 0.8f},
        {"cross of size 2", SoMarker::CROSS, 2.0, 2.0, 1.6f},
        {"negative size counts by its magnitude", SoMarker::CUBE, -2.0, 2.0, 1.0f},
        {"size 0 becomes 1", SoMarker::SPHERE, 0.0, 1.0, 0.5f},
        {"no number becomes 1", SoMarker::CUBE, std::nan(""), 1.0, 0.5f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker is built with id 7, pure red, no transparency, and the case's size and shape.
        Held<SoMarker> const marker(new SoMarker(7, Vector3<double>(1, 0, 0), 0.0, c.size, c.shape));
        EXPECT_EQ(marker->getShape(), c.shape);
        EXPECT_EQ(marker->getSize(), c.expectedSize);
        SbBox3f const box = boundingBox(marker.node);
        // The box is symmetric about the origin, so the marker is centred on its own origin.
        EXPECT_TRUE(near(box.getMax(), SbVec3f(c.halfExtent, c.halfExtent, c.halfExtent)));
        EXPECT_TRUE(near(box.getMin(), -SbVec3f(c.halfExtent, c.halfExtent, c.halfExtent)));
    }
}

TEST(GlyphNodes, MarkerKeepsItsDataAndIgnoresValuesOutOfRange)
{
    // An id of 1 << 40 needs more than 32 bits and must come back exactly.
    Held<SoMarker> const marker(new SoMarker(1LL << 40, Vector3<double>(0.25, 0.5, 0.75), 0.5, 1.0, SoMarker::CUBE));
    EXPECT_EQ(marker->getId(), 1LL << 40);
    double r, g, b;
    marker->getColour(r, g, b);
    EXPECT_EQ(r, 0.25);
    EXPECT_EQ(g, 0.5);
    EXPECT_EQ(b, 0.75);
    EXPECT_EQ(marker->getTransparency(), 0.5);

    marker->setId(-3);
    marker->setColour(1, 0.5, 0);
    // A transparency of 1.5 and the shape value 3 are out of range, so the checks below expect the
    // previous 0.5 and CUBE. The negative id and the new colour are accepted.
    marker->setTransparency(1.5);
    marker->setShape(static_cast<SoMarker::Shape>(3));
    EXPECT_EQ(marker->getId(), -3);
    marker->getColour(r, g, b);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 0.5);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(marker->getTransparency(), 0.5);
    EXPECT_EQ(marker->getShape(), SoMarker::CUBE);

    // 1.0 is the upper end of the range and is accepted.
    marker->setTransparency(1.0);
    marker->setShape(SoMarker::CROSS);
    EXPECT_EQ(marker->getTransparency(), 1.0);
    EXPECT_EQ(marker->getShape(), SoMarker::CROSS);
    // The colour is both ambient and diffuse: the first child is the material.
    SoMaterial* material = static_cast<SoMaterial*>(marker->getChild(0));
    // The colour set by setColour reaches the material.
    EXPECT_TRUE(near(material->diffuseColor[0], SbVec3f(1, 0.5f, 0)));
    EXPECT_TRUE(near(material->specularColor[0], SbVec3f(1, 1, 1)));
}

TEST(GlyphNodes, DefaultMarkerIsAWhiteOpaqueUnitSphere)
{
    Held<SoMarker> const marker(static_cast<SoMarker*>(SoMarker::getClassTypeId().createInstance()));
    EXPECT_EQ(marker->getId(), -1);
    double r, g, b;
    marker->getColour(r, g, b);
    EXPECT_EQ(r + g + b, 3.0);
    EXPECT_EQ(marker->getTransparency(), 0.0);
    EXPECT_EQ(marker->getSize(), 1.0);
    EXPECT_EQ(marker->getShape(), SoMarker::SPHERE);
}

TEST(GlyphNodes, WrappedMarkerIsPlacedThenScaled)
{
    Held<SoMarker> const marker(new SoMarker);
    SoScale* scale = new SoScale;
    scale->scaleFactor.setValue(1, 2, 4);
    // Wrapping gives a separator of three children, with the given scale and then the marker last.
    // The unit sphere, half extent 0.5, is scaled to (0.5, 1, 2) and moved to (10, 0, -1). That
    // gives min (9.5, -1, -3) and max (10.5, 1, 1).
    Held<SoSeparator> const placed(SoMarker::wrap(marker.node, scale, Vector3<double>(10, 0, -1)));
    ASSERT_EQ(placed->getNumChildren(), 3);
    EXPECT_EQ(placed->getChild(1), scale);
    EXPECT_EQ(placed->getChild(2), marker.node);
    SbBox3f const box = boundingBox(placed.node);
    EXPECT_TRUE(near(box.getMin(), SbVec3f(9.5f, -1, -3)));
    EXPECT_TRUE(near(box.getMax(), SbVec3f(10.5f, 1, 1)));
}

TEST(CreateMaterial, SetsOneAmbientDiffuseAndSpecularColour)
{
    // The arguments are taken in the order ambient, diffuse, specular, as the checks below show.
    Held<SoMaterial> const material(
        createMaterial(Vector3<double>(0.1, 0.2, 0.3), Vector3<double>(0.4, 0.5, 0.6), Vector3<double>(1, 1, 0.9)));
    // Each colour field holds exactly one value.
    EXPECT_EQ(material->ambientColor.getNum(), 1);
    EXPECT_EQ(material->diffuseColor.getNum(), 1);
    EXPECT_EQ(material->specularColor.getNum(), 1);
    EXPECT_TRUE(near(material->ambientColor[0], SbVec3f(0.1f, 0.2f, 0.3f)));
    EXPECT_TRUE(near(material->diffuseColor[0], SbVec3f(0.4f, 0.5f, 0.6f)));
    EXPECT_TRUE(near(material->specularColor[0], SbVec3f(1, 1, 0.9f)));
}
