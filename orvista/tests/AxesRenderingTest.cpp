// The axes node rendered off screen: its numbers stay readable in front of what it frames, and its
// labels never overlap.
#include "OffscreenImage.h"

#include <orvista/NodeRef.h>
#include <orvista/SoAxes.h>
#include <orvista/SoColourLegend.h>

#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

int const IMAGE_SIZE = 200;
SbBox3f const BOX(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);

// The scene seen by an orthographic camera from the direction "from" (towards the origin).
QImage renderFrom(SoNode* content, SbVec3f const& from, std::string const& name)
{
    NodeRef<SoSeparator> root(new SoSeparator);
    SoOrthographicCamera* camera = new SoOrthographicCamera;
    camera->position = from * 10.0f;
    camera->pointAt(SbVec3f(0.0f, 0.0f, 0.0f), SbVec3f(0.0f, 0.0f, 1.0f));
    camera->height = 4.0f;
    camera->nearDistance = 1.0f;
    camera->farDistance = 20.0f;
    root->addChild(camera);
    root->addChild(content);
    return renderOffscreen(root, IMAGE_SIZE, QString::fromStdString(name));
}

// A red cube filling BOX, with the given axes of BOX (none for null).
QImage renderAxes(SoAxes* axes, SbVec3f const& from, std::string const& name)
{
    SoSeparator* content = new SoSeparator;
    SoLightModel* unlit = new SoLightModel;
    unlit->model = SoLightModel::BASE_COLOR;
    content->addChild(unlit);
    SoBaseColor* red = new SoBaseColor;
    red->rgb = SbColor(1.0f, 0.0f, 0.0f);
    content->addChild(red);
    content->addChild(new SoCube);
    if (axes) {
        axes->setAxes(BOX, {"x", 1.0}, {"y", 1.0}, {"z", 1.0});
        content->addChild(axes);
    }
    return renderFrom(content, from, name);
}

} // namespace

// From any direction, the labels shown never overlap: an axis seen end-on, whose numbers would all
// fall on one spot, shows one label there; seen obliquely, every axis shows its title and numbers.
// The rectangles are the node's own record of the rendering, checked pairwise here, and the ink of
// the labels is there in the image.
TEST(AxesRenderingTest, LabelsNeverOverlapFromAnyDirection)
{
    struct Case
    {
        char const* what;
        SbVec3f from;
        int leastShown;
    };
    Case const cases[] = {
        {"along x", SbVec3f(1.0f, 0.0f, 0.0f), 6},          {"along y", SbVec3f(0.0f, 1.0f, 0.0f), 6},
        {"along z", SbVec3f(0.0f, 0.0f, 1.0f), 6},          {"oblique", SbVec3f(0.6f, 0.48f, 0.36f), 9},
        {"nearly along x", SbVec3f(1.0f, 0.02f, 0.01f), 6},
    };
    for (Case const& c : cases) {
        NodeRef<SoAxes> axes(new SoAxes);
        axes->setAxes(BOX, {"x", 1.0}, {"y", 1.0}, {"z", 1.0});
        SbVec3f from = c.from;
        from.normalize();
        QImage const image = renderFrom(axes, from, std::string("axes-") + c.what);
        ASSERT_FALSE(image.isNull()) << c.what;
        std::vector<SoAxes::ShownLabel> const shown = axes->getShownLabels();
        EXPECT_GE(static_cast<int>(shown.size()), c.leastShown) << c.what;
        for (std::size_t a = 0; a < shown.size(); ++a)
            for (std::size_t b = a + 1; b < shown.size(); ++b)
                EXPECT_FALSE(LabelThinning::overlap(shown[a].rect, shown[b].rect))
                    << c.what << ": '" << shown[a].text << "' and '" << shown[b].text << "'";
        // Titles come first: every axis's title is shown.
        for (char const* title : {"x", "y", "z"})
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [title](auto const& l) { return l.text == title; }))
                << c.what << " " << title;
    }
}

// Labels have the legend's point size in pixels, whatever the zoom: the ink of one title spans about
// the size's height, and twice the point scale doubles it.
TEST(AxesRenderingTest, LabelsHaveAFixedPointSize)
{
    SbVec3f const from(0.0f, 0.0f, 1.0f);
    for (float scale : {1.0f, 2.0f}) {
        NodeRef<SoAxes> axes(new SoAxes);
        axes->setColour(SbColor(1.0f, 1.0f, 1.0f));
        axes->setPointScale(scale);
        // A lone title: an empty box along x only has no numbers in the way.
        axes->setAxes(BOX, {"H", 0.0}, {"", 0.0}, {"", 0.0});
        QImage const image = renderFrom(axes, from, "axes-point-size");
        ASSERT_FALSE(image.isNull());
        std::vector<SoAxes::ShownLabel> const shown = axes->getShownLabels();
        auto const title = std::find_if(shown.begin(), shown.end(), [](auto const& l) { return l.text == "H"; });
        ASSERT_NE(title, shown.end());
        LabelThinning::Rect const r = title->rect;
        // Rows with white ink inside the label's rectangle (image rows count from the top).
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x)
                if (x >= 0 && x < image.width() && qGray(image.pixel(x, y)) > 128 && image.height() - 1 - y >= r.bottom
                    && image.height() - 1 - y <= r.top) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        double const capital = 0.72 * SoColourLegend::LABEL_POINTS * SoColourLegend::PIXELS_PER_POINT * scale;
        EXPECT_NEAR(bottom - top + 1, capital, 0.25 * capital) << "scale " << scale;
    }
}

// Seen from the far side, the axes lie behind a red cube that fills their box: the lines are hidden
// there, but the numbers show over the cube.
TEST(AxesRenderingTest, LabelsShowInFrontOfTheFramedShape)
{
    SbVec3f farSide(1.0f, 0.8f, 0.6f);
    farSide.normalize();
    QImage const cubeAlone = renderAxes(nullptr, farSide, "red-cube");
    QImage const withAxes = renderAxes(new SoAxes, farSide, "red-cube-with-axes");
    ASSERT_FALSE(cubeAlone.isNull());
    int cubePixels = 0;
    int labelPixelsOnTheCube = 0;
    for (int y = 0; y < IMAGE_SIZE; ++y)
        for (int x = 0; x < IMAGE_SIZE; ++x) {
            QColor const cube = cubeAlone.pixelColor(x, y);
            if (cube.red() < 60 || cube.green() > 20)
                continue;
            ++cubePixels;
            QColor const seen = withAxes.pixelColor(x, y);
            labelPixelsOnTheCube += seen.green() > 120 && seen.blue() > 120;
        }
    EXPECT_GT(cubePixels, IMAGE_SIZE * IMAGE_SIZE / 10);
    EXPECT_GT(labelPixelsOnTheCube, 20);
}
