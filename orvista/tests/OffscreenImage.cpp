/*
 * Renders a Coin scene off screen into a QImage and provides GoogleTest helpers that judge the
 * result pixel by pixel. renderOffscreen turns Coin's bottom-first RGB buffer into a top-first
 * image. As a result, the (x, y) that pixelNear, litPixels and sameImage take counts from the
 * top-left corner. Black is both the render background and what litPixels treats as unlit.
 */
#include "OffscreenImage.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/nodes/SoNode.h>

#include <QDir>

#include <cstdlib>

QImage renderOffscreen(SoNode* scene, int size, QString const& name)
{
    // The square case is the general one with equal sides.
    return renderOffscreen(scene, size, size, name);
}

QImage renderOffscreen(SoNode* scene, int width, int height, QString const& name)
{
    // SbViewportRegion takes shorts, so each side must fit in a short.
    SbViewportRegion viewport(static_cast<short>(width), static_cast<short>(height));
    SoOffscreenRenderer renderer(viewport);
    renderer.setComponents(SoOffscreenRenderer::RGB);
    renderer.setBackgroundColor(SbColor(0.0f, 0.0f, 0.0f));
    // A failed render yields a null QImage, which callers check with isNull before sampling.
    if (!renderer.render(scene))
        return QImage();
    // Coin's buffer starts with the bottom row.
    QImage image(renderer.getBuffer(), width, height, 3 * width, QImage::Format_RGB888);
    // The wrapping QImage only points at the renderer's buffer (3 bytes per pixel, rows unpadded),
    // while mirrored makes a separate image, so the result outlives the renderer.
    QImage result = image.mirrored(false, true);
    // Saving happens only when the variable is set; the test's outcome does not depend on it.
    if (char const* directory = std::getenv("ORVISTA_TEST_IMAGE_DIR"))
        result.save(QDir(directory).filePath(name + ".png"));
    return result;
}

testing::AssertionResult pixelNear(QImage const& image, int x, int y, QColor const& expected, int tolerance)
{
    QColor const actual = image.pixelColor(x, y);
    // Channels are compared one by one, so expected 255 with tolerance 2 accepts 253 to 255 in
    // each.
    if (std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << actual.red() << ", "
                                       << actual.green() << ", " << actual.blue() << "), expected (" << expected.red()
                                       << ", " << expected.green() << ", " << expected.blue() << ") within "
                                       << tolerance;
}

int litPixels(QImage const& image)
{
    int count = 0;
    // A pixel counts as lit whenever any channel is nonzero; for example, (1, 0, 0) counts.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != qRgb(0, 0, 0);
    return count;
}

testing::AssertionResult sameImage(QImage const& a, QImage const& b)
{
    // A null a, or any size mismatch including a null b against a non-null a, fails before any
    // pixel is read.
    if (a.isNull() || a.size() != b.size())
        return testing::AssertionFailure() << "images missing or of different sizes";
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            QColor const p = a.pixelColor(x, y);
            QColor const q = b.pixelColor(x, y);
            // The first pixel with any channel differing by 2 or more fails; for example, 100
            // against 101 passes and 100 against 102 fails.
            if (std::abs(p.red() - q.red()) > 1 || std::abs(p.green() - q.green()) > 1
                || std::abs(p.blue() - q.blue()) > 1)
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
        }
    }
    return testing::AssertionSuccess();
}
