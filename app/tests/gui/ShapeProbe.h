#pragma once

#include "TriangleCollector.h"

#include <Inventor/SbBox3f.h>
#include <Inventor/SbVec3f.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class SoNode;

// Every vertex of the triangles that the shapes under the node generate, in order.
std::vector<SbVec3f> triangleVerticesOf(SoNode* node);

// The triangle count that a primitive-count action reports for the node.
int triangleCountOf(SoNode* node);

// The node's bounding box as a bounding-box action computes it.
SbBox3f boundingBoxOf(SoNode* node);

// Renders the node off screen through an orthographic camera that views all of it, on a black square
// of the given size; a null image when the renderer fails. With QUELMAR_TEST_IMAGE_DIR set, the image
// is also saved there as <name>.png for a look.
QImage renderOffscreen(SoNode* node, int size, QString const& name);

// How many pixels of the image satisfy the test.
int countPixels(QImage const& image, std::function<bool(QColor const&)> const& test);
