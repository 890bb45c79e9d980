// The solution-set scene: surface colours, uHat sphere, markers of helix viewers, keys and picks.
#include "HelixDialog.h"
#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"
#include "SolutionSet.h"
#include "SolutionSetDialog.h"
#include "SolutionSetMesh.h"
#include "ShapeProbe.h"

#include <orvista/ColourMapper.h>
#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPath.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoSwitch.h>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <thread>

using mathora::Vector3;

namespace {

// Colours are stored in single precision.
float const COLOUR_TOLERANCE = 1e-6f;
float const AIM_DISTANCE = 20.0f;
float const AIM_VIEW_HEIGHT = 0.01f;

// Opens the scene's groups and material to the tests.
class SceneProbe : public SoSolutionSetScene
{
public:
    using SoSolutionSetScene::SoSolutionSetScene;
    SoMaterial* surfaceMaterial() const { return material; }
    SoSwitch* centre() const { return centreSwitch; }
    SoSwitch* uHat() const { return uHatSwitch; }
    SoSwitch* markers() const { return markersSwitch; }

protected:
    ~SceneProbe() override = default;
};

// Holds one reference for the test's lifetime.
template <class Node>
struct Held
{
    explicit Held(Node* node) : node(node) { node->ref(); }
    ~Held() { node->unref(); }
    Node* operator->() const { return node; }
    Node* node;
};

// Centre and edge length of a node's box.
void boxOf(SoNode* node, SbVec3f& centre, float& size)
{
    SoGetBoundingBoxAction action(SbViewportRegion(100, 100));
    action.apply(node);
    SbBox3f const box = action.getBoundingBox();
    centre = box.getCenter();
    size = box.getMax()[0] - box.getMin()[0];
}

void expectColourOf(SoMaterial* material, int index, ColourMapper const& mapper, double value)
{
    Vector3<double> expected;
    mapper.getColour(value, expected);
    SbColor const diffuse = material->diffuseColor[index];
    SbColor const ambient = material->ambientColor[index];
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(diffuse[c], expected[c], COLOUR_TOLERANCE) << "index " << index;
        EXPECT_NEAR(ambient[c], expected[c], COLOUR_TOLERANCE) << "index " << index;
    }
}

class SoSolutionSetSceneTest : public testing::Test
{
protected:
    SolutionSet set;
};

} // namespace

TEST_F(SoSolutionSetSceneTest, NewSceneColoursEveryNodeByEnergyDensity)
{
    double lo = 0.0;
    double hi = 0.0;
    set.getDataFieldRange(SolutionSet::ENERGY_DENSITY, lo, hi);
    ColourMapper mapper(lo, hi);
    Held<SceneProbe> scene(new SceneProbe(&set, &mapper, nullptr));
    EXPECT_EQ(scene->getMaterialDataField(), SolutionSet::ENERGY_DENSITY);
    SoMaterial* material = scene->surfaceMaterial();
    ASSERT_EQ(material->diffuseColor.getNum(), set.getNumPoints());
    ASSERT_EQ(material->ambientColor.getNum(), set.getNumPoints());
    EXPECT_EQ(material->specularColor.getNum(), 1);
    EXPECT_EQ(material->specularColor[0], SbColor(1.0f, 1.0f, 1.0f));
    double const* energy = set.getData(SolutionSet::ENERGY_DENSITY);
    for (int index = 0; index < set.getNumPoints(); index += 97)
        expectColourOf(material, index, mapper, energy[index]);
    EXPECT_NE(material->diffuseColor[0], material->diffuseColor[set.getNumPoints() / 2 + 13])
        << "a varying field gives varying colours";
}

TEST_F(SoSolutionSetSceneTest, UpdateMaterialStoresAFieldAndMinusOneReusesIt)
{
    ColourMapper mapper(-1.0, 1.0);
    Held<SceneProbe> scene(new SceneProbe(&set, &mapper, nullptr));
    scene->updateMaterial(SolutionSet::U3);
    EXPECT_EQ(scene->getMaterialDataField(), SolutionSet::U3);
    double const* u3 = set.getData(SolutionSet::U3);
    expectColourOf(scene->surfaceMaterial(), 5, mapper, u3[5]);

    mapper.setMapping(0.0, 0.5);
    scene->updateMaterial(static_cast<SolutionSet::DataField>(-1));
    EXPECT_EQ(scene->getMaterialDataField(), SolutionSet::U3);
    expectColourOf(scene->surfaceMaterial(), 5, mapper, u3[5]);

    // A value that names no field cannot become the colouring field.
    scene->updateMaterial(static_cast<SolutionSet::DataField>(22));
    EXPECT_EQ(scene->getMaterialDataField(), SolutionSet::U3);
}

// While the compute thread writes critical lengths, the main window recolours the viewers that show
// them (the ThreadSanitizer build also checks that the reads are shared ones and do not race).
TEST_F(SoSolutionSetSceneTest, ColoursByCriticalLengthWhileTheComputationWritesThem)
{
    ColourMapper mapper(0.0, 10.0);
    Held<SceneProbe> scene(new SceneProbe(&set, &mapper, nullptr));
    int const count = set.getNumPoints();
    std::thread writer([this, count] {
        for (int k = 0; k < count; ++k)
            set.setCriticalLength(k, 7.0);
    });
    for (int round = 0; round < 5; ++round)
        scene->updateMaterial(SolutionSet::CRITICAL_LENGTH);
    writer.join();
    scene->updateMaterial(SolutionSet::CRITICAL_LENGTH);
    for (int index = 0; index < count; index += 97)
        expectColourOf(scene->surfaceMaterial(), index, mapper, 7.0);
}

// Each batch writes critical lengths and tells how many nodes change colour; the recolouring of
// changed nodes only counts exactly those and ends with every colour a full colouring gives.
TEST_F(SoSolutionSetSceneTest, RecolouringChangedNodesCountsThemAndEndsAsAFullColouring)
{
    struct Batch
    {
        char const* what;
        std::vector<std::pair<int, double>> writes;
        int changedNodes;
    };
    double const inf = INFINITY;
    std::vector<Batch> const batches = {
        {"nothing computed yet", {}, 0},
        {"first values", {{0, 2.5}, {17, 9.0}, {5000, 0.5}}, 3},
        {"the same values again", {{0, 2.5}, {17, 9.0}}, 0},
        {"a value replaced, one out of range", {{17, 4.0}, {99, 30.0}}, 2},
        {"not available (-1) and infinite", {{5000, -1.0}, {600, inf}, {601, -1.0}}, 2},
        {"the last node", {{10200, 1.0}}, 1},
    };
    ColourMapper mapper(0.0, 10.0);
    Held<SceneProbe> scene(new SceneProbe(&set, &mapper, nullptr));
    scene->updateMaterial(SolutionSet::CRITICAL_LENGTH);
    for (Batch const& batch : batches) {
        for (auto const& write : batch.writes)
            set.setCriticalLength(write.first, write.second);
        EXPECT_EQ(scene->updateChangedMaterial(), batch.changedNodes) << batch.what;
    }
    Held<SceneProbe> full(new SceneProbe(&set, &mapper, nullptr));
    full->updateMaterial(SolutionSet::CRITICAL_LENGTH);
    int const count = set.getNumPoints();
    for (int index = 0; index < count; ++index) {
        ASSERT_EQ(scene->surfaceMaterial()->diffuseColor[index], full->surfaceMaterial()->diffuseColor[index]) << index;
        ASSERT_EQ(scene->surfaceMaterial()->ambientColor[index], full->surfaceMaterial()->ambientColor[index]) << index;
    }
    expectColourOf(scene->surfaceMaterial(), 99, mapper, 10.0);
    expectColourOf(scene->surfaceMaterial(), 600, mapper, inf);
}

// Recolouring while the computation writes, in the scattered order it fills the mesh: no node is
// missed, whichever recolouring saw it first.
TEST_F(SoSolutionSetSceneTest, RecolouringChangedNodesDuringTheComputationMissesNone)
{
    ColourMapper mapper(0.0, 10.0);
    Held<SceneProbe> scene(new SceneProbe(&set, &mapper, nullptr));
    scene->updateMaterial(SolutionSet::CRITICAL_LENGTH);
    int const count = set.getNumPoints();
    // A fixed scatter over all nodes (the step is prime to the count).
    auto const node = [count](int k) { return static_cast<int>((static_cast<long long>(k) * 7919) % count); };
    auto const value = [](int node) { return (node % 101) / 10.0; };
    std::thread writer([&] {
        for (int k = 0; k < count; ++k)
            set.setCriticalLength(node(k), value(node(k)));
    });
    int recoloured = 0;
    for (int round = 0; round < 20; ++round)
        recoloured += scene->updateChangedMaterial();
    writer.join();
    recoloured += scene->updateChangedMaterial();
    EXPECT_EQ(recoloured, count) << "each node once: from not computed to its value";
    for (int index = 0; index < count; ++index)
        expectColourOf(scene->surfaceMaterial(), index, mapper, value(index));
}

// A change of colouring field or of the mesh recolours every node.
TEST_F(SoSolutionSetSceneTest, RecolouringChangedNodesAfterAFieldOrMeshChangeColoursAll)
{
    ColourMapper mapper(-1.0, 1.0);
    Held<SceneProbe> scene(new SceneProbe(&set, &mapper, nullptr));
    EXPECT_EQ(scene->updateChangedMaterial(), 0);
    scene->updateMaterial(SolutionSet::U1);
    EXPECT_EQ(scene->updateChangedMaterial(), 0);
    set.setMeshParameters(20, 30);
    set.computeData();
    scene->update();
    EXPECT_EQ(scene->updateChangedMaterial(), 0) << "update() colours the new mesh";
    set.setMeshParameters(10, 10);
    set.computeData();
    EXPECT_EQ(scene->updateChangedMaterial(), 11 * 11);
    expectColourOf(scene->surfaceMaterial(), 7, mapper, set.getData(SolutionSet::U1)[7]);
}

TEST_F(SoSolutionSetSceneTest, TransparencyInPercent)
{
    struct Case
    {
        int percent;
        float expected;
        char const* checks;
    };
    Case const cases[] = {
        {40, 0.4f, "a value inside the range"},
        {101, 0.4f, "above 100 is ignored"},
        {-1, 0.4f, "negative is ignored"},
        {100, 1.0f, "100 is fully transparent"},
        {0, 0.0f, "0 is opaque"},
    };
    Held<SceneProbe> scene(new SceneProbe(&set, nullptr, nullptr));
    for (Case const& c : cases) {
        scene->setTransparency(c.percent);
        ASSERT_EQ(scene->surfaceMaterial()->transparency.getNum(), 1) << c.checks;
        EXPECT_FLOAT_EQ(scene->surfaceMaterial()->transparency[0], c.expected) << c.checks;
    }
}

TEST_F(SoSolutionSetSceneTest, UHatSphereAndVisibilities)
{
    Held<SceneProbe> scene(new SceneProbe(&set, nullptr, nullptr));
    scene->setMarkerRadius(-0.25);
    EXPECT_FLOAT_EQ(scene->getMarkerRadius(), 0.25f);
    scene->updateAdditionals();
    ASSERT_EQ(scene->uHat()->getNumChildren(), 1);
    SbVec3f centre;
    float size = 0.0f;
    boxOf(scene->uHat(), centre, size);
    Vector3<double> const uHat = set.getUHat();
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(centre[k], uHat[k], 1e-6);
    EXPECT_NEAR(size, 0.5f, 1e-5f);

    scene->setLineRadius(-0.3);
    EXPECT_DOUBLE_EQ(scene->getLineRadius(), 0.3);
    for (bool visible : {false, true}) {
        scene->setCentreVisible(visible);
        scene->setUHatVisible(visible);
        scene->setMarkersVisible(visible);
        EXPECT_EQ(scene->isCentreVisible(), visible);
        EXPECT_EQ(scene->isUHatVisible(), visible);
        EXPECT_EQ(scene->areMarkersVisible(), visible);
    }
}

// The centre group shows the origin of the space coordinates: three short axis lines of the line
// radius crossing there, a tenth of the surface's largest extent to either side.
TEST_F(SoSolutionSetSceneTest, CentreShowsTheOriginAsThreeAxisLinesOfTheLineRadius)
{
    Held<SceneProbe> scene(new SceneProbe(&set, nullptr, nullptr));
    for (double radius : {0.05, 0.02, 0.2}) {
        scene->setLineRadius(radius);
        scene->updateAdditionals();
        SbVec3f const surfaceSize = boundingBoxOf(scene->getSolutionSet()).getSize();
        float const halfLength = 0.1f * std::max({surfaceSize[0], surfaceSize[1], surfaceSize[2]});
        SbBox3f const axes = boundingBoxOf(scene->centre());
        for (int c = 0; c < 3; ++c) {
            float const half = std::max(halfLength, static_cast<float>(radius));
            EXPECT_NEAR(axes.getMin()[c], -half, 1e-5f) << "axis " << c << ", radius " << radius;
            EXPECT_NEAR(axes.getMax()[c], half, 1e-5f) << "axis " << c << ", radius " << radius;
        }
        SoSearchAction search;
        search.setType(SoCylinder::getClassTypeId());
        search.setInterest(SoSearchAction::ALL);
        search.apply(scene->centre());
        ASSERT_EQ(search.getPaths().getLength(), 3);
        for (int k = 0; k < 3; ++k) {
            auto* line = static_cast<SoCylinder*>(search.getPaths()[k]->getTail());
            EXPECT_FLOAT_EQ(line->radius.getValue(), static_cast<float>(radius));
            EXPECT_FLOAT_EQ(line->height.getValue(), 2 * halfLength);
        }
    }
    // The lines follow a new surface, and hiding the group hides them.
    scene->update();
    EXPECT_GT(scene->centre()->getNumChildren(), 0);
    scene->setCentreVisible(false);
    scene->setUHatVisible(false);
    EXPECT_EQ(triangleCountOf(scene.node), triangleCountOf(scene->getSolutionSet()));
    scene->setCentreVisible(true);
    EXPECT_GT(triangleCountOf(scene.node), triangleCountOf(scene->getSolutionSet()));
}

// Each helix viewer gets a marker at its node, of the marker radius, half as large again when
// selected; the sphere inside is the helix scene's own marker node.
TEST_F(SoSolutionSetSceneTest, MarkersFollowHelixViewers)
{
    Held<SceneProbe> scene(new SceneProbe(&set, nullptr, nullptr));
    std::unique_ptr<HelixDialog> plain(new HelixDialog(120, nullptr, &set));
    std::unique_ptr<HelixDialog> chosen(new HelixDialog(3000, nullptr, &set));
    plain->setSelected(false);
    chosen->setSelected(true);
    std::set<HelixDialog*> viewers = {plain.get(), chosen.get()};
    scene->setMarkerRadius(-0.2);
    scene->setHelixVievers(&viewers);
    ASSERT_EQ(scene->markers()->getNumChildren(), 2);

    SolutionSetMesh* mesh = scene->getSolutionSet()->getSolutionSetMesh();
    int child = 0;
    for (HelixDialog* viewer : viewers) {
        SbVec3f centre;
        float size = 0.0f;
        boxOf(scene->markers()->getChild(child++), centre, size);
        Vector3<double> const point = mesh->getPoint(viewer->getIndex());
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(centre[k], point[k], 1e-5) << "viewer at " << viewer->getIndex();
        double const radius = viewer->isSelected() ? 0.3 : 0.2;
        EXPECT_NEAR(size, 2 * radius, 1e-5) << "viewer at " << viewer->getIndex();
    }

    // Without a set the markers stay as they are.
    scene->setHelixVievers(nullptr);
    scene->updateMarkers();
    EXPECT_EQ(scene->markers()->getNumChildren(), 2);

    viewers.erase(plain.get());
    scene->setHelixVievers(&viewers);
    EXPECT_EQ(scene->markers()->getNumChildren(), 1);
}

TEST_F(SoSolutionSetSceneTest, UpdateRebuildsForANewMesh)
{
    Held<SceneProbe> scene(new SceneProbe(&set, nullptr, nullptr));
    ASSERT_TRUE(set.setMeshParameters(8, 9));
    set.computeData();
    scene->update();
    EXPECT_EQ(scene->surfaceMaterial()->diffuseColor.getNum(), 9 * 10);
    EXPECT_EQ(scene->getSolutionSet()->getSolutionSetMesh()->getHeight(), 9);
    EXPECT_EQ(scene->uHat()->getNumChildren(), 1);
}

// Fields without a value at uHat (critical length, the Lagrange multipliers) put uHat at NaN
// coordinates; a sphere there made the whole view's box NaN and the view black. A marker of a
// helix viewer whose point has no place (an index beyond the mesh) is left out likewise.
TEST_F(SoSolutionSetSceneTest, ItemsWithoutAPlaceAreLeftOutAndTheViewStaysFinite)
{
    int const numPoints = set.getNumPoints();
    for (int k = 0; k < numPoints / 2; ++k)
        set.setCriticalLength(k, 1.0 + k * 1e-3);
    Held<SceneProbe> scene(new SceneProbe(&set, nullptr, nullptr));
    std::unique_ptr<HelixDialog> placed(new HelixDialog(10, nullptr, &set));
    std::unique_ptr<HelixDialog> unplaced(new HelixDialog(numPoints + 5, nullptr, &set));
    std::set<HelixDialog*> viewers = {placed.get(), unplaced.get()};
    scene->setHelixVievers(&viewers);
    for (SolutionSet::DataField field :
         {SolutionSet::CRITICAL_LENGTH, SolutionSet::LAMBDA1, SolutionSet::LAMBDA2, SolutionSet::DUAL_LAGRANGIAN}) {
        SCOPED_TRACE(SolutionSet::DATA_FIELD_NAMES[field]);
        SolutionSetMesh* mesh = scene->getSolutionSet()->getSolutionSetMesh();
        mesh->setCoordsData(field, 1.0, SolutionSet::U2, 1.0, SolutionSet::U3, 1.0, false);
        scene->update();
        ASSERT_TRUE(std::isnan(mesh->getUHatPos()[0]));
        EXPECT_EQ(scene->uHat()->getNumChildren(), 0);
        EXPECT_EQ(scene->markers()->getNumChildren(), 1);

        SbBox3f const box = boundingBoxOf(scene.node);
        for (int c = 0; c < 3; ++c) {
            EXPECT_TRUE(std::isfinite(box.getMin()[c]));
            EXPECT_TRUE(std::isfinite(box.getMax()[c]));
        }
    }
    // Critical lengths of a few units make a surface of about the size of the other axes: it fills
    // a good part of a view of the whole scene.
    SolutionSetMesh* mesh = scene->getSolutionSet()->getSolutionSetMesh();
    mesh->setCoordsData(SolutionSet::CRITICAL_LENGTH, 1.0, SolutionSet::U2, 1.0, SolutionSet::U3, 1.0, false);
    scene->update();
    QImage const image = renderOffscreen(scene.node, 128, "solution-set-by-critical-length");
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(countPixels(image, [](QColor const& c) { return c.value() > 30; }), 500) << "the surface is drawn";
}

TEST_F(SoSolutionSetSceneTest, EmptySceneIgnoresEveryOperation)
{
    SoType const type = SoType::fromName("SoSolutionSetScene");
    ASSERT_FALSE(type.isBad());
    EXPECT_EQ(type.getParent(), SoType::fromName("SoGeneralScene"));
    Held<SoSolutionSetScene> scene(static_cast<SoSolutionSetScene*>(type.createInstance()));
    EXPECT_EQ(scene->getSolutionSet(), nullptr);
    std::set<HelixDialog*> none;
    scene->setHelixVievers(&none);
    scene->updateMaterial(SolutionSet::U1);
    EXPECT_EQ(scene->getMaterialDataField(), SolutionSet::U1);
    scene->setTransparency(50);
    scene->setMarkerRadius(2.0);
    scene->setUHatVisible(true);
    scene->updateAdditionals();
    scene->updateMarkers();
    scene->update();
    scene->updateSolutionSet();
    EXPECT_FALSE(scene->isUHatVisible());
    EXPECT_EQ(scene->getMarkerRadius(), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Keys and picks, through a viewer window

namespace {

class SceneEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<SolutionSet::MoveDirection>();
        dialog = new SolutionSetDialog(&set, nullptr);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        scene = dialog->getSolutionSetScene();
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override { delete dialog; }

    // Looks along -x at the point from close by, so that one pixel spans a tiny part of a mesh cell.
    void aimAt(SbVec3f const& point)
    {
        SoCamera* camera = dialog->getViewer()->getCamera();
        ASSERT_TRUE(camera->isOfType(SoOrthographicCamera::getClassTypeId()));
        camera->position = point + SbVec3f(AIM_DISTANCE, 0.0f, 0.0f);
        camera->orientation = SbRotation(SbVec3f(0.0f, 0.0f, -1.0f), SbVec3f(-1.0f, 0.0f, 0.0f));
        camera->nearDistance = 0.1f;
        camera->farDistance = 2 * AIM_DISTANCE;
        static_cast<SoOrthographicCamera*>(camera)->height = AIM_VIEW_HEIGHT;
    }

    // The pixel at which the viewer shows a point of the scene.
    SbVec2s pixelOf(SbVec3f const& point)
    {
        SoQtGeneralViewer* viewer = dialog->getViewer();
        SbViewportRegion const region = viewer->getViewportRegion();
        SbViewVolume const volume = viewer->getCamera()->getViewVolume(region.getViewportAspectRatio());
        SbVec3f screen;
        volume.projectToScreen(point, screen);
        SbVec2s const size = region.getViewportSizePixels();
        return SbVec2s(static_cast<short>(screen[0] * size[0]), static_cast<short>(screen[1] * size[1]));
    }

    // A right-button release at the pixel, as the viewer receives it.
    void releaseRightButtonAt(SbVec2s pixel)
    {
        SoMouseButtonEvent event;
        event.setButton(SoMouseButtonEvent::BUTTON2);
        event.setState(SoButtonEvent::UP);
        event.setPosition(pixel);
        dialog->getViewer()->processSoEvent(&event);
    }

    SoPath* pickedPathAt(SbVec2s pixel, SoRayPickAction& pick)
    {
        SoQtGeneralViewer* viewer = dialog->getViewer();
        pick.setViewportRegion(viewer->getViewportRegion());
        pick.setPoint(pixel);
        pick.apply(viewer->getSceneManager()->getSceneGraph());
        SoPickedPoint const* point = pick.getPickedPoint();
        return point ? point->getPath() : nullptr;
    }

    SolutionSet set;
    SolutionSetDialog* dialog = nullptr;
    SoSolutionSetScene* scene = nullptr;
};

SoKeyboardEvent keyEvent(SoKeyboardEvent::Key key, SoButtonEvent::State state)
{
    SoKeyboardEvent event;
    event.setKey(key);
    event.setState(state);
    return event;
}

} // namespace

TEST_F(SceneEventsTest, ArrowAndKeypadKeysMoveTheMarker)
{
    struct Case
    {
        SoKeyboardEvent::Key key;
        SolutionSet::MoveDirection direction;
    };
    Case const cases[] = {
        {SoKeyboardEvent::UP_ARROW, SolutionSet::MOVE_H_BACK},
        {SoKeyboardEvent::PAD_8, SolutionSet::MOVE_H_BACK},
        {SoKeyboardEvent::DOWN_ARROW, SolutionSet::MOVE_H_FORWARD},
        {SoKeyboardEvent::PAD_2, SolutionSet::MOVE_H_FORWARD},
        {SoKeyboardEvent::LEFT_ARROW, SolutionSet::MOVE_V_BACK},
        {SoKeyboardEvent::PAD_4, SolutionSet::MOVE_V_BACK},
        {SoKeyboardEvent::RIGHT_ARROW, SolutionSet::MOVE_V_FORWARD},
        {SoKeyboardEvent::PAD_6, SolutionSet::MOVE_V_FORWARD},
        {SoKeyboardEvent::PAD_7, SolutionSet::MOVE_H_BACK_V_BACK},
        {SoKeyboardEvent::PAD_9, SolutionSet::MOVE_H_BACK_V_FORWARD},
        {SoKeyboardEvent::PAD_1, SolutionSet::MOVE_H_FORWARD_V_BACK},
        {SoKeyboardEvent::PAD_3, SolutionSet::MOVE_H_FORWARD_V_FORWARD},
    };
    QSignalSpy moves(dialog, &SolutionSetDialog::markerMoved);
    Held<SoSolutionSetScene> detached(new SoSolutionSetScene(&set, nullptr, nullptr));
    for (Case const& c : cases) {
        SoKeyboardEvent const press = keyEvent(c.key, SoButtonEvent::DOWN);
        EXPECT_TRUE(scene->processSoEvent(&press)) << "key " << c.key;
        ASSERT_EQ(moves.count(), 1) << "key " << c.key;
        EXPECT_EQ(moves.takeFirst().at(0).value<SolutionSet::MoveDirection>(), c.direction) << "key " << c.key;
        EXPECT_TRUE(detached->processSoEvent(&press)) << "consumed without a dialog, key " << c.key;
        SoKeyboardEvent const release = keyEvent(c.key, SoButtonEvent::UP);
        EXPECT_FALSE(scene->processSoEvent(&release)) << "key " << c.key;
    }
    EXPECT_EQ(moves.count(), 0);

    // Other keys are the general scene's.
    SoKeyboardEvent const letter = keyEvent(SoKeyboardEvent::A, SoButtonEvent::DOWN);
    EXPECT_FALSE(scene->processSoEvent(&letter));
    SoKeyboardEvent const wider = keyEvent(SoKeyboardEvent::EQUAL, SoButtonEvent::DOWN);
    EXPECT_TRUE(scene->processSoEvent(&wider));
    EXPECT_EQ(moves.count(), 0);
}

// A right click on the surface over a node reports that node's data index.
TEST_F(SceneEventsTest, PickOnTheSurfaceGivesTheNodesDataIndex)
{
    QSignalSpy picks(dialog, &SolutionSetDialog::pickedPoint);
    SolutionSetMesh* mesh = scene->getSolutionSet()->getSolutionSetMesh();
    int const nodes[] = {set.getDataIndex(50, 0), set.getDataIndex(60, 40), set.getDataIndex(30, 75)};
    int hits = 0;
    for (int index : nodes) {
        Vector3<double> const p = mesh->getPoint(index);
        SbVec3f const node(p[0], p[1], p[2]);
        aimAt(node);
        SbVec2s const pixel = pixelOf(node);
        SoRayPickAction pick(dialog->getViewer()->getViewportRegion());
        SoPath* path = pickedPathAt(pixel, pick);
        // A node hidden behind another part of the surface cannot be picked; skip it.
        if (!path || !path->getTail()->isOfType(SoSolutionSet::getClassTypeId()))
            continue;
        // A pixel spans about 1e-5 units here, far less than a mesh cell.
        if ((pick.getPickedPoint()->getPoint() - node).length() > 1e-3f)
            continue;
        ++hits;
        releaseRightButtonAt(pixel);
        ASSERT_EQ(picks.count(), 1) << "node " << index;
        EXPECT_EQ(picks.takeFirst().at(0).toInt(), index);
    }
    EXPECT_GE(hits, 2) << "most of the nodes face the camera";
}

// A pick between nodes goes to the node nearest the picked point, whichever corner of the picked
// triangle the renderer reports; checked against a scan of every node of the mesh. Points halfway
// along a cell's diagonal are nearer the cell's other corners when that diagonal is the longer one.
TEST_F(SceneEventsTest, PickBetweenNodesGivesTheNearestNode)
{
    QSignalSpy picks(dialog, &SolutionSetDialog::pickedPoint);
    SolutionSetMesh* mesh = scene->getSolutionSet()->getSolutionSetMesh();
    struct Aim
    {
        int i, j;   // the node aimed near
        int di, dj; // towards this neighbour
        double t;   // this fraction of the way
    };
    std::vector<Aim> aims = {{50, 10, 1, 0, 0.3},  {50, 10, 0, 1, 0.3},   {40, 40, 1, 1, 0.35}, {60, 30, -1, 1, 0.3},
                             {30, 70, 1, -1, 0.3}, {70, 55, -1, -1, 0.3}, {45, 20, 1, 0, 0.7},  {55, 60, 0, 1, 0.65}};
    for (int i = 20; i < 80; i += 6)
        for (int j = 5; j < 90; j += 12)
            for (int dj : {-1, 1})
                aims.push_back({i, j, 1, dj, 0.5});
    int hits = 0;
    for (Aim const& aim : aims) {
        Vector3<double> const a = mesh->getPoint(set.getDataIndex(aim.i, aim.j));
        Vector3<double> const b = mesh->getPoint(set.getDataIndex(aim.i + aim.di, aim.j + aim.dj));
        Vector3<double> const p = a + (b - a) * aim.t;
        SbVec3f const target(p[0], p[1], p[2]);
        aimAt(target);
        SbVec2s const pixel = pixelOf(target);
        SoRayPickAction pick(dialog->getViewer()->getViewportRegion());
        SoPath* path = pickedPathAt(pixel, pick);
        if (!path || !path->getTail()->isOfType(SoSolutionSet::getClassTypeId()))
            continue;
        if ((pick.getPickedPoint()->getPoint() - target).length() > 1e-3f)
            continue;
        SbVec3f const picked = pick.getPickedPoint()->getPoint();
        int nearest = -1;
        double nearestDistance = INFINITY;
        double secondDistance = INFINITY;
        for (int k = 0; k < set.getNumPoints(); ++k) {
            Vector3<double> const node = mesh->getPoint(k);
            double const d = std::hypot(node[0] - picked[0], node[1] - picked[1], node[2] - picked[2]);
            if (d < nearestDistance) {
                secondDistance = nearestDistance;
                nearestDistance = d;
                nearest = k;
            } else if (d < secondDistance) {
                secondDistance = d;
            }
        }
        // Two nodes about as near: the picked point's few-pixel accuracy cannot tell them apart.
        if (secondDistance - nearestDistance < 0.05 * nearestDistance)
            continue;
        ++hits;
        releaseRightButtonAt(pixel);
        ASSERT_EQ(picks.count(), 1) << "near node " << aim.i << ", " << aim.j;
        EXPECT_EQ(picks.takeFirst().at(0).toInt(), nearest) << "near node " << aim.i << ", " << aim.j;
    }
    EXPECT_GE(hits, 6) << "enough of the aimed points face the camera and have one nearest node";
}

// A helix viewer's marker stands on its node; a pick there goes through the marker to the node.
TEST_F(SceneEventsTest, PickOnAMarkerReachesTheNodeUnderIt)
{
    int const index = set.getDataIndex(50, 30);
    std::unique_ptr<HelixDialog> helix(new HelixDialog(index, nullptr, &set));
    std::set<HelixDialog*> viewers = {helix.get()};
    scene->setHelixVievers(&viewers);
    scene->setMarkerRadius(0.5);
    scene->updateMarkers();
    QSignalSpy picks(dialog, &SolutionSetDialog::pickedPoint);
    Vector3<double> const p = scene->getSolutionSet()->getSolutionSetMesh()->getPoint(index);
    SbVec3f const node(p[0], p[1], p[2]);
    aimAt(node);
    releaseRightButtonAt(pixelOf(node));
    ASSERT_EQ(picks.count(), 1);
    EXPECT_EQ(picks.takeFirst().at(0).toInt(), index);
    scene->setHelixVievers(nullptr);
}

TEST_F(SceneEventsTest, PickOnTheUHatSphereGivesNoIndex)
{
    scene->setMarkerRadius(0.5);
    scene->updateAdditionals();
    QSignalSpy picks(dialog, &SolutionSetDialog::pickedPoint);
    Vector3<double> const uHat = scene->getSolutionSet()->getSolutionSetMesh()->getUHatPos();
    SbVec2s const pixel = pixelOf(SbVec3f(uHat[0], uHat[1], uHat[2]));
    SoRayPickAction pick(dialog->getViewer()->getViewportRegion());
    SoPath* path = pickedPathAt(pixel, pick);
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(path->getTail()->isOfType(SoSphere::getClassTypeId()));
    EXPECT_FALSE(scene->processPickEvent(pick.getPickedPoint()));
    releaseRightButtonAt(pixel);
    EXPECT_EQ(picks.count(), 0);
}

// Keys typed into the 3D view reach the scene through the viewer.
TEST_F(SceneEventsTest, KeysTypedIntoTheViewMoveTheMarker)
{
    QSignalSpy moves(dialog, &SolutionSetDialog::markerMoved);
    QWidget* view = dialog->getViewer()->getGLWidget();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_9, Qt::KeypadModifier);
    ASSERT_EQ(moves.count(), 2);
    EXPECT_EQ(moves.at(0).at(0).value<SolutionSet::MoveDirection>(), SolutionSet::MOVE_V_FORWARD);
    EXPECT_EQ(moves.at(1).at(0).value<SolutionSet::MoveDirection>(), SolutionSet::MOVE_H_BACK_V_FORWARD);
}
