// Renders general scenes off screen through their GLSL programs and samples pixels.
#include "GridMesh.h"
#include "OffscreenImage.h"
#include <orvista/SoGeneralScene.h>
#include "TestMeshShape.h"

#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShaderParameter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using mathora::Vector3;

namespace {

// The view: an orthographic camera on +z showing [-2, 2] x [-2, 2] in 128 x 128 pixels, 32 per unit.
constexpr int IMAGE_SIZE = 128;
// A 4 x 4 grid over [-1.5, 1.5]^2 facing the camera; its columns 0 and 1 are blue, 2 and 3 red, so
// the band x in [-1.5, -0.5] is blue and x in [0.5, 1.5] red, with a gradient between them.
constexpr int BLUE_BAND_X = 32, RED_BAND_X = 96;
// Inside a cell but off its edges and its diagonal, for the wire frame: world (-0.75, -0.25).
constexpr int OFF_EDGE_X = 40, OFF_EDGE_Y = 72;
constexpr int MIDDLE_Y = 64;
// 8-bit quantisation of the frame buffer, and single-precision shading.
constexpr int PIXEL_TOLERANCE = 2;

// Opens the scene's groups to the tests.
class TestScene : public SoGeneralScene
{
public:
    using SoGeneralScene::changingGroup;
    using SoGeneralScene::shadedGroup;
    using SoGeneralScene::solidGroup;
};

// The grid's points, its columns coloured through the scene's default mapper, materials per vertex.
SoSeparator* colouredGrid(bool seenFromBehind)
{
    SoSeparator* geometry = new SoSeparator;
    SoMaterial* material = new SoMaterial;
    std::vector<double> values;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            values.push_back(j < 2 ? 0.0 : 1.0); // index i * 4 + j: the mapper's blue, then red
    SoGeneralScene::generateMaterial(nullptr, material, 0, values);
    geometry->addChild(material);
    SoMaterialBinding* binding = new SoMaterialBinding;
    binding->value = SoMaterialBinding::PER_VERTEX;
    geometry->addChild(binding);
    if (seenFromBehind) {
        // Half a turn about y shows the back face, with the red band on the left.
        SoRotation* rotation = new SoRotation;
        rotation->rotation = SbRotation(SbVec3f(0, 1, 0), static_cast<float>(M_PI));
        geometry->addChild(rotation);
    }
    geometry->addChild(new TestMeshShape(
        std::make_unique<GridMesh>(4, 4, [](int i, int j) { return Vector3<double>(j - 1.5, i - 1.5, 0); })));
    return geometry;
}

void pressSpace(SoGeneralScene* scene, int times)
{
    SoKeyboardEvent space;
    space.setKey(SoKeyboardEvent::SPACE);
    space.setState(SoButtonEvent::DOWN);
    for (int i = 0; i < times; ++i)
        scene->processSoEvent(&space);
}

enum class Group { Solid, Shaded, Changing };

struct Look
{
    QColor blue, red; // the two bands
    bool wireFrame;   // off the edges the background shows
};

// Light 0 travels along (0.2, -0.2, -1) with intensity 1 and shininess 10; the grid faces the camera
// (N = +z) and the orthographic eye looks along +z, so cos(N, L) = 1 / sqrt(1.08) and the reflected
// light meets the eye at the same cosine.
Look const LIT = [] {
    double const cosNL = 1.0 / std::sqrt(1.08);
    int const lit = std::min(255, static_cast<int>(std::lround(255 * (0.2 + 0.8 * cosNL + 0.5 * std::pow(cosNL, 10)))));
    int const highlight = static_cast<int>(std::lround(255 * 0.5 * std::pow(cosNL, 10))); // 87
    return Look{QColor(highlight, highlight, lit), QColor(lit, highlight, highlight), false};
}();
Look const UNLIT{QColor(0, 0, 255), QColor(255, 0, 0), false};
Look const AMBIENT_ONLY{QColor(0, 0, 51), QColor(51, 0, 0), false}; // 0.2 of the vertex colour
Look const LINES{QColor(), QColor(), true};

class SceneRendering : public testing::Test
{
protected:
    void SetUp() override
    {
        TestMeshShape::initClass();
        root = new SoSeparator;
        root->ref();
        SoOrthographicCamera* camera = new SoOrthographicCamera;
        camera->position = SbVec3f(0, 0, 5);
        camera->height = 4.0f;
        root->addChild(camera);
        scene = new TestScene;
        root->addChild(scene);
    }
    void TearDown() override { root->unref(); }

    void addGrid(Group group, bool seenFromBehind = false)
    {
        SoSeparator* grid = colouredGrid(seenFromBehind);
        switch (group) {
        case Group::Solid:
            scene->addSolid(grid);
            break;
        case Group::Shaded:
            scene->addShaded(grid);
            break;
        case Group::Changing:
            scene->addChanging(grid);
            break;
        }
    }

    void expectLook(QString const& name, Look const& look, char const* what)
    {
        QImage const image = renderOffscreen(root, IMAGE_SIZE, name);
        ASSERT_FALSE(image.isNull()) << "off-screen rendering failed";
        EXPECT_TRUE(pixelNear(image, 2, 2, QColor(0, 0, 0), 0)) << what << ": the background";
        if (look.wireFrame) {
            EXPECT_TRUE(pixelNear(image, OFF_EDGE_X, OFF_EDGE_Y, QColor(0, 0, 0), 0)) << what << ": inside a cell";
            int drawn = 0;
            for (int y = 0; y < IMAGE_SIZE; ++y)
                for (int x = 0; x < IMAGE_SIZE; ++x)
                    drawn += image.pixelColor(x, y) != QColor(0, 0, 0);
            // The grid covers 96 x 96 pixels; its 33 edges of one pixel's width cover a small part of it.
            EXPECT_GT(drawn, 96 * 4) << what;
            EXPECT_LT(drawn, 96 * 96 / 4) << what;
            return;
        }
        EXPECT_TRUE(pixelNear(image, BLUE_BAND_X, MIDDLE_Y, look.blue, PIXEL_TOLERANCE)) << what << ": blue band";
        EXPECT_TRUE(pixelNear(image, RED_BAND_X, MIDDLE_Y, look.red, PIXEL_TOLERANCE)) << what << ": red band";
        EXPECT_TRUE(pixelNear(image, OFF_EDGE_X, OFF_EDGE_Y, look.blue, PIXEL_TOLERANCE)) << what << ": filled";
    }

    SoSeparator* root = nullptr;
    TestScene* scene = nullptr;
};

} // namespace

TEST_F(SceneRendering, GroupsAndDrawStyleKeysChooseProgramAndStyle)
{
    struct Case
    {
        char const* what;
        Group group;
        int spacePresses;
        Look look;
    };
    Case const cases[] = {
        {"a new scene draws its changing group lit and filled", Group::Changing, 0, LIT},
        {"one SPACE: unlit, filled", Group::Changing, 1, UNLIT},
        {"two: unlit wire frame", Group::Changing, 2, LINES},
        {"three: lit and filled again", Group::Changing, 3, LIT},
        {"the shaded group stays lit", Group::Shaded, 1, LIT},
        {"the shaded group stays filled", Group::Shaded, 2, LIT},
        {"the solid group is unlit", Group::Solid, 0, UNLIT},
        {"the solid group shares the draw style", Group::Solid, 2, LINES},
    };
    for (Case const& c : cases) {
        TearDown();
        SetUp();
        addGrid(c.group);
        pressSpace(scene, c.spacePresses);
        expectLook(QString("scene-look-%1").arg(&c - cases), c.look, c.what);
    }
}

TEST_F(SceneRendering, WithoutLightsOnlyTheAmbientFifthOfTheColourShows)
{
    addGrid(Group::Changing);
    SoShaderParameterArray3f* directions = nullptr;
    SoShaderParameterArray1f* intensities = nullptr;
    SoShaderParameterArray1f* shininess = nullptr;
    scene->getLightingParameters(directions, intensities, shininess);
    float const off[3] = {0, 0, 0};
    intensities->value.setValues(0, 3, off);
    expectLook("scene-no-light", AMBIENT_ONLY, "all three intensities 0");
}

TEST_F(SceneRendering, BackFacesAreLitFromTheirOwnSide)
{
    addGrid(Group::Changing, true);
    QImage const image = renderOffscreen(root, IMAGE_SIZE, "scene-back-face");
    ASSERT_FALSE(image.isNull()) << "off-screen rendering failed";
    // Mirrored: red on the left, blue on the right, lit as brightly as the front.
    EXPECT_TRUE(pixelNear(image, BLUE_BAND_X, MIDDLE_Y, LIT.red, PIXEL_TOLERANCE));
    EXPECT_TRUE(pixelNear(image, RED_BAND_X, MIDDLE_Y, LIT.blue, PIXEL_TOLERANCE));
}

TEST_F(SceneRendering, PerspectiveEyeMovesTheHighlight)
{
    // A perspective camera at distance 5 showing [-2, 2] at the grid's plane. With the perspective
    // eye, the eye vector at world (x, 0, 0) is (-x, 0, 5): the highlight is brighter on the blue
    // band (x = -1) than on the red one (x = +1). With the orthographic eye both get LIT's 87.
    SoPerspectiveCamera* camera = new SoPerspectiveCamera;
    camera->position = SbVec3f(0, 0, 5);
    camera->heightAngle = static_cast<float>(2.0 * std::atan(0.4));
    root->replaceChild(0, camera);
    addGrid(Group::Changing);

    Vector3<double> const reflected = Vector3<double>(0.2, -0.2, 1.0).getUnit(); // light 0 mirrored about +z
    auto highlight = [&](double x) {
        double const cosER = Vector3<double>(-x, 0, 5).getUnit().dot(reflected);
        return static_cast<int>(std::lround(255 * 0.5 * std::pow(cosER, 10)));
    };
    struct Case
    {
        char const* what;
        bool persp;
        int blueHighlight, redHighlight;
    };
    Case const cases[] = {
        {"perspective eye", true, highlight(-1.0), highlight(1.0)},
        {"orthographic eye", false, LIT.blue.red(), LIT.red.green()},
    };
    for (Case const& c : cases) {
        scene->setShaderPersp(c.persp);
        QImage const image = renderOffscreen(root, IMAGE_SIZE, QString("scene-persp-%1").arg(c.persp));
        ASSERT_FALSE(image.isNull()) << "off-screen rendering failed";
        EXPECT_TRUE(
            pixelNear(image, BLUE_BAND_X, MIDDLE_Y, QColor(c.blueHighlight, c.blueHighlight, 255), PIXEL_TOLERANCE))
            << c.what;
        EXPECT_TRUE(
            pixelNear(image, RED_BAND_X, MIDDLE_Y, QColor(255, c.redHighlight, c.redHighlight), PIXEL_TOLERANCE))
            << c.what;
    }
}
