/*
 * Wraps an optional SolutionSetMesh as a shape node. Every action override first checks for a mesh
 * and does nothing without one; otherwise it forwards the work to the mesh. After clear the node
 * draws nothing, counts nothing and leaves the box untouched.
 */
#include "SoSolutionSet.h"

#include "SolutionSetMesh.h"

#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetPrimitiveCountAction.h>

SO_NODE_SOURCE(SoSolutionSet);

void SoSolutionSet::initClass()
{
    SO_NODE_INIT_CLASS(SoSolutionSet, SoMeshShape, "SoMeshShape");
}

SoSolutionSet::SoSolutionSet(SolutionSet* solutionSet)
    : mesh(solutionSet ? std::make_unique<SolutionSetMesh>(solutionSet) : nullptr)
{
    SO_NODE_CONSTRUCTOR(SoSolutionSet);
}

SoSolutionSet::~SoSolutionSet()
{
    clear();
}

SolutionSetMesh* SoSolutionSet::getSolutionSetMesh()
{
    return mesh.get();
}

void SoSolutionSet::update()
{
    if (mesh)
        mesh->update();
}

void SoSolutionSet::clear()
{
    mesh.reset();
}

void SoSolutionSet::GLRender(SoGLRenderAction* action)
{
    if (mesh && shouldGLRender(action))
        mesh->render(action, 0);
}

void SoSolutionSet::getPrimitiveCount(SoGetPrimitiveCountAction* action)
{
    if (mesh && shouldPrimitiveCount(action))
        action->addNumTriangles(mesh->getPrimitiveCount());
}

void SoSolutionSet::computeBBox(SoAction*, SbBox3f& box, SbVec3f& center)
{
    // Without a mesh, box and center keep whatever values the caller passed in.
    if (!mesh)
        return;
    box = mesh->getBBox();
    center = mesh->getCentre();
}

void SoSolutionSet::generatePrimitives(SoAction* action)
{
    if (mesh)
        mesh->generate(this, action);
}
