// The general viewer under a virtual X server: keys and clicks are sent as Qt events to its GL
// widget and the camera, scene and callbacks are checked afterwards.
#include "ViewerTestWindow.h"

#include <orvista/LightingDialog.h>
#include <orvista/ScreenshotDialog.h>

#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoShaderParameter.h>

#include <QGLFormat>
#include <QGLWidget>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Camera values are floats: after a dozen updates they agree to a few parts in 1e6 of the scene's
// size (about 2 here), so positions are compared to 1e-4 and unit vectors to 1e-5.
float const POSITION_TOLERANCE = 1e-4f;
float const DIRECTION_TOLERANCE = 1e-5f;
// After one 30-degree step a unit vector keeps cos 30, about 0.866, along its old axis and gains
// sin 30 = 0.5 along the turned one. The tables below are built from these two numbers.
float const COS_30 = std::sqrt(3.0f) / 2.0f;

// The vectors are compared component by component, and each failure names the vector and the
// component.
void expectNear(SbVec3f const& actual, SbVec3f const& expected, float tolerance, std::string const& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", component " << i;
}

// This maps the flag to the camera class that setCameraType expects.
SoType cameraType(bool perspective)
{
    return perspective ? SoPerspectiveCamera::getClassTypeId() : SoOrthographicCamera::getClassTypeId();
}

} // namespace

TEST(SoQtGeneralViewerTest, SceneIsShownOrthographicallyLookingDownMinusZ)
{
    ViewerTestWindow view;
    EXPECT_EQ(view.viewer->getTypeId(), SoQtGeneralViewer::getClassTypeId());
    EXPECT_EQ(view.viewer->getGeneralScene(), view.scene);
    EXPECT_TRUE(view.camera()->isOfType(SoOrthographicCamera::getClassTypeId()));
    EXPECT_FALSE(view.scene->isShaderPersp());
    expectNear(view.viewDirection(), SbVec3f(0, 0, -1), DIRECTION_TOLERANCE, "view direction");
    expectNear(view.upVector(), SbVec3f(0, 1, 0), DIRECTION_TOLERANCE, "up vector");

    // The scene's shader projection flag follows the camera type whichever way the type is
    // switched.
    view.viewer->setCameraType(SoPerspectiveCamera::getClassTypeId());
    EXPECT_TRUE(view.scene->isShaderPersp());
    view.viewer->setCameraType(SoOrthographicCamera::getClassTypeId());
    EXPECT_FALSE(view.scene->isShaderPersp());
}

TEST(SoQtGeneralViewerTest, FullTurnOfRotationKeysReturnsTheCamera)
{
    struct Case
    {
        char const* what;
        int stepsSet;
        int stepsUsed;
    };
    Case const cases[] = {
        {"default twelve steps of 30 degrees", 12, 12},
        {"four steps of 90 degrees", 4, 4},
        {"zero steps fall back to twelve", 0, 12},
    };
    for (Case const& c : cases) {
        ViewerTestWindow view;
        // Each Alt+D turns the camera by 360 / steps degrees, so 4 steps gives 90 degrees. A
        // request for 0 steps is stored as 12.
        view.viewer->setNumCameraRotSteps(c.stepsSet);
        ASSERT_EQ(view.viewer->getNumCameraRotSteps(), c.stepsUsed) << c.what;
        SbVec3f const position = view.camera()->position.getValue();
        SbVec3f const viewDirection = view.viewDirection();
        SbVec3f const upVector = view.upVector();

        view.pressKey(Qt::Key_D, Qt::AltModifier);
        // The first press must move the camera by more than 0.1. Otherwise returning to the start
        // would prove nothing.
        EXPECT_GT((view.camera()->position.getValue() - position).length(), 0.1f) << c.what;
        // The loop starts at 1 because one press was already made above, so stepsUsed presses make
        // a full turn.
        for (int step = 1; step < c.stepsUsed; ++step)
            view.pressKey(Qt::Key_D, Qt::AltModifier);

        // A full turn may flip the sign of the orientation quaternion: compare the camera axes.
        expectNear(view.camera()->position.getValue(), position, POSITION_TOLERANCE, c.what);
        expectNear(view.viewDirection(), viewDirection, DIRECTION_TOLERANCE, c.what);
        expectNear(view.upVector(), upVector, DIRECTION_TOLERANCE, c.what);
    }
}

TEST(SoQtGeneralViewerTest, RotationKeysOrbitTheFocalPointAboutCameraAxes)
{
    // Each row turns the camera by one 30-degree step; `probe` is a vector of the camera frame
    // (view direction or up) and `expected` where it ends, written in the camera's old frame
    // (x right, y up, z towards the viewer).
    struct Case
    {
        char const* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        SbVec3f probe;
        SbVec3f expected;
    };
    // These are the view direction and the up vector in the camera's own frame, before any key is
    // pressed.
    SbVec3f const view(0, 0, -1);
    SbVec3f const up(0, 1, 0);
    // For example, Alt+D turns the view (0, 0, -1) by 30 degrees about the right axis, which gives
    // (0, 0.5, -0.866).
    Case const cases[] = {
        {"Alt+D tilts the view up about the right axis", Qt::Key_D, Qt::AltModifier, view, {0, 0.5f, -COS_30}},
        {"Alt+A tilts the view down", Qt::Key_A, Qt::AltModifier, view, {0, -0.5f, -COS_30}},
        {"Ctrl+D turns the view left about the up axis", Qt::Key_D, Qt::ControlModifier, view, {-0.5f, 0, -COS_30}},
        {"Ctrl+A turns the view right", Qt::Key_A, Qt::ControlModifier, view, {0.5f, 0, -COS_30}},
        {"Shift+D rolls the up vector left about the view axis", Qt::Key_D, Qt::ShiftModifier, up, {-0.5f, COS_30, 0}},
        {"Shift+A rolls the up vector right", Qt::Key_A, Qt::ShiftModifier, up, {0.5f, COS_30, 0}},
        {"Alt decides before Ctrl", Qt::Key_D, Qt::AltModifier | Qt::ControlModifier, view, {0, 0.5f, -COS_30}},
        {"Ctrl decides before Shift", Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, view, {-0.5f, 0, -COS_30}},
    };
    for (Case const& c : cases) {
        ViewerTestWindow view;
        SbVec3f const focalPoint = view.focalPoint();
        float const focalDistance = view.camera()->focalDistance.getValue();
        SbRotation const oldOrientation = view.camera()->orientation.getValue();

        view.pressKey(c.key, c.modifiers);

        SbVec3f inOldFrame;
        // The probe, as the camera now points it, is turned back by the inverse of the old
        // orientation. That gives its coordinates in the frame the camera had before the key,
        // which the table uses.
        oldOrientation.inverse().multVec(view.cameraFrameVector(c.probe), inOldFrame);
        expectNear(inOldFrame, c.expected, DIRECTION_TOLERANCE, c.what);
        // The camera orbits: the focal point stays where it was and the focal distance is
        // unchanged.
        expectNear(view.focalPoint(), focalPoint, POSITION_TOLERANCE, c.what);
        EXPECT_FLOAT_EQ(view.camera()->focalDistance.getValue(), focalDistance) << c.what;
    }
}

TEST(SoQtGeneralViewerTest, MoveKeysShiftTheViewByATenth)
{
    // Where the old focal point appears on screen after the key (normalised, y up), and its
    // distance in front of the camera in focal distances.
    struct Case
    {
        char const* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        float screenX;
        float screenY;
        float depth;
    };
    // Screen coordinates run from 0 to 1 with the centre at 0.5, so 0.4 is a tenth of the screen
    // to the left. A depth of 0.9 means the camera came a tenth of the focal distance closer.
    Case const cases[] = {
        {"A moves the scene left", Qt::Key_A, Qt::NoModifier, 0.4f, 0.5f, 1.0f},
        {"D moves the scene right", Qt::Key_D, Qt::NoModifier, 0.6f, 0.5f, 1.0f},
        {"W moves the scene up", Qt::Key_W, Qt::NoModifier, 0.5f, 0.6f, 1.0f},
        {"S moves the scene down", Qt::Key_S, Qt::NoModifier, 0.5f, 0.4f, 1.0f},
        {"Ctrl+W moves like W", Qt::Key_W, Qt::ControlModifier, 0.5f, 0.6f, 1.0f},
        {"Shift+S moves like S", Qt::Key_S, Qt::ShiftModifier, 0.5f, 0.4f, 1.0f},
        {"Q moves the camera forward", Qt::Key_Q, Qt::NoModifier, 0.5f, 0.5f, 0.9f},
        {"Alt+E moves the camera back", Qt::Key_E, Qt::AltModifier, 0.5f, 0.5f, 1.1f},
    };
    // Every move key is checked with both camera types, each time on a fresh window.
    for (bool perspective : {false, true}) {
        for (Case const& c : cases) {
            ViewerTestWindow view;
            view.viewer->setCameraType(cameraType(perspective));
            SbVec3f const focalPoint = view.focalPoint();
            float const focalDistance = view.camera()->focalDistance.getValue();

            view.pressKey(c.key, c.modifiers);

            std::string const what = std::string(c.what) + (perspective ? ", perspective" : ", orthographic");
            SbVec3f const screen = view.screenPosition(focalPoint);
            EXPECT_NEAR(screen[0], c.screenX, 1e-4) << what;
            EXPECT_NEAR(screen[1], c.screenY, 1e-4) << what;
            // The depth is the projection of the vector from the camera to the old focal point
            // onto the view direction. Divided by the old focal distance, Q gives 0.9 and Alt+E
            // gives 1.1.
            float const depth = (focalPoint - view.camera()->position.getValue()).dot(view.viewDirection());
            EXPECT_NEAR(depth / focalDistance, c.depth, 1e-5) << what;
        }
    }
}

TEST(SoQtGeneralViewerTest, AxisViewsKeepFocalPointAndDistance)
{
    // Applied in sequence to one camera that starts turned away from every axis.
    struct Case
    {
        char const* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        SbVec3f direction;
        SbVec3f up;
    };
    Case const cases[] = {
        {"X looks along -x with z up", Qt::Key_X, Qt::NoModifier, {-1, 0, 0}, {0, 0, 1}},
        {"Y looks along -y with z up", Qt::Key_Y, Qt::NoModifier, {0, -1, 0}, {0, 0, 1}},
        {"Z looks along -z with y up", Qt::Key_Z, Qt::NoModifier, {0, 0, -1}, {0, 1, 0}},
        {"Shift+X looks along -x with y up", Qt::Key_X, Qt::ShiftModifier, {-1, 0, 0}, {0, 1, 0}},
        {"Shift+Y looks along -y with x up", Qt::Key_Y, Qt::ShiftModifier, {0, -1, 0}, {1, 0, 0}},
        {"Shift+Z looks along -z with x up", Qt::Key_Z, Qt::ShiftModifier, {0, 0, -1}, {1, 0, 0}},
        {"Alt+X is plain X", Qt::Key_X, Qt::AltModifier, {-1, 0, 0}, {0, 0, 1}},
        {"Ctrl+Z is plain Z", Qt::Key_Z, Qt::ControlModifier, {0, 0, -1}, {0, 1, 0}},
    };
    ViewerTestWindow view;
    // The tilt, the turn and the shift leave the camera off every axis, so each axis view below is
    // a real change of view.
    view.pressKey(Qt::Key_D, Qt::AltModifier);
    view.pressKey(Qt::Key_D, Qt::ControlModifier);
    view.pressKey(Qt::Key_W);
    // The focal point and distance are captured after the set-up keys. Every axis view in the
    // sequence must keep them.
    SbVec3f const focalPoint = view.focalPoint();
    float const focalDistance = view.camera()->focalDistance.getValue();

    for (Case const& c : cases) {
        view.pressKey(c.key, c.modifiers);
        expectNear(view.viewDirection(), c.direction, DIRECTION_TOLERANCE, c.what);
        expectNear(view.upVector(), c.up, DIRECTION_TOLERANCE, c.what);
        expectNear(view.focalPoint(), focalPoint, POSITION_TOLERANCE, c.what);
        EXPECT_NEAR(view.camera()->focalDistance.getValue(), focalDistance, POSITION_TOLERANCE) << c.what;
    }
}

TEST(SoQtGeneralViewerTest, ZoomIsPixelsPerSceneUnitAtTheFocalPlane)
{
    for (bool perspective : {false, true}) {
        std::string const what = perspective ? "perspective" : "orthographic";
        // The window is 500 x 300, so the vertical side is the smaller one that the zoom is
        // measured on.
        ViewerTestWindow view(500, 300);
        view.viewer->setCameraType(cameraType(perspective));
        SbVec3f const focalPoint = view.focalPoint();

        view.viewer->setCameraZoom(150.0);
        // Float camera values: 1e-5 relative.
        EXPECT_NEAR(view.viewer->getCameraZoom(), 150.0, 150.0 * 1e-5) << what;
        expectNear(view.focalPoint(), focalPoint, POSITION_TOLERANCE, what);

        // A unit segment at the focal plane spans 150 pixels of the smaller (vertical) side.
        SbVec3f const halfUp = view.upVector() * 0.5f;
        // The ends of a unit segment along the up vector, centred on the focal point, are
        // projected to normalised screen y. Their difference times the viewport height in pixels
        // must be 150.
        float const span = view.screenPosition(focalPoint + halfUp)[1] - view.screenPosition(focalPoint - halfUp)[1];
        float const pixelsHigh = view.viewer->getViewportRegion().getViewportSizePixels()[1];
        EXPECT_NEAR(span * pixelsHigh, 150.0, 0.01) << what;

        // Alt+W zooms in by 1.25 and Alt+S back by 0.8.
        view.pressKey(Qt::Key_W, Qt::AltModifier);
        // 150 × 1.25 = 187.5, and 187.5 × 0.8 brings the zoom back to 150.
        EXPECT_NEAR(view.viewer->getCameraZoom(), 187.5, 187.5 * 1e-5) << what;
        view.pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_NEAR(view.viewer->getCameraZoom(), 150.0, 150.0 * 1e-5) << what;
        expectNear(view.focalPoint(), focalPoint, POSITION_TOLERANCE, what);

        // Zero is raised to the smallest zoom instead of dividing by zero.
        view.viewer->setCameraZoom(0.0);
        // A zoom of 0 is stored as 1e-10 with both camera types.
        EXPECT_NEAR(view.viewer->getCameraZoom(), 1e-10, 1e-10 * 1e-5) << what;
    }
}

TEST(SoQtGeneralViewerTest, ClickPicksAndCtrlClickRecentres)
{
    // SoQt reports the right mouse button as button 2.
    struct Case
    {
        char const* what;
        bool viewing;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool sceneConsumes;
        bool onCube;
        int expectedPicks;
        bool expectedRecentred;
    };
    Case const cases[] = {
        {"Ctrl+click in viewing mode re-centres without asking the scene", true, Qt::LeftButton, Qt::ControlModifier,
         false, true, 0, true},
        {"Ctrl+click outside viewing mode asks the scene, then re-centres", false, Qt::LeftButton, Qt::ControlModifier,
         false, true, 1, true},
        {"a pick the scene consumes is not re-centred", false, Qt::LeftButton, Qt::ControlModifier, true, true, 1,
         false},
        {"button 2 goes to the scene even in viewing mode", true, Qt::RightButton, Qt::ControlModifier, true, true, 1,
         false},
        {"button 2 not consumed re-centres", true, Qt::RightButton, Qt::ControlModifier, false, true, 1, true},
        {"button 3 is no pick", false, Qt::MiddleButton, Qt::ControlModifier, false, true, 0, false},
        {"a plain click picks without re-centring", false, Qt::LeftButton, Qt::NoModifier, false, true, 1, false},
        {"a click beside the cube picks nothing", false, Qt::LeftButton, Qt::ControlModifier, false, false, 0, false},
    };
    // These are the pixel offsets from the centre passed to clickAtOffset. At zoom z they
    // correspond to dx / z and dy / z scene units, so at z = 100 the expected re-centred point is
    // (0.4, -0.3, 1).
    int const dx = 40;
    int const dy = -30;
    for (Case const& c : cases) {
        ViewerTestWindow view;
        // The viewing flag and the scene's consumePicks decide, per row, whether the scene is
        // asked and whether the viewer goes on to re-centre.
        view.viewer->setViewing(c.viewing);
        view.scene->consumePicks = c.sceneConsumes;
        SbVec3f const focalPoint = view.focalPoint();
        double const zoom = view.viewer->getCameraZoom();
        // Scaling both offsets by the same factor keeps the direction of the click and only moves
        // it off the cube.
        int const offset = c.onCube ? 1 : 8; // eight times outside the 2 x 2 face

        view.clickAtOffset(c.button, c.modifiers, offset * dx, offset * dy);

        // The scene's pickCount shows how many times the click was handed to the scene: 0 or 1.
        EXPECT_EQ(view.scene->pickCount, c.expectedPicks) << c.what;
        if (c.expectedRecentred) {
            // The picked point on the front face (z = 1) becomes the focal point. Qt counts rows
            // down and Coin up, which shifts the pick by up to a pixel: x and y agree to 1.5 pixels.
            SbVec3f const expected(dx / zoom, dy / zoom, 1.0f);
            // A tolerance of 1.5 / zoom scene units is 1.5 pixels at the focal plane.
            expectNear(view.focalPoint(), expected, float(1.5 / zoom), c.what);
        } else {
            expectNear(view.focalPoint(), focalPoint, POSITION_TOLERANCE, c.what);
        }
    }
}

TEST(SoQtGeneralViewerTest, ToggleKeys)
{
    ViewerTestWindow view;

    // The variable is cleared first, so the first F press starts from the unset state. The first
    // press sets it to "1" and the second removes it.
    unsetenv("COIN_SHOW_FPS_COUNTER");
    view.pressKey(Qt::Key_F);
    ASSERT_NE(std::getenv("COIN_SHOW_FPS_COUNTER"), nullptr);
    EXPECT_STREQ(std::getenv("COIN_SHOW_FPS_COUNTER"), "1");
    view.pressKey(Qt::Key_F);
    EXPECT_EQ(std::getenv("COIN_SHOW_FPS_COUNTER"), nullptr);

    EXPECT_EQ(view.viewer->getBackgroundColor(), SbColor(0, 0, 0));
    // B makes the background white and Shift+B makes it black again.
    view.pressKey(Qt::Key_B);
    EXPECT_EQ(view.viewer->getBackgroundColor(), SbColor(1, 1, 1));
    view.pressKey(Qt::Key_B, Qt::ShiftModifier);
    EXPECT_EQ(view.viewer->getBackgroundColor(), SbColor(0, 0, 0));

    ASSERT_TRUE(view.viewer->isDecoration());
    // Return without a modifier hides the decorations and Alt+Return shows them.
    view.pressKey(Qt::Key_Return);
    EXPECT_FALSE(view.viewer->isDecoration());
    view.pressKey(Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(view.viewer->isDecoration());

    // The lighting dialog is a child of the window. It stays hidden until L is pressed and then
    // opens without being modal.
    LightingDialog* lighting = view.window.findChild<LightingDialog*>();
    ASSERT_NE(lighting, nullptr);
    EXPECT_FALSE(lighting->isVisible());
    view.pressKey(Qt::Key_L);
    EXPECT_TRUE(lighting->isVisible());
    EXPECT_FALSE(lighting->isModal());
}

TEST(SoQtGeneralViewerTest, NewSceneGetsItsOwnLightingDialog)
{
    ViewerTestWindow view;
    ViewerTestScene* second = new ViewerTestScene(ViewerTestScene::Look::Lit);
    second->ref();
    // After switching scenes and processing events, the window must hold exactly one lighting
    // dialog.
    view.viewer->setSceneGraph(second);
    QApplication::processEvents(QEventLoop::AllEvents);

    EXPECT_EQ(view.viewer->getGeneralScene(), second);
    QList<LightingDialog*> const dialogs = view.window.findChildren<LightingDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    SoShaderParameterArray3f* directions = nullptr;
    SoShaderParameterArray1f* intensities = nullptr;
    SoShaderParameterArray1f* shininess = nullptr;
    // This fills the three pointers with the second scene's shader parameter arrays, so the
    // dialog's edit can be checked on them.
    second->getLightingParameters(directions, intensities, shininess);
    // The field "intensity3LineEdit" is checked against index 2 of the intensity array, that is,
    // the third light.
    QLineEdit* intensity = dialogs[0]->findChild<QLineEdit*>("intensity3LineEdit");
    intensity->setText("0.5");
    QTest::keyClick(intensity, Qt::Key_Return);
    EXPECT_FLOAT_EQ(intensities->value[2], 0.5f);

    // The viewer is moved back to the first scene before the test drops its reference on the
    // second.
    view.viewer->setSceneGraph(view.scene);
    second->unref();
}

namespace {

// The log records the names of the event callbacks in call order and the last size given to a
// resize callback.
struct CallbackLog
{
    std::vector<std::string> calls;
    SbVec2s lastSize;
};

// The user data is the CallbackLog given when the callback was added.
void firstEventCB(void* log, SoQtGeneralViewer*, SoEvent const*)
{
    static_cast<CallbackLog*>(log)->calls.push_back("first");
}

void secondEventCB(void* log, SoQtGeneralViewer*, SoEvent const*)
{
    static_cast<CallbackLog*>(log)->calls.push_back("second");
}

void resizeCB(void* log, SoQtGeneralViewer*, SbVec2s const& size)
{
    static_cast<CallbackLog*>(log)->lastSize = size;
}

} // namespace

TEST(SoQtGeneralViewerTest, EventCallbacksSeeWhatTheKeysLetThrough)
{
    // Keys of the table that end the handling return before the post-event callbacks.
    struct Case
    {
        char const* what;
        Qt::Key key;
        size_t expectedPostCalls;
    };
    Case const cases[] = {
        {"a camera key ends the handling", Qt::Key_W, 0},
        {"key B is handled and goes on", Qt::Key_B, 1},
        {"a key of no meaning reaches the examiner", Qt::Key_K, 1},
    };
    for (Case const& c : cases) {
        ViewerTestWindow view;
        CallbackLog pre;
        CallbackLog post;
        view.viewer->addPreEventProcessCB(firstEventCB, &pre);
        view.viewer->addPostEventProcessCB(firstEventCB, &post);

        // A key click is a press and a release: the release always passes.
        view.pressKey(c.key);
        EXPECT_EQ(pre.calls.size(), 2u) << c.what;
        // With W only the release reaches the post-event callback, so it is called once. B and K
        // reach it twice.
        EXPECT_EQ(post.calls.size(), c.expectedPostCalls + 1) << c.what;
    }
}

TEST(SoQtGeneralViewerTest, CallbackMapsKeepFirstUserDataAndRemoveByFunction)
{
    ViewerTestWindow view;
    CallbackLog kept;
    CallbackLog ignored;
    view.viewer->addPreEventProcessCB(secondEventCB, &kept);
    view.viewer->addPreEventProcessCB(firstEventCB, &kept);
    // Adding firstEventCB again with other user data leaves the first entry in place, so its calls
    // still go to kept.
    view.viewer->addPreEventProcessCB(firstEventCB, &ignored);

    view.pressKey(Qt::Key_K);
    // Each of the two callbacks logs the press and the release into kept: 2 × 2 = 4 calls.
    EXPECT_EQ(kept.calls.size(), 4u);
    EXPECT_TRUE(ignored.calls.empty());

    // Removal goes by function, so only firstEventCB is dropped and secondEventCB keeps logging.
    view.viewer->removePreEventProcessCB(firstEventCB);
    kept.calls.clear();
    view.pressKey(Qt::Key_K);
    EXPECT_EQ(kept.calls, (std::vector<std::string>{"second", "second"}));

    CallbackLog resized;
    view.viewer->addResizeCB(resizeCB, &resized);
    // The viewer fills the window, so the callback must see the window's 360 x 280.
    view.window.resize(360, 280);
    QApplication::processEvents();
    // The callbacks get the size of the whole viewer, decorations included.
    EXPECT_EQ(resized.lastSize, SbVec2s(360, 280));

    view.viewer->removeResizeCB(resizeCB);
    // The size is reset to zero, so the unchanged zero after the next resize shows the removed
    // callback was not called.
    resized.lastSize = SbVec2s(0, 0);
    view.window.resize(380, 290);
    QApplication::processEvents();
    EXPECT_EQ(resized.lastSize, SbVec2s(0, 0));
}

TEST(SoQtGeneralViewerTest, AntialiasingLevelIsClampedAndProcessWide)
{
    struct Case
    {
        int requested;
        int expected;
    };
    // Levels are kept between 1 and 12: 20 becomes 12, and 0 and -3 become 1.
    Case const cases[] = {{4, 4}, {12, 12}, {20, 12}, {1, 1}, {0, 1}, {-3, 1}};
    // The default format is process-wide, so it is saved here and restored at the end for the
    // tests that follow.
    QGLFormat const original = QGLFormat::defaultFormat();
    for (Case const& c : cases) {
        SoQtGeneralViewer::setDefaultAntialiasingLevel(c.requested);
        EXPECT_EQ(SoQtGeneralViewer::getDefaultAntialiasingLevel(), c.expected) << "requested " << c.requested;
        // Sample buffers stay on for every level, level 1 included.
        EXPECT_TRUE(QGLFormat::defaultFormat().sampleBuffers());
    }

    // A viewer created afterwards draws with that many samples (Mesa's software renderer offers
    // multisampled visuals).
    SoQtGeneralViewer::setDefaultAntialiasingLevel(4);
    {
        ViewerTestWindow view;
        // The GL widget is read as a QGLWidget to get the format it was actually created with.
        QGLFormat const format = static_cast<QGLWidget*>(view.viewer->getGLWidget())->format();
        EXPECT_TRUE(format.sampleBuffers());
        EXPECT_EQ(format.samples(), 4);
    }
    QGLFormat::setDefaultFormat(original);
}

TEST(SoQtGeneralViewerTest, ViewerWithoutParentLeavesNoDialogsBehind)
{
    // SoQt gives a viewer without a parent a shell widget of its own; the screenshot dialog, made on
    // the missing parent, would otherwise outlive the viewer.
    if (SoQtGeneralViewer::getClassTypeId() == SoType::badType())
        SoQtGeneralViewer::initClass();
    // The count covers every screenshot and lighting dialog among all application widgets. A match
    // adds 1 through the bool-to-int conversion.
    auto countDialogs = [] {
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets())
            count += qobject_cast<ScreenshotDialog*>(widget) || qobject_cast<LightingDialog*>(widget);
        return count;
    };
    int const before = countDialogs();
    // createInstance builds the viewer with no parent, so SoQt gives it a shell widget of its own.
    SoQtGeneralViewer* viewer = static_cast<SoQtGeneralViewer*>(SoQtGeneralViewer::createInstance());
    ViewerTestScene* scene = new ViewerTestScene;
    scene->ref();
    viewer->setSceneGraph(scene);
    // Setting the scene leaves two more dialogs than before: one screenshot dialog and one
    // lighting dialog.
    EXPECT_EQ(countDialogs(), before + 2);
    delete viewer;
    // Events are processed before counting again, so dialogs removed through the event loop are
    // counted as gone.
    QApplication::processEvents();
    EXPECT_EQ(countDialogs(), before);
    scene->unref();
}
