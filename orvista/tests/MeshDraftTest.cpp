// A draft drawing of a mesh: every k-th row and column and the last ones, within a vertex limit.
#include "GridMesh.h"
#include "OffscreenImage.h"
#include "SampledGridMesh.h"
#include "TestMeshShape.h"

#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using mathora::Vector3;

namespace {

constexpr int IMAGE_SIZE = 160;
constexpr int ROWS = 40;
constexpr int COLUMNS = 50;

// A sheet over [-1, 1]^2 with ripples finer than a draft keeps, so that a draft looks different.
Vector3<double> ripples(int i, int j)
{
    double const x = 2.0 * j / (COLUMNS - 1) - 1.0;
    double const y = 2.0 * i / (ROWS - 1) - 1.0;
    return Vector3<double>(x, y, 0.3 * std::sin(3.0 * x) * std::cos(2.0 * y) + 0.05 * std::sin(9.0 * x * y));
}

// A scene around one mesh shape, coloured per vertex, seen at an angle.
class Scene
{
public:
    explicit Scene(std::unique_ptr<Mesh> shown) : mesh(shown.get())
    {
        root->ref();
        SoPerspectiveCamera* camera = new SoPerspectiveCamera;
        camera->position = SbVec3f(0.6f, -2.2f, 2.2f);
        camera->pointAt(SbVec3f(0, 0, 0), SbVec3f(0, 0, 1));
        root->addChild(camera);
        root->addChild(new SoDirectionalLight);
        SoMaterial* material = new SoMaterial;
        for (int k = 0; k < ROWS * COLUMNS; ++k) {
            float const t = static_cast<float>(k) / (ROWS * COLUMNS);
            material->diffuseColor.set1Value(k, SbColor(t, 1.0f - t, 0.5f + 0.5f * std::sin(40.0f * t)));
        }
        root->addChild(material);
        SoMaterialBinding* binding = new SoMaterialBinding;
        binding->value = SoMaterialBinding::PER_VERTEX;
        root->addChild(binding);
        shape = new TestMeshShape(std::move(shown));
        root->addChild(shape);
    }
    ~Scene() { root->unref(); }
    Scene(Scene const&) = delete;
    Scene& operator=(Scene const&) = delete;

    // The shape is touched so that no cache keeps an earlier drawing.
    QImage render(bool vertexArrays, QString const& name)
    {
        mesh->setVertexArraysEnabled(vertexArrays);
        shape->touch();
        return renderOffscreen(root, IMAGE_SIZE, name + (vertexArrays ? "-arrays" : "-immediate"));
    }

    Mesh* const mesh;

private:
    SoSeparator* const root = new SoSeparator;
    TestMeshShape* shape = nullptr;
};

// 0, step, 2 step, ... up to last, then last if it is not a multiple.
std::vector<int> everyStepAndLast(int step, int last)
{
    std::vector<int> indices;
    for (int k = 0; k <= last; k += step)
        indices.push_back(k);
    if (indices.back() != last)
        indices.push_back(last);
    return indices;
}

struct DraftCase
{
    int vertexLimit;
    int stride;
    int triangles;
};

// Worked by hand for the 40 x 50 grid: a stride k keeps ceil(39 / k) + 1 rows and ceil(49 / k) + 1
// columns; (columns - 1) strips of 2 (rows - 1) triangles.
DraftCase const DRAFTS[] = {
    {5000, 1, 49 * 78}, // within the limit: in full
    {600, 2, 25 * 40},  // 21 x 26 = 546 vertices; stride 1 has 2000
    {300, 3, 17 * 26},  // 14 x 18 = 252 (the last row is a multiple of 3); stride 2 has 546
    {200, 4, 13 * 20},  // 11 x 14 = 154; stride 3 has 252
    {4, 49, 1 * 2},     // the smallest limit: the four corners
};

} // namespace

TEST(MeshDraftTest, TheDraftKeepsTheStrideThatFitsTheLimitAndCountsItsTriangles)
{
    for (DraftCase const& c : DRAFTS) {
        SCOPED_TRACE(c.vertexLimit);
        GridMesh mesh(ROWS, COLUMNS, ripples);
        mesh.setDraftVertexLimit(c.vertexLimit);
        EXPECT_EQ(mesh.getDrawStride(), 1);
        EXPECT_EQ(mesh.getDraftStride(), c.stride);
        EXPECT_EQ(mesh.getPrimitiveCount(), 49 * 78);
        mesh.setDraft(true);
        EXPECT_EQ(mesh.getDrawStride(), c.stride);
        EXPECT_EQ(mesh.getPrimitiveCount(), c.triangles);
    }
}

TEST(MeshDraftTest, TheDraftDrawsTheKeptRowsAndColumnsOutlineIncluded)
{
    TestMeshShape::initClass();
    for (DraftCase const& c : DRAFTS) {
        SCOPED_TRACE(c.vertexLimit);
        auto full = std::make_unique<GridMesh>(ROWS, COLUMNS, ripples);
        auto kept = std::make_unique<SampledGridMesh>(*full, everyStepAndLast(c.stride, ROWS - 1),
                                                      everyStepAndLast(c.stride, COLUMNS - 1));
        Scene draft(std::move(full));
        Scene expected(std::move(kept));
        draft.mesh->setDraftVertexLimit(c.vertexLimit);
        draft.mesh->setDraft(true);
        for (bool vertexArrays : {false, true}) {
            QString const name = QString("draft-%1").arg(c.vertexLimit);
            QImage const drawn = draft.render(vertexArrays, name);
            EXPECT_GT(litPixels(drawn), IMAGE_SIZE * IMAGE_SIZE / 4);
            EXPECT_TRUE(sameImage(drawn, expected.render(vertexArrays, name + "-expected")));
        }
    }
}

TEST(MeshDraftTest, AMeshDrawsInFullAgainWhenTheDraftEnds)
{
    TestMeshShape::initClass();
    Scene scene(std::make_unique<GridMesh>(ROWS, COLUMNS, ripples));
    scene.mesh->setDraftVertexLimit(200);
    for (bool vertexArrays : {false, true}) {
        QImage const before = scene.render(vertexArrays, "before-draft");
        scene.mesh->setDraft(true);
        QImage const draft = scene.render(vertexArrays, "during-draft");
        scene.mesh->setDraft(false);
        QImage const after = scene.render(vertexArrays, "after-draft");
        EXPECT_FALSE(sameImage(before, draft));
        EXPECT_TRUE(sameImage(before, after));
    }
}
