// Renders rods and birods off screen: which material each part takes under each binding, and a look
// at a lit helix rod.
#include <orvista/BiarcTubeMesh.h>
#include "FramedPoints.h"
#include "OffscreenImage.h"
#include "TestRods.h"

#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using mathora::Quaternion;
using mathora::Vector3;

namespace {

// An orthographic camera on +z shows [-2, 2] x [-2, 2] in 128 x 128 pixels, 32 per unit.
constexpr int IMAGE_SIZE = 128;
// Base colours are written unlit: only the 8-bit quantisation of the frame buffer.
constexpr int PIXEL_TOLERANCE = 2;

int toPixelX(double x)
{
    return static_cast<int>(std::lround((x + 2.0) * 32.0));
}
int toPixelY(double y)
{
    return static_cast<int>(std::lround((2.0 - y) * 32.0));
}

// Six distinct colours, one per material slot.
QColor const SLOT_COLOURS[6] = {QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(0, 0, 255),
                                QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 0, 255)};

// Two points along x from -1.5 to 1.5; the frames take d3 to x, d2 to y and d1 to -z (a quarter turn
// about y), so every ribbon lies in the image plane, reaching from its line towards +y.
std::vector<Vector3<double>> const LINE = {Vector3<double>(-1.5, 0, 0), Vector3<double>(1.5, 0, 0)};
std::vector<Quaternion<double>> const ALONG_X = {Quaternion<double>(0, std::sqrt(0.5), 0, std::sqrt(0.5)),
                                                 Quaternion<double>(0, std::sqrt(0.5), 0, std::sqrt(0.5))};
constexpr int SUBSEGMENTS = 2;
// Rows of each tube and ribbon along LINE.
constexpr int ROWS = SUBSEGMENTS + 1;

// Camera, unlit base colours, the materials and their binding, then the node.
SoSeparator* flatScene(SoNode* node, std::vector<QColor> const& materials, SoMaterialBinding::Binding binding)
{
    SoSeparator* root = new SoSeparator;
    SoOrthographicCamera* camera = new SoOrthographicCamera;
    camera->position = SbVec3f(0, 0, 5);
    camera->height = 4.0f;
    root->addChild(camera);
    SoLightModel* model = new SoLightModel;
    model->model = SoLightModel::BASE_COLOR;
    root->addChild(model);
    SoMaterial* material = new SoMaterial;
    for (int i = 0; i < static_cast<int>(materials.size()); ++i)
        material->diffuseColor.set1Value(i, SbColor(materials[i].redF(), materials[i].greenF(), materials[i].blueF()));
    root->addChild(material);
    SoMaterialBinding* bindingNode = new SoMaterialBinding;
    bindingNode->value = binding;
    root->addChild(bindingNode);
    root->addChild(node);
    return root;
}

// Under per-row binding, rows [first, first + ROWS) of the material list take the colour.
void paintRows(std::vector<QColor>& materials, int first, QColor const& colour)
{
    for (int i = first; i < first + ROWS; ++i)
        materials[i] = colour;
}

struct Probe
{
    char const* part;
    double y;         // world y on the line x = 0
    int expectedSlot; // index into SLOT_COLOURS
};

void expectProbes(QImage const& image, std::vector<Probe> const& probes)
{
    ASSERT_FALSE(image.isNull());
    for (Probe const& probe : probes)
        EXPECT_TRUE(
            pixelNear(image, toPixelX(0.0), toPixelY(probe.y), SLOT_COLOURS[probe.expectedSlot], PIXEL_TOLERANCE))
            << probe.part;
}

TEST(RodRendering, TubeAndRibbonTakeTheirMaterialsUnderEachBinding)
{
    TestRod::initClass();
    // Tube radius 0.2 round y = 0; ribbon from y = 0 to y = 1.
    std::vector<Probe> const probes = {{"tube", -0.1, 0}, {"ribbon", 0.6, 1}};
    struct Case
    {
        char const* what;
        SoMaterialBinding::Binding binding;
        std::vector<QColor> materials;
        std::vector<Probe> probes;
    };
    std::vector<QColor> perRow(2 * ROWS);
    paintRows(perRow, 0, SLOT_COLOURS[0]);
    paintRows(perRow, ROWS, SLOT_COLOURS[1]); // the ribbon's block follows the tube's
    Case const cases[] = {
        {"overall", SoMaterialBinding::OVERALL, {SLOT_COLOURS[0], SLOT_COLOURS[1]}, probes},
        // A material shorter than the parts: the ribbon takes its last entry.
        {"overall one material",
         SoMaterialBinding::OVERALL,
         {SLOT_COLOURS[0]},
         {{"tube", -0.1, 0}, {"ribbon", 0.6, 0}}},
        {"per-vertex", SoMaterialBinding::PER_VERTEX, perRow, probes},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TestRod* rod = new TestRod(0.2, 1.0, 12, SUBSEGMENTS);
        SoSeparator* root = flatScene(rod, c.materials, c.binding);
        root->ref();
        ASSERT_TRUE(rod->setData(LINE, ALONG_X));
        ASSERT_EQ(rod->getTubeMesh()->getHeight(), ROWS);
        QString const name = QString("rod-materials-") + QString(c.what).replace(' ', '-');
        expectProbes(renderOffscreen(root, IMAGE_SIZE, name), c.probes);
        root->unref();
    }
}

TEST(RodRendering, BirodPartsTakeMaterialsInTheirOrder)
{
    TestBirod::initClass();
    // Average line at y = 0, strand 1 at y = 1, strand 2 at y = -1; tubes of radius 0.2 (average) and
    // 0.1; ribbons 0.5 wide towards +y. Material order: average tube, average ribbon, tube 1,
    // ribbon 1, tube 2, ribbon 2.
    std::vector<Probe> const ribbonProbes = {
        {"average ribbon", 0.35, 1}, {"ribbon 1", 1.35, 3}, {"ribbon 2", -0.65, 5}};
    std::vector<Probe> allProbes = {{"average tube", -0.1, 0}, {"tube 1", 1.0, 2}, {"tube 2", -1.0, 4}};
    allProbes.insert(allProbes.end(), ribbonProbes.begin(), ribbonProbes.end());
    std::vector<QColor> perRow(6 * ROWS);
    for (int slot = 0; slot < 6; ++slot)
        paintRows(perRow, slot * ROWS, SLOT_COLOURS[slot]);
    std::vector<QColor> const overall(SLOT_COLOURS, SLOT_COLOURS + 6);
    // Three materials for six parts: the parts past the third take the last one.
    std::vector<QColor> const overallShort(SLOT_COLOURS, SLOT_COLOURS + 3);
    std::vector<Probe> const shortProbes = {{"average tube", -0.1, 0}, {"average ribbon", 0.35, 1},
                                            {"tube 1", 1.0, 2},        {"ribbon 1", 1.35, 2},
                                            {"tube 2", -1.0, 2},       {"ribbon 2", -0.65, 2}};
    struct Case
    {
        char const* what;
        SoMaterialBinding::Binding binding;
        std::vector<QColor> materials;
        bool tubesShown;
        std::vector<Probe> probes;
    } const cases[] = {
        {"overall", SoMaterialBinding::OVERALL, overall, true, allProbes},
        {"overall, three materials", SoMaterialBinding::OVERALL, overallShort, true, shortProbes},
        {"per-vertex", SoMaterialBinding::PER_VERTEX, perRow, true, allProbes},
        // Hidden parts keep their blocks: each ribbon starts after the rows of every mesh before it.
        {"per-vertex, tubes hidden", SoMaterialBinding::PER_VERTEX, perRow, false, ribbonProbes},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TestBirod* birod = new TestBirod(0.2, 0.1, 0.5, 0.5, 0.0, 1.0, 12, SUBSEGMENTS, c.tubesShown, c.tubesShown);
        SoSeparator* root = flatScene(birod, c.materials, c.binding);
        root->ref();
        ASSERT_TRUE(birod->setData(LINE, ALONG_X, LINE, ALONG_X, LINE, ALONG_X));
        QString const name = QString("birod-materials-") + QString(c.what).remove(',').replace(' ', '-');
        expectProbes(renderOffscreen(root, IMAGE_SIZE, name), c.probes);
        root->unref();
    }
}

TEST(RodRendering, HiddenAndInvalidPartsDrawNothing)
{
    TestBirod::initClass();
    QColor const background(0, 0, 0);
    TestBirod* birod = new TestBirod(0.2, 0.1, 0.5, 0.5, 0.0, 1.0, 12, SUBSEGMENTS, true, true, true, false);
    SoSeparator* root = flatScene(birod, std::vector<QColor>(SLOT_COLOURS, SLOT_COLOURS + 6),
                                  SoMaterialBinding::OVERALL);
    root->ref();
    ASSERT_TRUE(birod->setData(LINE, ALONG_X, LINE, ALONG_X, LINE, ALONG_X));
    QImage const ribbonsHidden = renderOffscreen(root, IMAGE_SIZE, "birod-ribbons-hidden");
    ASSERT_FALSE(ribbonsHidden.isNull());
    EXPECT_TRUE(pixelNear(ribbonsHidden, toPixelX(0.0), toPixelY(1.35), background, PIXEL_TOLERANCE));
    EXPECT_TRUE(pixelNear(ribbonsHidden, toPixelX(0.0), toPixelY(1.0), SLOT_COLOURS[2], PIXEL_TOLERANCE));
    EXPECT_FALSE(birod->setData({}, {}, {}, {}, {}, {}));
    QImage const invalid = renderOffscreen(root, IMAGE_SIZE, "birod-invalid");
    ASSERT_FALSE(invalid.isNull());
    EXPECT_TRUE(pixelNear(invalid, toPixelX(0.0), toPixelY(0.0), background, PIXEL_TOLERANCE));
    EXPECT_TRUE(pixelNear(invalid, toPixelX(0.0), toPixelY(1.0), background, PIXEL_TOLERANCE));
    root->unref();
}

// A lit, smooth helix: tube and ribbon along the framed data, seen from the side.
TEST(RodRendering, LitHelixRodFillsTheView)
{
    TestRod::initClass();
    FramedPoints const data = loadFramedPoints("framed_helix.txt");
    SoSeparator* root = new SoSeparator;
    root->ref();
    SoPerspectiveCamera* camera = new SoPerspectiveCamera;
    root->addChild(camera);
    // Light from behind the camera, a little from above; both faces of the ribbon lit.
    SoDirectionalLight* light = new SoDirectionalLight;
    light->direction = SbVec3f(0.3f, 1.0f, -0.5f);
    root->addChild(light);
    SoShapeHints* hints = new SoShapeHints;
    hints->vertexOrdering = SoShapeHints::COUNTERCLOCKWISE;
    hints->shapeType = SoShapeHints::UNKNOWN_SHAPE_TYPE;
    root->addChild(hints);
    SoMaterial* material = new SoMaterial;
    material->diffuseColor.set1Value(0, SbColor(0.9f, 0.5f, 0.1f));
    material->diffuseColor.set1Value(1, SbColor(0.2f, 0.5f, 0.9f));
    root->addChild(material);
    SoMaterialBinding* binding = new SoMaterialBinding;
    binding->value = SoMaterialBinding::OVERALL;
    root->addChild(binding);
    TestRod* rod = new TestRod(0.3, 0.8, 16, 8);
    root->addChild(rod);
    ASSERT_TRUE(rod->setData(data.points, data.frames));
    camera->position = SbVec3f(0, -12, 2.75f);
    camera->pointAt(SbVec3f(0, 0, 2.75f), SbVec3f(0, 0, 1));
    camera->viewAll(root, SbViewportRegion(256, 256));
    QImage const image = renderOffscreen(root, 256, "rod-helix");
    ASSERT_FALSE(image.isNull());
    // The rod covers a good share of the view (the camera frames it), in both of its colours.
    int orange = 0, blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QColor const pixel = image.pixelColor(x, y);
            if (pixel.red() > pixel.blue() + 40)
                ++orange;
            else if (pixel.blue() > pixel.red() + 40)
                ++blue;
        }
    }
    EXPECT_GT(orange, image.width() * image.height() / 20);
    EXPECT_GT(blue, image.width() * image.height() / 40);
    root->unref();
}

} // namespace
