// The helix scene: its registration, materials, marker node and regeneration, and what it draws.
#include "ApproxCompare.h"
#include "ShapeProbe.h"

#include "SoHelix.h"
#include "SoHelixScene.h"

#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <string>

using mathora::Vector3;

namespace {

// Colours pass through single precision.
constexpr float COLOUR_TOLERANCE = 1e-6f;

// Each test gets a fresh scene, referenced in SetUp and unreferenced in TearDown. A test that
// replaces scene must reference the new one so that TearDown stays balanced.
class SoHelixSceneTest : public testing::Test
{
protected:
    void SetUp() override { scene->ref(); }
    void TearDown() override { scene->unref(); }

    // The search keeps its default interest, so it returns the first material met in traversal.
    // The marker material is never met because the marker is not under the scene. The result is
    // null when the scene holds no material.
    SoMaterial* helixMaterial() const
    {
        SoSearchAction search;
        search.setType(SoMaterial::getClassTypeId());
        search.apply(scene);
        return search.getPath() ? static_cast<SoMaterial*>(search.getPath()->getTail()) : nullptr;
    }

    // This takes the marker's first child as its material, the layout material, binding, sphere
    // that MarkerIsARedUnitSphereOutsideTheScene checks.
    SoMaterial* markerMaterial() const { return static_cast<SoMaterial*>(scene->getMarker()->getChild(0)); }

    SoHelixScene* scene = new SoHelixScene;
};

// The colour is widened to double so that the vector comparison helper can be reused.
Vector3<double> toVector(SbColor const& colour)
{
    return Vector3<double>(colour[0], colour[1], colour[2]);
}

testing::AssertionResult colourNear(SbColor const& actual, SbColor const& expected)
{
    return mathora::test::vectorNear(toVector(actual), toVector(expected), COLOUR_TOLERANCE);
}

// Pixels in which one channel clearly dominates the other two.
bool dominated(QColor const& c, int channel)
{
    int const v[3] = {c.red(), c.green(), c.blue()};
    // The channel must exceed 60 and more than twice each other channel. For example, (200, 80,
    // 80) is reddish, but (200, 120, 80) is not because 200 < 240. The black background never
    // qualifies.
    return v[channel] > 60 && v[channel] > 2 * v[(channel + 1) % 3] && v[channel] > 2 * v[(channel + 2) % 3];
}
// A referenced group with a light, to show the marker outside any general scene.
SoSeparator* litGroup()
{
    SoSeparator* group = new SoSeparator;
    group->ref();
    group->addChild(new SoDirectionalLight);
    return group;
}

bool reddish(QColor const& c)
{
    return dominated(c, 0);
}
bool greenish(QColor const& c)
{
    return dominated(c, 1);
}
bool bluish(QColor const& c)
{
    return dominated(c, 2);
}

TEST_F(SoHelixSceneTest, IsRegisteredUnderTheGeneralSceneAndHoldsADefaultHelix)
{
    EXPECT_EQ(std::string(SoHelixScene::getClassTypeId().getName().getString()), "SoHelixScene");
    EXPECT_EQ(SoHelixScene::getClassTypeId().getParent(), SoGeneralScene::getClassTypeId());
    // Creating the scene through the type system checks that it is registered with a constructor.
    // The ref and unref around its use free it at the end.
    SoHelixScene* made = static_cast<SoHelixScene*>(SoHelixScene::getClassTypeId().createInstance());
    made->ref();
    SoHelix* helix = made->getHelix();
    EXPECT_EQ(helix->getArcLength(), 2.0);
    EXPECT_TRUE(helix->getU() == Vector3<double>(1, 1, -0.5));
    EXPECT_EQ(helix->getArcLengthDiv(), 200);
    EXPECT_EQ(helix->getSlices(), 16);
    made->unref();
}

TEST_F(SoHelixSceneTest, NewSceneColoursTubeRedAndRibbonBlueUnderAnOverallBinding)
{
    SoMaterial* material = helixMaterial();
    ASSERT_NE(material, nullptr);
    // Entry 0 holds the tube colour and entry 1 the ribbon colour; only the ribbon entry is
    // checked for a white specular.
    ASSERT_EQ(material->diffuseColor.getNum(), 2);
    EXPECT_TRUE(colourNear(material->diffuseColor[0], SbColor(1.0f, 0.2f, 0.2f)));
    EXPECT_TRUE(colourNear(material->ambientColor[0], SbColor(1.0f, 0.2f, 0.2f)));
    EXPECT_TRUE(colourNear(material->diffuseColor[1], SbColor(0.2f, 0.2f, 1.0f)));
    EXPECT_TRUE(colourNear(material->ambientColor[1], SbColor(0.2f, 0.2f, 1.0f)));
    EXPECT_TRUE(colourNear(material->specularColor[1], SbColor(1.0f, 1.0f, 1.0f)));

    SoSearchAction search;
    search.setType(SoMaterialBinding::getClassTypeId());
    search.apply(scene);
    ASSERT_NE(search.getPath(), nullptr);
    // The enum field is read as an int, so the expected binding is cast to match.
    EXPECT_EQ(static_cast<SoMaterialBinding*>(search.getPath()->getTail())->value.getValue(),
              static_cast<int>(SoMaterialBinding::OVERALL));
}

TEST_F(SoHelixSceneTest, ColourSettersChangeTheirOwnEntryOnly)
{
    scene->setTubeColour(Vector3<double>(0.1, 0.2, 0.3));
    scene->setRibbonColour(Vector3<double>(0.4, 0.5, 0.6));
    scene->setMarkerColour(Vector3<double>(0.7, 0.8, 0.9));
    SoMaterial* material = helixMaterial();
    EXPECT_TRUE(colourNear(material->diffuseColor[0], SbColor(0.1f, 0.2f, 0.3f)));
    EXPECT_TRUE(colourNear(material->ambientColor[0], SbColor(0.1f, 0.2f, 0.3f)));
    EXPECT_TRUE(colourNear(material->diffuseColor[1], SbColor(0.4f, 0.5f, 0.6f)));
    EXPECT_TRUE(colourNear(material->ambientColor[1], SbColor(0.4f, 0.5f, 0.6f)));
    // The marker colour lands in the marker's own material, not in a third entry of the helix
    // material.
    EXPECT_TRUE(colourNear(markerMaterial()->diffuseColor[0], SbColor(0.7f, 0.8f, 0.9f)));
    EXPECT_TRUE(colourNear(markerMaterial()->ambientColor[0], SbColor(0.7f, 0.8f, 0.9f)));
}

TEST_F(SoHelixSceneTest, MarkerIsARedUnitSphereOutsideTheScene)
{
    SoSeparator* marker = scene->getMarker();
    ASSERT_EQ(marker->getNumChildren(), 3);
    EXPECT_TRUE(colourNear(markerMaterial()->diffuseColor[0], SbColor(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(colourNear(markerMaterial()->specularColor[0], SbColor(1.0f, 1.0f, 1.0f)));
    auto* binding = dynamic_cast<SoMaterialBinding*>(marker->getChild(1));
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->value.getValue(), static_cast<int>(SoMaterialBinding::OVERALL));
    auto* sphere = dynamic_cast<SoSphere*>(marker->getChild(2));
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->radius.getValue(), 1.0f);

    SoSearchAction search;
    // The search looks for the marker node itself; finding no path shows it is not in the scene's
    // graph.
    search.setNode(marker);
    search.apply(scene);
    EXPECT_EQ(search.getPath(), nullptr);
}

TEST_F(SoHelixSceneTest, UpdateRegeneratesTheHelixWithItsNewSettings)
{
    SoHelix* helix = scene->getHelix();
    helix->setU(Vector3<double>(0, 0, 0));
    helix->setArcLength(8.0);
    // Before update the helix still has its default arc length of 2, so its top stays below 4.
    EXPECT_LT(boundingBoxOf(scene).getMax()[2], 4.0f);
    scene->update();
    // The expected top, 8 * 199 / 200 = 7.96, lies one of the 200 arc-length divisions below the
    // full length of 8.
    EXPECT_NEAR(boundingBoxOf(scene).getMax()[2], 8.0f * 199 / 200, 1e-4f);
}

TEST_F(SoHelixSceneTest, DrawsTheRedTubeAndBlueRibbonButNeverTheMarker)
{
    // The marker is made green so that a single green pixel would reveal it being drawn.
    scene->setMarkerColour(Vector3<double>(0, 1, 0));
    QImage const image = renderOffscreen(scene, 256, "helix-scene");
    ASSERT_FALSE(image.isNull());
    // Each colour must cover more than 500 of the 256 * 256 = 65536 pixels.
    EXPECT_GT(countPixels(image, reddish), 500);
    EXPECT_GT(countPixels(image, bluish), 500);
    EXPECT_EQ(countPixels(image, greenish), 0);

    // Hiding the tube takes effect only after update, which regenerates the shapes.
    scene->getHelix()->setShowTube(false);
    scene->update();
    QImage const ribbonOnly = renderOffscreen(scene, 256, "helix-scene-ribbon-only");
    EXPECT_EQ(countPixels(ribbonOnly, reddish), 0);
    EXPECT_GT(countPixels(ribbonOnly, bluish), 500);
}

TEST_F(SoHelixSceneTest, MarkerShownElsewhereFollowsTheMarkerColour)
{
    // As a solution-set scene shows it: placed by its own translation, drawn from the shared node.
    SoSeparator* elsewhere = litGroup();
    elsewhere->addChild(new SoTranslation);
    elsewhere->addChild(scene->getMarker());
    // More than 1000 of the 64 * 64 = 4096 pixels must be reddish, so the sphere fills about a
    // quarter of the view.
    EXPECT_GT(countPixels(renderOffscreen(elsewhere, 64, "marker-red"), reddish), 1000);
    // The colour change reaches the shared marker node, so the next render shows it without
    // touching elsewhere.
    scene->setMarkerColour(Vector3<double>(0, 1, 0));
    QImage const green = renderOffscreen(elsewhere, 64, "marker-green");
    EXPECT_GT(countPixels(green, greenish), 1000);
    EXPECT_EQ(countPixels(green, reddish), 0);
    elsewhere->unref();
}

TEST_F(SoHelixSceneTest, MarkerOutlivesItsSceneWhileSharedElsewhere)
{
    SoSeparator* elsewhere = litGroup();
    elsewhere->addChild(scene->getMarker());
    // This drops the scene while elsewhere still holds the marker. The replacement scene keeps
    // TearDown's unref balanced.
    scene->unref();
    scene = new SoHelixScene;
    scene->ref();
    // The marker still renders red after its scene is gone, so the shared node survived the
    // scene's release.
    EXPECT_GT(countPixels(renderOffscreen(elsewhere, 64, "marker-orphan"), reddish), 1000);
    elsewhere->unref();
}

} // namespace
