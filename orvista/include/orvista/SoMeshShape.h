#pragma once

#include <orvista/OrvistaExport.h>

#include <Inventor/nodes/SoShape.h>
#include <Inventor/nodes/SoSubNode.h>

// Abstract shape through which a Mesh enters a scene graph. Concrete shapes hold a mesh, compute
// its box and forward rendering and primitive generation to it; the mesh calls the shape's
// primitive operations, made public here.
class ORVISTA_EXPORT SoMeshShape : public SoShape
{
    SO_NODE_ABSTRACT_HEADER(SoMeshShape);

public:
    static void initClass();

    // Extends the action's box by computeBBox's box (if not empty) and sets its centre.
    void getBoundingBox(SoGetBoundingBoxAction* action) override;

    void beginShape(SoAction* action, SoShape::TriangleShape shapeType, SoDetail* detail);
    void shapeVertex(SoPrimitiveVertex const* vertex);
    void endShape();

protected:
    SoMeshShape();
    ~SoMeshShape() override;
};
