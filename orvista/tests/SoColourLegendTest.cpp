// The colour legend drawn off screen: its bar shows the map, its swatch the NaN colour, its panel
// and text keep their proportions at any image size, and it stays out of bounding boxes.
#include "OffscreenImage.h"
#include <orvista/ColourMapPreset.h>
#include <orvista/NodeRef.h>
#include <orvista/SoColourLegend.h>

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <Inventor/SoOffscreenRenderer.h>
#include <orvista/SoQtGeneralViewer.h>

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Eight-bit frame buffer, the bar's colours are linear between 128 rows, and a pixel's place on the
// bar is known to half a pixel.
int const PIXEL_TOLERANCE = 5;

// Viridis as published, ten colours evenly spaced, interpolated at t in [0, 1].
QColor viridisAt(double t)
{
    char const* const published[10] = {"#440154", "#482878", "#3e4989", "#31688e", "#26828e",
                                       "#1f9e89", "#35b779", "#6ece58", "#b5de2b", "#fde725"};
    double const x = t * 9.0;
    int const j = std::min(8, static_cast<int>(x));
    double const f = x - j;
    QColor const a(published[j]), b(published[j + 1]);
    auto mix = [f](int p, int q) { return static_cast<int>(std::lround(p + f * (q - p))); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

NodeRef<SoSeparator> legendScene(ColourMapper const& mapper, QString const& title)
{
    NodeRef<SoSeparator> root(new SoSeparator);
    SoColourLegend* legend = new SoColourLegend;
    legend->setMap(mapper, title);
    root->addChild(legend);
    return root;
}

// Dark pixels inside the light panel, left of the bar: the text. The panel is the box of pixels in
// its colour; the view's black background lies outside it.
int inkPixels(QImage const& image)
{
    QColor const panel(245, 245, 245);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == panel) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    int const barLeft = SoColourLegend::barPixels(image.width(), image.height()).left;
    int ink = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x < std::min(right, barLeft - 2); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++ink;
    return ink;
}

// The scene drawn by the viewers' shared off-screen renderer, on black.
QImage renderShared(SoNode* scene, int width, int height)
{
    SoOffscreenRenderer* renderer = SoQtGeneralViewer::getOSRenderer();
    renderer->setViewportRegion(SbViewportRegion(static_cast<short>(width), static_cast<short>(height)));
    renderer->setComponents(SoOffscreenRenderer::RGB);
    renderer->setBackgroundColor(SbColor(0.0f, 0.0f, 0.0f));
    if (!renderer->render(scene))
        return QImage();
    QImage const buffer(renderer->getBuffer(), width, height, 3 * width, QImage::Format_RGB888);
    QImage const image = buffer.mirrored(false, true);
    if (char const* directory = std::getenv("ORVISTA_TEST_IMAGE_DIR"))
        image.save(QDir(directory).filePath(QString("legend-%1x%2.png").arg(width).arg(height)));
    return image;
}

} // namespace

// Viridis from its published values: the bar's bottom, middle and top rows are the table's first,
// middle and last colours, whatever the image's shape.
TEST(SoColourLegend, BarShowsTheMapFromLowAtTheBottomToHighAtTheTop)
{
    ColourMapper mapper(0.0, 10.0);
    mapper.setColourTable(ColourMapPreset::find("viridis")->colours);
    mapper.setNanColour(mathora::Vector3<double>(0.5, 0.5, 0.5));
    NodeRef<SoSeparator> scene = legendScene(mapper, "energy density");
    struct Size
    {
        int width, height;
    };
    // The last is larger than one tile of the off-screen renderer, which then draws tile by tile:
    // rendered, as screenshots are, by the viewers' shared renderer.
    for (Size size : {Size{400, 300}, Size{300, 400}, Size{900, 600}, Size{2100, 1300}}) {
        bool const tiled = size.width > 1024;
        QImage const image = tiled ? renderShared(scene, size.width, size.height)
                                   : renderOffscreen(scene, size.width, size.height,
                                                     QString("legend-%1x%2").arg(size.width).arg(size.height));
        ASSERT_FALSE(image.isNull()) << "off-screen rendering failed";
        SoColourLegend::PixelBox const bar = SoColourLegend::barPixels(size.width, size.height);
        int const x = (bar.left + bar.right) / 2;
        // Rows from just inside the bottom to just inside the top.
        for (int y = bar.bottom - 3; y > bar.top + 2; y -= 7) {
            double const t = (bar.bottom - (y + 0.5)) / (bar.bottom - bar.top);
            EXPECT_TRUE(pixelNear(image, x, y, viridisAt(t), PIXEL_TOLERANCE)) << size.width << " t " << t;
        }
        EXPECT_TRUE(pixelNear(image, x, (bar.swatchTop + bar.swatchBottom) / 2, QColor(127, 127, 127), 2));
        EXPECT_TRUE(pixelNear(image, x, (bar.infinityTop + bar.infinityBottom) / 2, QColor(255, 0, 255), 2));
        // The light panel right of the bar and the view's black background left of the panel.
        EXPECT_TRUE(pixelNear(image, bar.right + 3, (bar.top + bar.bottom) / 2, QColor(245, 245, 245), 2));
        EXPECT_TRUE(pixelNear(image, 2, size.height / 2, QColor(0, 0, 0), 0));
    }
}

// Text has a fixed point size: the title's letters are as many pixels high in a small image as in a
// large one, about their point size in pixels, and twice that at a point scale of 2. Limits that are
// not finite draw without failing.
TEST(SoColourLegend, TextHasAFixedPointSize)
{
    struct Case
    {
        int side;
        float scale;
    };
    for (Case c : {Case{300, 1.0f}, Case{700, 1.0f}, Case{700, 2.0f}}) {
        NodeRef<SoSeparator> scene(new SoSeparator);
        SoColourLegend* legend = new SoColourLegend;
        legend->setMap(ColourMapper(0.0, 200.0), "critical length");
        legend->setPointScale(c.scale);
        scene->addChild(legend);
        QImage const image = renderOffscreen(scene, c.side, c.side,
                                             QString("legend-text-%1-%2").arg(c.side).arg(c.scale));
        ASSERT_FALSE(image.isNull());
        // The title's last letters stand above the bar, right-aligned with it; nothing else does.
        SoColourLegend::PixelBox const bar = SoColourLegend::barPixels(c.side, c.side, c.scale);
        int panelTop = 0;
        while (panelTop < bar.top && !pixelNear(image, bar.right + 3, panelTop, QColor(245, 245, 245), 2))
            ++panelTop;
        int top = c.side, bottom = -1;
        for (int y = panelTop; y < bar.top - 2; ++y)
            for (int x = bar.left; x < bar.right; ++x)
                if (qGray(image.pixel(x, y)) < 100) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        double const ascender = 0.72 * SoColourLegend::LABEL_POINTS * SoColourLegend::PIXELS_PER_POINT * c.scale;
        EXPECT_NEAR(bottom - top + 1, ascender, 0.2 * ascender) << c.side << " scale " << c.scale;
        EXPECT_GT(inkPixels(image), 50);
    }
    double const INF = std::numeric_limits<double>::infinity();
    NodeRef<SoSeparator> infinite = legendScene(ColourMapper(-INF, INF), "u1");
    EXPECT_FALSE(renderOffscreen(infinite, 300, 300, "legend-infinite").isNull());
}

// The swatches of +infinity and of NaN show their own colours below the bar, and numbers are
// printed in full with a ">=" before a high end that is a lower bound.
TEST(SoColourLegend, SwatchesAndLabelsInFull)
{
    ColourMapper mapper(-3266678571.87, 200.0);
    mapper.setNanColour(mathora::Vector3<double>(0.5, 0.5, 0.5));
    mapper.setInfinityColour(mathora::Vector3<double>(1.0, 0.0, 1.0));
    NodeRef<SoSeparator> scene(new SoSeparator);
    SoColourLegend* legend = new SoColourLegend;
    legend->setMap(mapper, "lambda1", true);
    scene->addChild(legend);
    QImage const image = renderOffscreen(scene, 400, 400, "legend-swatches");
    ASSERT_FALSE(image.isNull());
    SoColourLegend::PixelBox const bar = SoColourLegend::barPixels(400, 400);
    int const x = (bar.left + bar.right) / 2;
    EXPECT_TRUE(pixelNear(image, x, (bar.infinityTop + bar.infinityBottom) / 2, QColor(255, 0, 255), 2));
    EXPECT_TRUE(pixelNear(image, x, (bar.swatchTop + bar.swatchBottom) / 2, QColor(127, 127, 127), 2));
    std::vector<QString> const labels = legend->getLabels();
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels.front(), "-3.26668e+09");
    EXPECT_EQ(labels.back(), ">= 200");
    // The legend's band holds its longest label in full: wider than for short numbers.
    NodeRef<SoColourLegend> shortNumbers(new SoColourLegend);
    shortNumbers->setMap(ColourMapper(0.0, 2.0), "lambda1");
    EXPECT_GT(legend->getWidthPixels(), shortNumbers->getWidthPixels() + 20.0f);
    EXPECT_LT(legend->getWidthPixels(), 400.0f);
}

// A legend beside a cube leaves the scene's bounding box to the cube, so "view all" frames the data.
TEST(SoColourLegend, TakesNoPartInBoundingBoxes)
{
    NodeRef<SoSeparator> scene = legendScene(ColourMapper(), "u1");
    SoGetBoundingBoxAction measure(SbViewportRegion(100, 100));
    measure.apply(scene);
    EXPECT_TRUE(measure.getBoundingBox().isEmpty());
    scene->addChild(new SoCube);
    measure.apply(scene);
    EXPECT_FLOAT_EQ(measure.getBoundingBox().getMax()[0], 1.0f);
}

// A viewer takes the first camera a search finds in its scene: never the legend's.
TEST(SoColourLegend, SearchesFindTheLegendButNotItsCamera)
{
    NodeRef<SoSeparator> scene = legendScene(ColourMapper(), "u1");
    SoSearchAction search;
    search.setType(SoCamera::getClassTypeId());
    search.setInterest(SoSearchAction::ALL);
    search.apply(scene);
    EXPECT_EQ(search.getPaths().getLength(), 0);
    search.reset();
    search.setType(SoColourLegend::getClassTypeId());
    search.apply(scene);
    EXPECT_NE(search.getPath(), nullptr);
}
