#pragma once

#include <Inventor/SbVec3f.h>

#include <vector>

class SoNode;

struct CollectedTriangle
{
    SbVec3f points[3];
    SbVec3f normals[3];
    int materials[3];
};

// The triangles the shapes under the node generate, in order (through a callback action).
std::vector<CollectedTriangle> trianglesOf(SoNode* node);
