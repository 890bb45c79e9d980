/*
 * Helpers that let the GUI tests look into Coin scene graphs. They read the vertices of generated
 * triangles through the triangle collector, take triangle counts and bounding boxes from Coin
 * actions, and render off screen into a top-down QImage. countPixels then tallies the pixels of
 * such an image that pass a colour test.
 */
#include "ShapeProbe.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoGetPrimitiveCountAction.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QDir>

#include <cstdlib>

std::vector<SbVec3f> triangleVerticesOf(SoNode* node)
{
    std::vector<SbVec3f> vertices;
    // Each collected triangle adds its three points in order, so the result holds three vertices
    // per triangle.
    for (CollectedTriangle const& triangle : trianglesOf(node))
        vertices.insert(vertices.end(), triangle.points, triangle.points + 3);
    return vertices;
}

int triangleCountOf(SoNode* node)
{
    SoGetPrimitiveCountAction action;
    action.apply(node);
    return action.getTriangleCount();
}

SbBox3f boundingBoxOf(SoNode* node)
{
    // The action needs a viewport; its size matters only to nodes whose size depends on the
    // viewport.
    SoGetBoundingBoxAction action(SbViewportRegion(100, 100));
    action.apply(node);
    return action.getBoundingBox();
}

QImage renderOffscreen(SoNode* node, int size, QString const& name)
{
    // SbViewportRegion takes shorts, so a size above 32767 would wrap.
    SbViewportRegion viewport(static_cast<short>(size), static_cast<short>(size));
    // Root is referenced here so that the unref at the end frees it and the camera. The camera
    // comes before the node so that it applies to it.
    SoSeparator* root = new SoSeparator;
    root->ref();
    SoOrthographicCamera* camera = new SoOrthographicCamera;
    root->addChild(camera);
    root->addChild(node);
    // This is called after the node is added, so the camera frames the node's actual extent.
    camera->viewAll(node, viewport);

    SoOffscreenRenderer renderer(viewport);
    renderer.setComponents(SoOffscreenRenderer::RGB);
    renderer.setBackgroundColor(SbColor(0.0f, 0.0f, 0.0f));
    QImage result;
    // When rendering fails, result stays a default QImage, which is the null image callers check
    // for.
    if (renderer.render(root)) {
        // Coin's buffer starts with the bottom row.
        QImage const image(renderer.getBuffer(), size, size, 3 * size, QImage::Format_RGB888);
        result = image.mirrored(false, true);
        if (char const* directory = std::getenv("QUELMAR_TEST_IMAGE_DIR"))
            result.save(QDir(directory).filePath(name + ".png"));
    }
    root->unref();
    return result;
}

int countPixels(QImage const& image, std::function<bool(QColor const&)> const& test)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y)))
                ++count;
    return count;
}
