// A mesh drawn through vertex arrays gives the pixels of the same mesh drawn vertex by vertex.
#include "GridMesh.h"
#include "OffscreenImage.h"
#include "TestMeshShape.h"

#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using mathora::Vector3;

namespace {

constexpr int IMAGE_SIZE = 160;
constexpr int ROWS = 40;
constexpr int COLUMNS = 50;

// A wavy sheet over [-1, 1]^2 seen at an angle, so that shading, depth and colour vary everywhere.
Vector3<double> wave(int i, int j)
{
    double const x = 2.0 * j / (COLUMNS - 1) - 1.0;
    double const y = 2.0 * i / (ROWS - 1) - 1.0;
    return Vector3<double>(x, y, 0.3 * std::sin(3.0 * x) * std::cos(2.0 * y));
}

// The same sheet bent the other way, for a mesh rebuilt after it was drawn.
Vector3<double> bentWave(int i, int j)
{
    Vector3<double> const p = wave(i, j);
    return Vector3<double>(p[0], p[1], -p[2] + 0.2 * p[0] * p[0]);
}

// Fewer materials than points: the last serves the rest, as for an index past the end.
void addRainbow(SoMaterial* material, int count, bool transparent)
{
    for (int k = 0; k < count; ++k) {
        float const t = static_cast<float>(k) / count;
        material->diffuseColor.set1Value(k, SbColor(t, 1.0f - t, 0.5f + 0.5f * std::sin(40.0f * t)));
        material->ambientColor.set1Value(k, SbColor(0.1f, 0.1f, 0.1f));
    }
    if (transparent)
        material->transparency.setValue(0.4f);
}

struct Scene
{
    SoSeparator* root;
    GridMesh* mesh;
};

struct Case
{
    char const* name;
    SoMaterialBinding::Binding binding;
    SoLightModel::Model lighting;
    bool transparent;
};

Scene buildScene(Case const& c)
{
    SoSeparator* root = new SoSeparator;
    SoPerspectiveCamera* camera = new SoPerspectiveCamera;
    camera->position = SbVec3f(0.6f, -2.2f, 2.2f);
    camera->pointAt(SbVec3f(0, 0, 0), SbVec3f(0, 0, 1));
    root->addChild(camera);
    root->addChild(new SoDirectionalLight);
    SoLightModel* model = new SoLightModel;
    model->model = c.lighting;
    root->addChild(model);
    SoMaterial* material = new SoMaterial;
    addRainbow(material, ROWS * COLUMNS - 7, c.transparent);
    root->addChild(material);
    SoMaterialBinding* binding = new SoMaterialBinding;
    binding->value = c.binding;
    root->addChild(binding);
    auto mesh = std::make_unique<GridMesh>(ROWS, COLUMNS, wave);
    GridMesh* meshPointer = mesh.get();
    root->addChild(new TestMeshShape(std::move(mesh)));
    return {root, meshPointer};
}

QImage render(Scene const& scene, bool vertexArrays, QString const& name)
{
    scene.mesh->setVertexArraysEnabled(vertexArrays);
    return renderOffscreen(scene.root, IMAGE_SIZE, name + (vertexArrays ? "-arrays" : "-immediate"));
}

Case const CASES[] = {
    {"lit", SoMaterialBinding::PER_VERTEX, SoLightModel::PHONG, false},
    {"lit-indexed", SoMaterialBinding::PER_VERTEX_INDEXED, SoLightModel::PHONG, false},
    {"base-colour", SoMaterialBinding::PER_VERTEX, SoLightModel::BASE_COLOR, false},
    {"transparent", SoMaterialBinding::PER_VERTEX, SoLightModel::PHONG, true},
};

} // namespace

TEST(MeshVertexArraysTest, ArraysDrawThePixelsOfTheVertexByVertexDrawing)
{
    TestMeshShape::initClass();
    for (Case const& c : CASES) {
        SCOPED_TRACE(c.name);
        Scene const scene = buildScene(c);
        scene.root->ref();
        QImage const immediate = render(scene, false, c.name);
        QImage const arrays = render(scene, true, c.name);
        // Most of the view is covered: an empty drawing would match an empty one.
        EXPECT_GT(litPixels(immediate), IMAGE_SIZE * IMAGE_SIZE / 3);
        EXPECT_TRUE(sameImage(immediate, arrays));
        scene.root->unref();
    }
}

TEST(MeshVertexArraysTest, ArraysFollowAMeshRebuiltAfterItWasDrawn)
{
    TestMeshShape::initClass();
    Scene const scene = buildScene(CASES[0]);
    scene.root->ref();
    QImage const before = render(scene, true, "before-rebuild");
    scene.mesh->fill(ROWS - 3, COLUMNS, bentWave);
    QImage const arrays = render(scene, true, "after-rebuild");
    QImage const immediate = render(scene, false, "after-rebuild");
    EXPECT_FALSE(sameImage(before, arrays));
    EXPECT_TRUE(sameImage(immediate, arrays));
    scene.root->unref();
}
