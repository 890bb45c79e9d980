/*
 * Implements the test mesh shape as a node that owns an optional Mesh and hands GL rendering,
 * bounding box and primitive generation to it; with no mesh all three do nothing, leaving the box
 * and centre as passed in.
 */
#include "TestMeshShape.h"

#include <Inventor/actions/SoGLRenderAction.h>

SO_NODE_SOURCE(TestMeshShape);

void TestMeshShape::initClass()
{
    // The check lets many tests call initClass without registering the type twice.
    if (getClassTypeId() == SoType::badType())
        SO_NODE_INIT_CLASS(TestMeshShape, SoMeshShape, "SoMeshShape");
}

TestMeshShape::TestMeshShape()
{
    SO_NODE_CONSTRUCTOR(TestMeshShape);
}

// Delegating first runs SO_NODE_CONSTRUCTOR, then takes ownership of the mesh.
TestMeshShape::TestMeshShape(std::unique_ptr<Mesh> mesh) : TestMeshShape()
{
    this->mesh = std::move(mesh);
}

TestMeshShape::~TestMeshShape() = default;

void TestMeshShape::GLRender(SoGLRenderAction* action)
{
    if (mesh && shouldGLRender(action))
        mesh->render(action, 0);
}

void TestMeshShape::computeBBox(SoAction*, SbBox3f& box, SbVec3f& centre)
{
    if (!mesh)
        return;
    box = mesh->getBBox();
    centre = mesh->getCentre();
}

void TestMeshShape::generatePrimitives(SoAction* action)
{
    if (mesh)
        mesh->generate(this, action);
}
