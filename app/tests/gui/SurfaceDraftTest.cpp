// A solution-set viewer draws a large surface as a draft while the view moves or a computation's
// refreshes come in, and in full again afterwards.
#include "ShapeProbe.h"
#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"
#include "SolutionSet.h"
#include "SolutionSetDialog.h"
#include "SolutionSetMesh.h"

#include <orvista/SoQtGeneralViewer.h>

#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int IMAGE_SIZE = 200;
// Far below the default set's nodes, so that its surface counts as very large.
constexpr int DRAFT_VERTEX_LIMIT = 100;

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
    void TearDown() override { delete dialog; }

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

    SolutionSet set;
    SolutionSetDialog* dialog = nullptr;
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

TEST_F(SurfaceDraftTest, RefreshesDuringAComputationDrawADraftUntilItEnds)
{
    colourByCriticalLength();
    QImage const before = surface("surface-before-computation");
    dialog->followComputation();
    EXPECT_TRUE(mesh()->isDraft());
    EXPECT_FALSE(samePixels(before, surface("surface-during-computation")));
    dialog->endComputation();
    EXPECT_FALSE(mesh()->isDraft());
    EXPECT_TRUE(samePixels(before, surface("surface-after-computation")));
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
