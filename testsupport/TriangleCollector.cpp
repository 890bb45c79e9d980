/*
 * Collects the triangles that the shapes under a node generate by applying a callback action whose
 * triangle callback copies each vertex's point, normal and material index into a vector.
 */
#include "TriangleCollector.h"

#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/nodes/SoShape.h>

namespace {

void collectTriangle(void* data, SoCallbackAction*, SoPrimitiveVertex const* v1, SoPrimitiveVertex const* v2,
                     SoPrimitiveVertex const* v3)
{
    CollectedTriangle triangle;
    SoPrimitiveVertex const* vertices[3] = {v1, v2, v3};
    for (int k = 0; k < 3; ++k) {
        triangle.points[k] = vertices[k]->getPoint();
        triangle.normals[k] = vertices[k]->getNormal();
        triangle.materials[k] = vertices[k]->getMaterialIndex();
    }
    // The user data is the vector that trianglesOf registers, so this cast must match that
    // pointer's type.
    static_cast<std::vector<CollectedTriangle>*>(data)->push_back(triangle);
}

} // namespace

std::vector<CollectedTriangle> trianglesOf(SoNode* node)
{
    std::vector<CollectedTriangle> triangles;
    SoCallbackAction action;
    // Registering for the base shape type makes the callback run for shapes of every derived type
    // too.
    action.addTriangleCallback(SoShape::getClassTypeId(), collectTriangle, &triangles);
    action.apply(node);
    return triangles;
}
