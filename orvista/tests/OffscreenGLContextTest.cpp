// Coin's off-screen contexts as Qt makes them: reached through Coin's own context interface, as
// Coin's off-screen renderer reaches them.
#include <orvista/OffscreenGLContext.h>
#include "OffscreenImage.h"

#include <Inventor/C/glue/gl.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

// A context of the test's own, current while the test runs, as a viewer's is while it draws.
class OffscreenGLContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OffscreenGLContext::install();
        ASSERT_TRUE(own.create());
        surface.setFormat(own.format());
        surface.create();
        ASSERT_TRUE(own.makeCurrent(&surface));
    }
    void TearDown() override { own.doneCurrent(); }

    QOpenGLContext own;
    QOffscreenSurface surface;
};

TEST_F(OffscreenGLContextTest, DrawsIntoItsOwnBufferAndGivesBackTheCurrentContext)
{
    void* context = cc_glglue_context_create_offscreen(64, 32);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(QOpenGLContext::currentContext(), &own);

    ASSERT_TRUE(cc_glglue_context_make_current(context));
    EXPECT_NE(QOpenGLContext::currentContext(), &own);
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    gl->glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    unsigned char corner[4] = {};
    gl->glReadPixels(63, 31, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[1], 255);
    EXPECT_EQ(corner[2], 0);

    cc_glglue_context_reinstate_previous(context);
    EXPECT_EQ(QOpenGLContext::currentContext(), &own);
    EXPECT_EQ(own.surface(), &surface);
    cc_glglue_context_destruct(context);
    EXPECT_EQ(QOpenGLContext::currentContext(), &own);
}

// Qt's contexts belong to the GUI thread; elsewhere there is none, and no crash.
TEST_F(OffscreenGLContextTest, NoneOutsideTheGuiThread)
{
    void* context = &own;
    std::thread worker([&] { context = cc_glglue_context_create_offscreen(64, 64); });
    worker.join();
    EXPECT_EQ(context, nullptr);
}

// A buffer the driver cannot make is no context either.
TEST_F(OffscreenGLContextTest, NoneBeyondTheDriversLargestBuffer)
{
    EXPECT_EQ(cc_glglue_context_create_offscreen(1u << 20, 1u << 20), nullptr);
    EXPECT_EQ(QOpenGLContext::currentContext(), &own);
}

// A driver that refuses every context: Coin's renderer reports the failure, nothing crashes, and
// rendering works again once the contexts can be made. Coin keeps per-process records of the failed
// attempts that spoil later renderings of some nodes, so this runs in a fresh process of its own.
bool refusedThenRenderedAgain()
{
    // Coin asks for its size limit once per process; ask it while contexts can be made.
    SoOffscreenRenderer::getMaximumResolution();
    cc_glglue_offscreen_cb_functions refusing = {[](unsigned int, unsigned int) -> void* { return nullptr; },
                                                 [](void*) -> SbBool { return FALSE; }, [](void*) {}, [](void*) {}};
    cc_glglue_context_set_offscreen_cb_functions(&refusing);
    SoSeparator* root = new SoSeparator;
    root->ref();
    root->addChild(new SoOrthographicCamera);
    root->addChild(new SoCube);
    bool refused = false;
    {
        SoOffscreenRenderer renderer(SbViewportRegion(32, 32));
        refused = !renderer.render(root);
    }
    OffscreenGLContext::install();
    bool const renderedAgain = !renderOffscreen(root, 32, "offscreen-context-again").isNull();
    root->unref();
    return refused && renderedAgain;
}

TEST_F(OffscreenGLContextTest, RefusedContextIsAFailedRendering)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(refusedThenRenderedAgain() ? 0 : 1), testing::ExitedWithCode(0), "");
}

// Coin's renderer through these contexts: a red square, unlit, filling the middle of the view.
TEST_F(OffscreenGLContextTest, CoinRendersThroughIt)
{
    SoSeparator* root = new SoSeparator;
    root->ref();
    SoOrthographicCamera* camera = new SoOrthographicCamera;
    camera->height = 4.0f;
    root->addChild(camera);
    SoLightModel* unlit = new SoLightModel;
    unlit->model = SoLightModel::BASE_COLOR;
    root->addChild(unlit);
    SoBaseColor* red = new SoBaseColor;
    red->rgb.setValue(1.0f, 0.0f, 0.0f);
    root->addChild(red);
    root->addChild(new SoCube);
    QImage const image = renderOffscreen(root, 64, "offscreen-context-square");
    root->unref();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(pixelNear(image, 32, 32, QColor(255, 0, 0), 0));
    EXPECT_TRUE(pixelNear(image, 2, 2, QColor(0, 0, 0), 0));
    EXPECT_EQ(QOpenGLContext::currentContext(), &own);
}

} // namespace
