// Regenerations of the solution set run off the GUI thread under a busy cursor and end exactly as a
// regeneration done in place, a very large surface drawn as a draft until the window is idle;
// viewers coloured by critical length follow a computation by recolouring what changed, one
// refresh per redraw, and end with the colours of a full colouring.
#include "WindowProbe.h"

#include "ModalBoxCatcher.h"
#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"
#include "SolutionSetDialog.h"
#include "SolutionSetMesh.h"

#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoMaterial.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Large enough that its computation outlasts the few steps a test takes right after the click.
int const LARGE_DIVISIONS = 700;

bool sameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The per-node material of a viewer's surface: the material with one colour per node.
SoMaterial* surfaceMaterial(SolutionSetDialog* dialog, int numPoints)
{
    SoSearchAction search;
    search.setType(SoMaterial::getClassTypeId());
    search.setInterest(SoSearchAction::ALL);
    search.apply(dialog->getSolutionSetScene());
    for (int k = 0; k < search.getPaths().getLength(); ++k) {
        auto* material = static_cast<SoMaterial*>(search.getPaths()[k]->getTail());
        if (material->diffuseColor.getNum() == numPoints)
            return material;
    }
    return nullptr;
}

class RegenerationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void setMesh(int hDiv, int vDiv)
    {
        window.widget<QSpinBox>("meshHDivSpinBox")->setValue(hDiv);
        window.widget<QSpinBox>("meshVDivSpinBox")->setValue(vDiv);
    }
    void clickUpdate() { QTest::mouseClick(window.widget<QPushButton>("updateButton"), Qt::LeftButton); }
    SolutionSetMesh* meshOf(SolutionSetDialog* dialog)
    {
        return dialog->getSolutionSetScene()->getSolutionSet()->getSolutionSetMesh();
    }

    // Every field at every node, the ranges and the closure equal those of the reference.
    void expectSameAs(SolutionSet const& reference)
    {
        SolutionSet const& shown = window.model();
        ASSERT_EQ(shown.getNumPoints(), reference.getNumPoints());
        EXPECT_EQ(shown.isClosedAlongH(), reference.isClosedAlongH());
        EXPECT_EQ(shown.isClosedAlongV(), reference.isClosedAlongV());
        for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f) {
            auto const field = static_cast<SolutionSet::DataField>(f);
            double const* a = shown.getData(field);
            double const* b = reference.getData(field);
            for (int k = 0; k < shown.getNumPoints(); ++k)
                ASSERT_TRUE(sameValue(a[k], b[k])) << "field " << f << " node " << k;
            double lo[2] = {0, 0};
            double hi[2] = {0, 0};
            shown.getDataFieldRange(field, lo[0], hi[0]);
            reference.getDataFieldRange(field, lo[1], hi[1]);
            EXPECT_EQ(lo[0], lo[1]) << "field " << f;
            EXPECT_EQ(hi[0], hi[1]) << "field " << f;
        }
    }

    // The status bar's progress widget: shown, its title and whether its bar is busy (no range).
    struct Progress
    {
        bool shown;
        QString title;
        bool busy;
    };
    Progress progress()
    {
        QProgressBar* bar = window.widget<QProgressBar>("progressBar");
        return {window.widget<QWidget>("computationProgress")->isVisible(),
                window.widget<QLabel>("progressTitleLabel")->text(), bar->minimum() == 0 && bar->maximum() == 0};
    }

    // With QUELMAR_TEST_IMAGE_DIR set, keeps the status bar as Qt draws it for a look.
    void keepStatusBar(QString const& name)
    {
        if (char const* directory = std::getenv("QUELMAR_TEST_IMAGE_DIR"))
            window.statusBar()->grab().save(QDir(directory).filePath(name + ".png"));
    }

    ModalBoxCatcher catcher;
    WindowProbe window;
};

} // namespace

// While the computation runs the window answers events, shows a busy cursor, a status message and a
// busy bar in the status bar, keeps the controls that read the solution set locked and the viewers on the old mesh; at
// the end the cursor is restored and the solution set and the viewer's surface are those of a regeneration done in
// place, node for node.
TEST_F(RegenerationTest, RunsOffTheGuiThreadAndEndsAsTheRegenerationInPlace)
{
    SolutionSetDialog* viewer = window.openSolutionSetViewer();
    int const oldPoints = window.model().getNumPoints();
    setMesh(LARGE_DIVISIONS, LARGE_DIVISIONS - 1);
    window.widget<QLineEdit>("k2LineEdit")->setText("2.5");

    clickUpdate();
    bool answered = false;
    bool regeneratingWhenAnswered = false;
    int pointsShownWhenAnswered = 0;
    QTimer::singleShot(0, &window, [&] {
        answered = true;
        regeneratingWhenAnswered = window.isRegenerating();
        pointsShownWhenAnswered = meshOf(viewer)->getHeight() * meshOf(viewer)->getWidth();
    });
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_EQ(window.statusBar()->currentMessage(), "Regenerating the solution set...");
    Progress const during = progress();
    EXPECT_TRUE(during.shown);
    EXPECT_EQ(during.title, "Regenerating the solution set");
    EXPECT_TRUE(during.busy);
    keepStatusBar("status-bar-regenerating");
    for (char const* control : {"computeButton", "computeRemoteButton", "readButton", "readViewButton",
                                "saveViewButton", "saveButton", "paramComboBox"})
        EXPECT_FALSE(window.widget<QWidget>(control)->isEnabled()) << control;
    EXPECT_TRUE(window.widget<QWidget>("updateButton")->isEnabled()) << "a second Update is taken and queued";
    EXPECT_EQ(window.model().getNumPoints(), oldPoints);

    ASSERT_TRUE(window.regenerated());
    EXPECT_TRUE(answered);
    EXPECT_TRUE(regeneratingWhenAnswered) << "an event posted during the regeneration was answered before its end";
    EXPECT_EQ(pointsShownWhenAnswered, oldPoints) << "the viewer kept the old surface meanwhile";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_NE(window.statusBar()->currentMessage(), "Regenerating the solution set...");
    EXPECT_FALSE(progress().shown);
    for (char const* control : {"computeButton", "computeRemoteButton", "readButton", "readViewButton",
                                "saveViewButton", "saveButton", "paramComboBox"})
        EXPECT_TRUE(window.widget<QWidget>(control)->isEnabled()) << control;

    SolutionSet reference;
    mathora::Matrix3<double> K = reference.getK();
    K[1][1] = 2.5;
    mathora::Vector3<double> uHat = reference.getUHat();
    mathora::Vector3<double> vHat = reference.getVHat();
    reference.updateParameters(K, uHat, vHat);
    reference.setMeshParameters(LARGE_DIVISIONS, LARGE_DIVISIONS - 1);
    reference.computeData();
    expectSameAs(reference);

    SolutionSetMesh referenceMesh(&reference);
    SolutionSetMesh* shownMesh = meshOf(viewer);
    ASSERT_EQ(shownMesh->getHeight(), referenceMesh.getHeight());
    ASSERT_EQ(shownMesh->getWidth(), referenceMesh.getWidth());
    for (int k = 0; k < reference.getNumPoints(); ++k)
        ASSERT_EQ(shownMesh->getPoint(k), referenceMesh.getPoint(k)) << "node " << k;
    EXPECT_TRUE(catcher.boxes().empty());
}

// An Update during a regeneration is done after it, with the form as it was left; nothing of the
// first is lost on the way (the parametrization switch stays) and the viewers end on the last one.
TEST_F(RegenerationTest, UpdateDuringARegenerationIsDoneAfterIt)
{
    SolutionSetDialog* viewer = window.openSolutionSetViewer();
    setMesh(LARGE_DIVISIONS, LARGE_DIVISIONS);
    window.widget<QComboBox>("paramComboBox")->setCurrentIndex(SolutionSet::MU1MU2_PARAMETRIZ);
    ASSERT_TRUE(window.isRegenerating());
    clickUpdate();
    ASSERT_TRUE(window.regenerated());
    setMesh(20, 30);
    clickUpdate();
    ASSERT_TRUE(window.isRegenerating());
    clickUpdate();
    ASSERT_TRUE(window.regenerated());

    EXPECT_EQ(window.model().getParametrizType(), SolutionSet::MU1MU2_PARAMETRIZ);
    EXPECT_EQ(window.model().getHDiv(), 20);
    EXPECT_EQ(window.model().getVDiv(), 30);
    EXPECT_EQ(meshOf(viewer)->getHeight(), 21);
    EXPECT_EQ(meshOf(viewer)->getWidth(), 31);
    EXPECT_EQ(window.widget<QSpinBox>("meshVDivSpinBox")->value(), 30);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "one busy cursor per regeneration, all restored";

    SolutionSet reference;
    reference.setParametrizType(SolutionSet::MU1MU2_PARAMETRIZ);
    reference.setMeshParameters(20, 30);
    reference.computeData();
    expectSameAs(reference);
    EXPECT_TRUE(catcher.boxes().empty());
}

// A viewer coloured by critical length follows the values as they arrive: each refresh recolours
// the nodes that changed, and the colours equal a full colouring of the same values.
TEST_F(RegenerationTest, ViewerFollowingAComputationShowsTheColoursOfAFullColouring)
{
    SolutionSetDialog* viewer = window.openSolutionSetViewer();
    SolutionSetDialog* other = window.openSolutionSetViewer();
    QRadioButton* byCriticalLength = nullptr;
    for (QRadioButton* button : viewer->findChildren<QRadioButton*>())
        if (button->text() == "critical length")
            byCriticalLength = button;
    ASSERT_NE(byCriticalLength, nullptr);
    byCriticalLength->click();
    SolutionSet& set = window.model();
    int const count = set.getNumPoints();
    SoMaterial* material = surfaceMaterial(viewer, count);
    SoMaterial* otherMaterial = surfaceMaterial(other, count);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(otherMaterial, nullptr);
    std::vector<SbColor> const otherBefore(otherMaterial->diffuseColor.getValues(0),
                                           otherMaterial->diffuseColor.getValues(0) + count);

    // As the computation writes them: a scattered part of the nodes, including unavailable ones.
    for (int k = 0; k < count; k += 7)
        set.setCriticalLength(k, k % 3 == 0 ? -1.0 : 0.001 * k);
    viewer->followComputation();
    other->followComputation();
    std::vector<SbColor> const followed(material->diffuseColor.getValues(0),
                                        material->diffuseColor.getValues(0) + count);
    std::vector<SbColor> const followedAmbient(material->ambientColor.getValues(0),
                                               material->ambientColor.getValues(0) + count);
    viewer->getSolutionSetScene()->updateMaterial(SolutionSet::CRITICAL_LENGTH);
    for (int k = 0; k < count; ++k) {
        ASSERT_EQ(followed[k], material->diffuseColor[k]) << "node " << k;
        ASSERT_EQ(followedAmbient[k], material->ambientColor[k]) << "node " << k;
    }
    for (int k = 0; k < count; ++k)
        ASSERT_EQ(otherMaterial->diffuseColor[k], otherBefore[k]) << "a viewer coloured otherwise is left alone";
}

// The first frame after a regeneration of a very large surface is a draft; the full surface follows
// without any action once the window is idle.
TEST_F(RegenerationTest, AVeryLargeSurfaceIsFirstDrawnAsADraftAndInFullOnceIdle)
{
    SolutionSetDialog* viewer = window.openSolutionSetViewer();
    meshOf(viewer)->setDraftVertexLimit(100);
    setMesh(40, 50);
    clickUpdate();
    ASSERT_TRUE(window.regenerated());
    EXPECT_EQ(meshOf(viewer)->getHeight() * meshOf(viewer)->getWidth(), 41 * 51);
    EXPECT_TRUE(meshOf(viewer)->isDraft());
    EXPECT_TRUE(waitUntil([&] { return !meshOf(viewer)->isDraft(); }, 30000));

    meshOf(viewer)->setDraftVertexLimit(Mesh::DEFAULT_DRAFT_VERTEX_LIMIT);
    setMesh(30, 30);
    clickUpdate();
    ASSERT_TRUE(window.regenerated());
    EXPECT_FALSE(meshOf(viewer)->isDraft()) << "a surface that a draft draws whole is drawn in full at once";
}

// A refresh waits for the redraw of the one before it, whose cost sets its pace: values that arrive
// before that redraw are shown by the next refresh after it.
TEST_F(RegenerationTest, ARefreshWaitsForTheRedrawOfTheOneBefore)
{
    SolutionSetDialog* viewer = window.openSolutionSetViewer();
    for (QRadioButton* button : viewer->findChildren<QRadioButton*>())
        if (button->text() == "critical length")
            button->click();
    SolutionSet& set = window.model();
    SoMaterial* material = surfaceMaterial(viewer, set.getNumPoints());
    ASSERT_NE(material, nullptr);
    int const first = 10;
    int const second = 20;
    SbColor const unset = material->diffuseColor[first];
    ASSERT_EQ(material->diffuseColor[second], unset);

    set.setCriticalLength(first, 1.0);
    viewer->followComputation();
    EXPECT_NE(material->diffuseColor[first], unset);
    set.setCriticalLength(second, 1.0);
    viewer->followComputation();
    EXPECT_EQ(material->diffuseColor[second], unset) << "refreshed again before the first refresh was drawn";
    EXPECT_TRUE(waitUntil(
        [&] {
            viewer->followComputation();
            return material->diffuseColor[second] != unset;
        },
        30000));
}
