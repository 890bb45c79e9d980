// The zoom field of the viewer dialog: it follows the viewer and sets its zoom.
#include <orvista/SoQtGeneralViewerDialog.h>

#include "QtPrinters.h"
#include <orvista/SoQtGeneralViewer.h>
#include "ViewerTestScene.h"

#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The smallest viewer window: a viewer on a test scene above the status bar.
class ZoomTestDialog : public SoQtGeneralViewerDialog
{
public:
    ZoomTestDialog()
    {
        // The class is registered only while its type is still unknown, so every dialog the
        // fixture builds in this process after the first one reuses the same registration.
        if (SoQtGeneralViewer::getClassTypeId() == SoType::badType())
            SoQtGeneralViewer::initClass();
        resize(400, 300);
        viewer = new SoQtGeneralViewer(this);
        scene = new ViewerTestScene;
        // The test holds its own reference on the scene, and the destructor releases it, so the
        // scene outlives the viewer that draws it.
        scene->ref();
        viewer->setSceneGraph(scene);
        // The base members used below, statusBar and zoomLineEdit, are touched only after setupUi
        // has run, and the viewer already has its scene at that point.
        setupUi();
        QVBoxLayout* layout = new QVBoxLayout(this);
        layout->addWidget(viewer->getWidget());
        layout->addWidget(statusBar);
    }

    // The viewer is deleted before the test's reference is released, so the scene is still alive
    // while the viewer lets go of it.
    ~ZoomTestDialog() override
    {
        delete viewer;
        scene->unref();
    }

    // selectAll makes the typed text replace the field's contents instead of adding to them, and
    // Return commits the value to the viewer.
    void typeZoom(QString const& text)
    {
        zoomLineEdit->selectAll();
        QTest::keyClicks(zoomLineEdit, text);
        QTest::keyClick(zoomLineEdit, Qt::Key_Return);
    }

    QString zoomText() const { return zoomLineEdit->text(); }
    double zoom() const { return viewer->getCameraZoom(); }
    // This formats the zoom the way the field is expected to show it, with 'g' and six significant
    // digits: 187.5 gives "187.5" and 123456.7 gives "123457".
    QString currentZoomText() const { return QString::number(zoom(), 'g', 6); }
    SoQtGeneralViewer* generalViewer() const { return viewer; }

private:
    ViewerTestScene* scene;
};

class SoQtGeneralViewerDialogTest : public ::testing::Test
{
protected:
    // The test waits until the window is exposed, so key and wheel events reach a mapped GL
    // widget, and then processes pending events so the field holds its first value before any
    // check runs.
    void SetUp() override
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::processEvents();
    }

    // gtest builds a fresh fixture for every test, so each test gets a new dialog, viewer and
    // scene.
    ZoomTestDialog dialog;
};

} // namespace

TEST_F(SoQtGeneralViewerDialogTest, FieldShowsTheZoomWithSixDigits)
{
    EXPECT_EQ(dialog.zoomText(), dialog.currentZoomText());
    EXPECT_GT(dialog.zoom(), 0.0);
    auto* field = dialog.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    // The field's width is limited to 80 pixels.
    EXPECT_EQ(field->maximumWidth(), 80);
}

TEST_F(SoQtGeneralViewerDialogTest, TypedValueIsAppliedAndGarbageRestoresTheCurrentValue)
{
    struct Case
    {
        char const* what;
        QString typed;
        double expectedZoom; // 0: unchanged
    };
    // In the "0" case the expected zoom is 1e-10, so the tolerance on the next check is 1e-15.
    Case const cases[] = {
        {"a number sets the zoom", "250", 250.0},
        {"a fraction sets the zoom", "12.5", 12.5},
        {"text that is no number leaves the zoom", "abc", 0.0},
        {"an empty field leaves the zoom", "", 0.0},
        {"zero is raised to the smallest zoom", "0", 1e-10},
    };
    for (Case const& c : cases) {
        double const before = dialog.zoom();
        dialog.typeZoom(c.typed);
        // A positive table value is the target. Otherwise the zoom from before typing is expected:
        // with the zoom at 100, "abc" must leave it at 100.
        double const expected = c.expectedZoom > 0.0 ? c.expectedZoom : before;
        // Float camera values: 1e-5 relative.
        EXPECT_NEAR(dialog.zoom(), expected, expected * 1e-5) << c.what;
        // After any input, valid or not, the field must show the viewer's zoom again, so rejected
        // text does not stay in it.
        EXPECT_EQ(dialog.zoomText(), dialog.currentZoomText()) << c.what;
        // update3DZoom copies the reset zoom into the field at once, because no events are
        // processed here. Every case then starts at 100 with a field that matches.
        dialog.generalViewer()->setCameraZoom(100.0);
        dialog.update3DZoom();
    }
}

TEST_F(SoQtGeneralViewerDialogTest, FieldFollowsResizeAndWheelButNotTheZoomKeys)
{
    QWidget* gl = dialog.generalViewer()->getGLWidget();
    QString const start = dialog.zoomText();

    // Alt+W returns before the post-event callbacks: the field keeps the old value until the
    // key release, which passes, refreshes it.
    QTest::keyPress(gl, Qt::Key_W, Qt::AltModifier);
    // Without this check a zoom key that did nothing would make the next check pass trivially.
    ASSERT_NE(dialog.currentZoomText(), start);
    EXPECT_EQ(dialog.zoomText(), start);
    // The release passes through the viewer to the post-event callbacks, and the field is
    // refreshed there.
    QTest::keyRelease(gl, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(dialog.zoomText(), dialog.currentZoomText());

    // After a resize, the processed events must leave the field matching the viewer's zoom.
    dialog.resize(500, 360);
    QApplication::processEvents();
    EXPECT_EQ(dialog.zoomText(), dialog.currentZoomText());

    QString const beforeWheel = dialog.zoomText();
    QPoint const centre(gl->width() / 2, gl->height() / 2);
    // The angle delta (0, 120) is one wheel notch in Qt's eighths of a degree. The event has no
    // pixel delta, no buttons, no modifiers and is not inverted.
    QWheelEvent wheel(centre, gl->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers the wheel event synchronously to the GL widget. processEvents then runs
    // whatever that event queued.
    QApplication::sendEvent(gl, &wheel);
    QApplication::processEvents();
    EXPECT_NE(dialog.zoomText(), beforeWheel);
    EXPECT_EQ(dialog.zoomText(), dialog.currentZoomText());
}

// Camera changes that pass no event through the viewer (the "view all" button, a program setting
// the camera, the keys that return early) reach the field once the sensors have run.
TEST_F(SoQtGeneralViewerDialogTest, FieldFollowsEveryCameraChange)
{
    SoQtGeneralViewer* viewer = dialog.generalViewer();
    QWidget* gl = viewer->getGLWidget();
    struct Case
    {
        char const* what;
        std::function<void()> change;
    };
    Case const cases[] = {
        {"zoom set by the program", [viewer] { viewer->setCameraZoom(37.0); }},
        {"view all", [viewer] { viewer->viewAll(); }},
        {"zoom set again", [viewer] { viewer->setCameraZoom(512.0); }},
        {"X key held down", [gl] { QTest::keyPress(gl, Qt::Key_X); }},
        {"view all again", [viewer] { viewer->viewAll(); }},
        {"Z key held down", [gl] { QTest::keyPress(gl, Qt::Key_Z); }},
    };
    for (Case const& c : cases) {
        QString const before = dialog.zoomText();
        c.change();
        // Processing events lets the sensors run, and it is only after they run that the field is
        // expected to show the new zoom.
        QApplication::processEvents();
        EXPECT_EQ(dialog.zoomText(), dialog.currentZoomText()) << c.what;
        // Only the cases without "key" in their description must change the field. The key presses
        // are checked just for agreement with the viewer, because they may leave the zoom as it
        // was.
        if (std::string(c.what).find("key") == std::string::npos) {
            EXPECT_NE(dialog.zoomText(), before) << c.what << " changes the zoom";
        }
    }
}
