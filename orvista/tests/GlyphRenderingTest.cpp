// Glyphs and a biarc tube rendered off screen: flat colours at known pixels of a front view, and a
// lit, tilted view of each for a look (saved with ORVISTA_TEST_IMAGE_DIR set).
#include <orvista/BiarcTubeMesh.h>
#include "OffscreenImage.h"
#include <orvista/SoFrame.h>
#include <orvista/SoMarker.h>
#include "TestMeshShape.h"

#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using mathora::Vector3;

namespace {

// A front view of [-1.8, 1.8]^2 from +z in 216 x 216 pixels: 60 pixels per unit, origin at (108, 108).
constexpr int IMAGE_SIZE = 216;
constexpr double PIXELS_PER_UNIT = 60.0;
// Flat colours through the 8-bit frame buffer.
constexpr int PIXEL_TOLERANCE = 2;
QColor const BACKGROUND(0, 0, 0);

// The pixel of world (x, y) in the front view, y growing upwards.
int pixelX(double x)
{
    return static_cast<int>(IMAGE_SIZE / 2 + x * PIXELS_PER_UNIT);
}

int pixelY(double y)
{
    return static_cast<int>(IMAGE_SIZE / 2 - y * PIXELS_PER_UNIT);
}

enum class View { FlatFront, LitTilted };

// The content under an orthographic camera on +z; flat colours from the front, or lit by a light
// from the upper left and turned to show depth.
QImage render(SoNode* content, View view, QString const& name)
{
    SoSeparator* root = new SoSeparator;
    root->ref();
    SoOrthographicCamera* camera = new SoOrthographicCamera;
    camera->position = SbVec3f(0, 0, 5);
    camera->height = static_cast<float>(IMAGE_SIZE / PIXELS_PER_UNIT);
    root->addChild(camera);
    if (view == View::FlatFront) {
        SoLightModel* lightModel = new SoLightModel;
        lightModel->model = SoLightModel::BASE_COLOR;
        root->addChild(lightModel);
    } else {
        SoDirectionalLight* light = new SoDirectionalLight;
        light->direction = SbVec3f(1, -1, -2);
        root->addChild(light);
        SoRotation* tilt = new SoRotation;
        tilt->rotation = SbRotation(SbVec3f(1, 1, 0), 0.6f);
        root->addChild(tilt);
    }
    root->addChild(content);
    QImage const image = renderOffscreen(root, IMAGE_SIZE, name);
    root->unref();
    return image;
}

// Both views of the content; the flat one is returned for pixel checks, the lit one must show
// something in its middle third.
QImage renderBoth(SoNode* content, QString const& name)
{
    content->ref();
    QImage const flat = render(content, View::FlatFront, name + "-flat");
    QImage const lit = render(content, View::LitTilted, name + "-lit");
    content->unref();
    EXPECT_FALSE(lit.isNull()) << "off-screen rendering failed";
    bool litSomething = false;
    for (int y = IMAGE_SIZE / 3; y < 2 * IMAGE_SIZE / 3 && !litSomething; ++y)
        for (int x = IMAGE_SIZE / 3; x < 2 * IMAGE_SIZE / 3 && !litSomething; ++x)
            litSomething = lit.pixelColor(x, y) != BACKGROUND;
    EXPECT_TRUE(litSomething);
    return flat;
}

} // namespace

TEST(GlyphRendering, FrameShowsItsAxesInTheirColours)
{
    QImage const image = renderBoth(new SoFrame, "frame");
    ASSERT_FALSE(image.isNull()) << "off-screen rendering failed";
    // Heads at 0.8 along x and y; the z arrow points at the camera and covers the origin.
    EXPECT_TRUE(pixelNear(image, pixelX(0.8), pixelY(0), QColor(255, 0, 0), PIXEL_TOLERANCE));
    EXPECT_TRUE(pixelNear(image, pixelX(0), pixelY(0.8), QColor(0, 255, 0), PIXEL_TOLERANCE));
    EXPECT_TRUE(pixelNear(image, pixelX(0), pixelY(0), QColor(0, 0, 255), PIXEL_TOLERANCE));
    // Nothing along -x or -y, nor between the axes.
    EXPECT_TRUE(pixelNear(image, pixelX(-0.5), pixelY(0), BACKGROUND, 0));
    EXPECT_TRUE(pixelNear(image, pixelX(0), pixelY(-0.5), BACKGROUND, 0));
    EXPECT_TRUE(pixelNear(image, pixelX(0.5), pixelY(0.5), BACKGROUND, 0));
}

TEST(GlyphRendering, MarkersShowTheirShapesInTheirColours)
{
    // Sphere, cube and cross of size 0.8 side by side, placed by wrap.
    struct Case
    {
        SoMarker::Shape shape;
        double x;
        QColor colour;
        bool coversCorner; // the point 0.32 right of and above the centre
        bool coversRim;    // the point 0.38 right of the centre
    };
    Case const cases[] = {
        {SoMarker::SPHERE, -1.0, QColor(255, 0, 0), false, true},
        {SoMarker::CUBE, 0.0, QColor(0, 255, 0), true, true},
        {SoMarker::CROSS, 1.0, QColor(0, 0, 255), false, true},
    };
    SoSeparator* markers = new SoSeparator;
    for (Case const& c : cases) {
        Vector3<double> const colour(c.colour.redF(), c.colour.greenF(), c.colour.blueF());
        markers->addChild(
            SoMarker::wrap(new SoMarker(0, colour, 0.0, 0.8, c.shape), nullptr, Vector3<double>(c.x, 0, 0)));
    }
    QImage const image = renderBoth(markers, "markers");
    ASSERT_FALSE(image.isNull()) << "off-screen rendering failed";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_TRUE(pixelNear(image, pixelX(c.x), pixelY(0), c.colour, PIXEL_TOLERANCE));
        EXPECT_TRUE(pixelNear(image, pixelX(c.x + 0.32), pixelY(0.32), c.coversCorner ? c.colour : BACKGROUND,
                              PIXEL_TOLERANCE));
        EXPECT_TRUE(
            pixelNear(image, pixelX(c.x + 0.38), pixelY(0), c.coversRim ? c.colour : BACKGROUND, PIXEL_TOLERANCE));
        // Outside every shape: the cross's bars reach 0.64 from its centre.
        EXPECT_TRUE(pixelNear(image, pixelX(c.x), pixelY(0.7), BACKGROUND, 0));
    }
}

TEST(GlyphRendering, BiarcTubeFollowsItsSmoothCurve)
{
    // An S-shaped line of five points in the view plane, a tube of radius 0.08 around it.
    std::vector<Vector3<double>> const points = {Vector3<double>(-1.2, -0.6, 0), Vector3<double>(-0.6, 0.2, 0),
                                                 Vector3<double>(0, 0, 0), Vector3<double>(0.6, -0.2, 0),
                                                 Vector3<double>(1.2, 0.6, 0)};
    auto tube = std::make_unique<BiarcTubeMesh>(points, 0.08, 16, 8, false, false);
    Curve<biarc::Vector3> const curve = tube->getCurve();
    SoSeparator* content = new SoSeparator;
    SoMaterial* material = new SoMaterial;
    material->diffuseColor = SbColor(1, 0.8f, 0);
    content->addChild(material);
    content->addChild(new TestMeshShape(std::move(tube)));
    QImage const image = renderBoth(content, "biarc-tube");
    ASSERT_FALSE(image.isNull()) << "off-screen rendering failed";
    QColor const yellow(255, 204, 0);
    // On the curve inside every biarc; 0.2 off it, nothing.
    for (int k = 0; k + 1 < curve.nodes(); ++k) {
        for (double share : {0.25, 0.5, 0.75}) {
            biarc::Vector3 const p = curve[k].pointOnBiarc(share * curve[k].getLength());
            EXPECT_TRUE(pixelNear(image, pixelX(p.x), pixelY(p.y), yellow, PIXEL_TOLERANCE)) << k << " " << share;
            EXPECT_TRUE(pixelNear(image, pixelX(p.x), pixelY(p.y + 0.2), BACKGROUND, 0)) << k << " " << share;
        }
    }
}
