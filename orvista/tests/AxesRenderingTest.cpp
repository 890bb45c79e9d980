// The axes node rendered off screen: its numbers stay readable in front of what it frames, and an
// axis seen end-on shows no labels (they would all fall on one spot).
#include "OffscreenImage.h"

#include <orvista/NodeRef.h>
#include <orvista/SoAxes.h>

#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

int const IMAGE_SIZE = 200;
SbBox3f const BOX(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);

int differingPixels(QImage const& a, QImage const& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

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

// The axes of BOX with the x axis titled xTitle.
QImage renderAxes(std::string const& xTitle, SbVec3f const& from, std::string const& name)
{
    SoAxes* axes = new SoAxes;
    axes->setAxes(BOX, {xTitle, 1.0}, {"y", 1.0}, {"z", 1.0});
    return renderFrom(axes, from, name);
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

TEST(AxesRenderingTest, AnAxisSeenEndOnShowsNoLabels)
{
    SbVec3f const alongX(1.0f, 0.0f, 0.0f);
    SbVec3f oblique(1.0f, 0.8f, 0.6f);
    oblique.normalize();
    QImage const endOnTitled = renderAxes("WWWWWW", alongX, "axes-end-on-titled");
    QImage const endOnUntitled = renderAxes("", alongX, "axes-end-on-untitled");
    QImage const obliqueTitled = renderAxes("WWWWWW", oblique, "axes-oblique-titled");
    QImage const obliqueUntitled = renderAxes("", oblique, "axes-oblique-untitled");
    ASSERT_FALSE(endOnTitled.isNull());
    EXPECT_EQ(differingPixels(endOnTitled, endOnUntitled), 0);
    EXPECT_GT(differingPixels(obliqueTitled, obliqueUntitled), 20);
    // The other two axes are drawn with their labels all the same.
    SoSeparator* empty = new SoSeparator;
    empty->ref();
    QImage const nothing = renderOffscreen(empty, IMAGE_SIZE, "axes-nothing");
    empty->unref();
    EXPECT_GT(differingPixels(endOnUntitled, nothing), 200);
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
