#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

class SoNode;

// Renders the scene (which brings its own camera) off screen into a square RGB image on a black
// background; a null image when the renderer fails. With ORVISTA_TEST_IMAGE_DIR set, the image is
// also saved there as <name>.png for a look.
QImage renderOffscreen(SoNode* scene, int size, QString const& name);
// The same in an image of width x height pixels.
QImage renderOffscreen(SoNode* scene, int width, int height, QString const& name);

// Success when every channel of the pixel at (x, y) (y from the top) is within the tolerance of the
// expected colour, in 0..255 units.
testing::AssertionResult pixelNear(QImage const& image, int x, int y, QColor const& expected, int tolerance);

// The pixels that are not black (the background).
int litPixels(QImage const& image);
// Success when the images have the same size and every channel of every pixel differs by 1 at most.
testing::AssertionResult sameImage(QImage const& a, QImage const& b);
