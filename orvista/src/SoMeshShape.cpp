/*
 * Serves as the abstract base for mesh shapes: the subclass's computeBBox supplies the box and
 * centre, and the shape-generation hooks simply forward to SoShape.
 */
#include <orvista/SoMeshShape.h>

#include <Inventor/SbBox3f.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>

SO_NODE_ABSTRACT_SOURCE(SoMeshShape);

void SoMeshShape::initClass()
{
    SO_NODE_INIT_ABSTRACT_CLASS(SoMeshShape, SoShape, "SoShape");
}

SoMeshShape::SoMeshShape()
{
    SO_NODE_CONSTRUCTOR(SoMeshShape);
}

SoMeshShape::~SoMeshShape() = default;

void SoMeshShape::getBoundingBox(SoGetBoundingBoxAction* action)
{
    if (!action)
        return;
    SbBox3f box;
    SbVec3f centre;
    computeBBox(action, box, centre);
    // A box whose minimum x is above its maximum x is empty, and in that case the action is left
    // unchanged.
    if (box.getMin()[0] > box.getMax()[0])
        return;
    action->extendBy(box);
    // TRUE makes the action transform the centre by the current matrix, as it does the box.
    action->setCenter(centre, TRUE);
}

void SoMeshShape::beginShape(SoAction* action, SoShape::TriangleShape shapeType, SoDetail* detail)
{
    SoShape::beginShape(action, shapeType, detail);
}

void SoMeshShape::shapeVertex(SoPrimitiveVertex const* vertex)
{
    SoShape::shapeVertex(vertex);
}

void SoMeshShape::endShape()
{
    SoShape::endShape();
}
