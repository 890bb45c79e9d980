// A solution-set viewer draws a large surface as a draft while the view moves or a computation's
// refreshes come in, and in full again after a move, or after a computation once the window is idle.
#include "ShapeProbe.h"
#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"
#include "SolutionSet.h"
#include "SolutionSetDialog.h"
#include "SolutionSetMesh.h"

#include "WindowImage.h"
#include "WindowProbe.h"

#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/actions/SoGLRenderAction.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int IMAGE_SIZE = 200;
// Far below the default set's nodes, so that its surface counts as very large.
constexpr int DRAFT_VERTEX_LIMIT = 100;
// Bounds a wait for a frame due within a second; only a frame that never comes gets near it.
constexpr int FRAME_LIMIT_MS = 30000;

// Success when the images have the same size and the same pixels.
testing::AssertionResult samePixels(QImage const& a, QImage const& b)
{
    if (a.isNull() || a.size() != b.size())
        return testing::AssertionFailure() << "images missing or of different sizes";
    if (a != b)
        return testing::AssertionFailure() << "the images differ";
    return testing::AssertionSuccess();
}

class SurfaceDraftTest : public testing::Test
{
protected:
    void SetUp() override
    {
        dialog = new SolutionSetDialog(&set, nullptr);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        mesh()->setDraftVertexLimit(DRAFT_VERTEX_LIMIT);
        // A drag released at once would otherwise leave the view spinning, still interacting.
        dialog->getViewer()->setAnimationEnabled(false);
    }
    void TearDown() override
    {
        dialog->getViewer()->getGLRenderAction()->removePreRenderCallback(&logDraw, this);
        delete dialog;
    }

    SolutionSetMesh* mesh() { return dialog->getSolutionSetScene()->getSolutionSet()->getSolutionSetMesh(); }
    QImage surface(QString const& name) { return renderOffscreen(dialog->getSolutionSetScene(), IMAGE_SIZE, name); }
    int triangles() { return triangleCountOf(dialog->getSolutionSetScene()->getSolutionSet()); }
    // Only a surface coloured by critical length follows a computation.
    void colourByCriticalLength()
    {
        for (QRadioButton* button : dialog->findChildren<QRadioButton*>())
            if (button->text() == "critical length")
                button->click();
    }

    // From now on, draws records whether each redraw of the viewer drew a draft.
    void logDraws() { dialog->getViewer()->getGLRenderAction()->addPreRenderCallback(&logDraw, this); }
    static void logDraw(void* test, SoGLRenderAction*)
    {
        auto* self = static_cast<SurfaceDraftTest*>(test);
        self->draws.push_back(self->mesh()->isDraft());
    }
    // The end of a computation as the main window makes it: the full recolouring follows.
    void endComputation()
    {
        dialog->endComputation();
        dialog->getSolutionSetScene()->updateMaterial(SolutionSet::CRITICAL_LENGTH);
    }
    // With QUELMAR_TEST_IMAGE_DIR set, keeps the viewer window as it is drawn now for a look.
    void keepWindowImage(QString const& name)
    {
        if (char const* directory = std::getenv("QUELMAR_TEST_IMAGE_DIR")) {
            QCoreApplication::processEvents();
            dialog->getViewer()->render();
            windowImage(dialog, dialog->getViewer()).save(QDir(directory).filePath(name + ".png"));
        }
    }
    bool drawnInFull()
    {
        return waitUntil([this] { return !draws.empty() && !draws.back(); }, FRAME_LIMIT_MS);
    }

    SolutionSet set;
    SolutionSetDialog* dialog = nullptr;
    std::vector<bool> draws;
};

} // namespace

TEST_F(SurfaceDraftTest, ADragDrawsADraftAndTheStillFrameAfterItIsDrawnInFull)
{
    QImage const before = surface("surface-before-drag");
    int const fullTriangles = triangles();
    QWidget* view = dialog->getViewer()->getGLWidget();
    QPoint const centre = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseMove(view, centre + QPoint(5, 0));
    EXPECT_TRUE(mesh()->isDraft());
    EXPECT_LT(triangles(), fullTriangles / 10);
    EXPECT_FALSE(samePixels(before, surface("surface-during-drag")));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, centre + QPoint(5, 0));
    EXPECT_FALSE(mesh()->isDraft());
    EXPECT_EQ(triangles(), fullTriangles);
    EXPECT_TRUE(samePixels(before, surface("surface-after-drag")));
}

// The end of a run is drawn as a draft first, so that input is not held up by a full redraw; the
// full surface follows without any action once the window is idle.
TEST_F(SurfaceDraftTest, RefreshesDuringAComputationDrawADraftAndItsEndIsDrawnInFullOnceIdle)
{
    colourByCriticalLength();
    QImage const before = surface("surface-before-computation");
    int const fullTriangles = triangles();
    dialog->followComputation();
    EXPECT_TRUE(mesh()->isDraft());
    EXPECT_FALSE(samePixels(before, surface("surface-during-computation")));
    logDraws();
    endComputation();
    EXPECT_TRUE(mesh()->isDraft());
    EXPECT_LT(triangles(), fullTriangles / 10);
    keepWindowImage("window-end-of-run-draft");
    ASSERT_TRUE(drawnInFull());
    keepWindowImage("window-end-of-run-full");
    EXPECT_TRUE(draws.front()) << "the first frame after the end is a draft";
    EXPECT_EQ(triangles(), fullTriangles);
    EXPECT_TRUE(samePixels(before, surface("surface-after-computation")));
}

// A key pressed while the full frame waits for the window to be idle puts it off: it comes a quiet
// period after the key, later than a timer started with the wait and due half a key delay after
// the quiet period. Timers fire in the order they are due, so this holds however late they run.
TEST_F(SurfaceDraftTest, InputWhileTheFullFrameWaitsPutsItOff)
{
    int const keyDelayMs = 200;
    colourByCriticalLength();
    dialog->followComputation();
    logDraws();
    endComputation();
    bool draftAtReference = false;
    bool referenceFired = false;
    QTimer::singleShot(SolutionSetDialog::FULL_FRAME_QUIET_MS + keyDelayMs / 2, Qt::PreciseTimer, dialog, [&] {
        referenceFired = true;
        draftAtReference = mesh()->isDraft();
    });
    QThread::msleep(keyDelayMs);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(dialog, &key);
    ASSERT_TRUE(drawnInFull());
    ASSERT_TRUE(waitUntil([&] { return referenceFired; }, FRAME_LIMIT_MS));
    EXPECT_TRUE(draftAtReference) << "the key did not put the full frame off";
}

// A surface that a draft draws whole has nothing to wait for: its end is drawn in full at once.
TEST_F(SurfaceDraftTest, ASurfaceWithinTheDraftLimitEndsInFullAtOnce)
{
    mesh()->setDraftVertexLimit(Mesh::DEFAULT_DRAFT_VERTEX_LIMIT);
    colourByCriticalLength();
    dialog->followComputation();
    endComputation();
    EXPECT_FALSE(mesh()->isDraft());
}

TEST_F(SurfaceDraftTest, AComputationEndingDuringADragLeavesTheDraftToTheDrag)
{
    colourByCriticalLength();
    QWidget* view = dialog->getViewer()->getGLWidget();
    QPoint const centre = view->rect().center();
    dialog->followComputation();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, centre);
    dialog->endComputation();
    EXPECT_TRUE(mesh()->isDraft());
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_FALSE(mesh()->isDraft());
}
