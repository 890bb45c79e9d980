// The solution-set surface shape: what it hands to Coin's actions with and without a mesh.
#include "ShapeProbe.h"
#include "SoSolutionSet.h"
#include "SolutionSet.h"
#include "SolutionSetMesh.h"

#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The shape inside a separator, as a scene holds it.
struct ShapeInGroup
{
    explicit ShapeInGroup(SolutionSet* set) : group(new SoSeparator), shape(new SoSolutionSet(set))
    {
        // The separator is referenced before the shape is added so it can be handed to the probes
        // without being freed, and it holds the shape; the destructor's unref releases both
        // together.
        group->ref();
        group->addChild(shape);
    }
    ~ShapeInGroup() { group->unref(); }
    SoSeparator* group;
    SoSolutionSet* shape;
};

} // namespace

TEST(SoSolutionSet, RegisteredUnderTheMeshShape)
{
    // The type is looked up by name, so this fails unless SoSolutionSet has been registered with
    // Coin's type system and derives directly from SoMeshShape.
    SoType const type = SoType::fromName("SoSolutionSet");
    ASSERT_FALSE(type.isBad());
    EXPECT_EQ(type.getParent(), SoType::fromName("SoMeshShape"));
    // An instance made by the type system gets no solution set, so it must start without a mesh.
    SoNode* made = static_cast<SoNode*>(type.createInstance());
    made->ref();
    EXPECT_EQ(static_cast<SoSolutionSet*>(made)->getSolutionSetMesh(), nullptr);
    made->unref();
}

TEST(SoSolutionSet, WithoutMeshItAddsNothing)
{
    // With no solution set there is no mesh, so every probe must come back empty: no triangles, a
    // count of zero and an empty box.
    ShapeInGroup scene(nullptr);
    EXPECT_EQ(scene.shape->getSolutionSetMesh(), nullptr);
    EXPECT_TRUE(trianglesOf(scene.group).empty());
    EXPECT_EQ(triangleCountOf(scene.group), 0);
    EXPECT_TRUE(boundingBoxOf(scene.group).isEmpty());
}

// Every picking triangle carries at each corner the data index of the node at that corner.
TEST(SoSolutionSet, PrimitivesCarryDataIndicesAsMaterialIndices)
{
    SolutionSet set;
    ASSERT_TRUE(set.setMeshParameters(6, 9));
    set.computeData();
    ShapeInGroup scene(&set);
    SolutionSetMesh* mesh = scene.shape->getSolutionSetMesh();
    ASSERT_NE(mesh, nullptr);

    std::vector<CollectedTriangle> const found = trianglesOf(scene.group);
    // Parameters 6 and 9 give rows of 7 nodes in 10 rows. Each of the 9 strips between rows holds
    // 2 * 7 - 2 = 12 triangles, so the count is 9 * 12 = 108.
    int const expectedCount = (10 - 1) * (2 * 7 - 2);
    EXPECT_EQ(triangleCountOf(scene.group), expectedCount);
    ASSERT_EQ(static_cast<int>(found.size()), expectedCount);
    for (CollectedTriangle const& triangle : found) {
        for (int k = 0; k < 3; ++k) {
            // Each corner's material index is a data index into the set, so it must lie in 0 ...
            // getNumPoints() - 1.
            int const index = triangle.materials[k];
            ASSERT_GE(index, 0);
            ASSERT_LT(index, set.getNumPoints());
            mathora::Vector3<double> const p = mesh->getPoint(index);
            // The vertices went through single precision.
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_FLOAT_EQ(triangle.points[k][axis], static_cast<float>(p[axis])) << "index " << index;
        }
    }

    // The box the shape reports to a bounding-box action matches the mesh's own box, axis by axis,
    // within float precision.
    SbBox3f const box = boundingBoxOf(scene.group);
    SbBox3f const expected = mesh->getBBox();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_FLOAT_EQ(box.getMin()[axis], expected.getMin()[axis]);
        EXPECT_FLOAT_EQ(box.getMax()[axis], expected.getMax()[axis]);
    }
}

TEST(SoSolutionSet, UpdateFollowsTheSolutionSetsNewSizeAndClearDropsTheMesh)
{
    SolutionSet set;
    ShapeInGroup scene(&set);
    // A default set that has not been computed still gets a mesh, with getVDiv() * 2 * getHDiv()
    // triangles.
    EXPECT_EQ(triangleCountOf(scene.group), (set.getVDiv()) * (2 * set.getHDiv()));

    ASSERT_TRUE(set.setMeshParameters(4, 12));
    set.computeData();
    // The shape does not see the new size until update() is called. After it, the count is 12 * (2
    // * 5 - 2) = 96.
    scene.shape->update();
    EXPECT_EQ(triangleCountOf(scene.group), 12 * (2 * 5 - 2));
    EXPECT_EQ(static_cast<int>(trianglesOf(scene.group).size()), 12 * 8);

    // clear() drops the mesh, so the shape contributes no primitives until it is updated again.
    scene.shape->clear();
    EXPECT_EQ(scene.shape->getSolutionSetMesh(), nullptr);
    EXPECT_EQ(triangleCountOf(scene.group), 0);
    scene.shape->update();
    // Clearing the shape leaves the set alone: it still holds 5 * 13 = 65 nodes.
    EXPECT_EQ(set.getNumPoints(), 5 * 13);
}
