// The main window's viewers: opened by the buttons, the selected helix viewer following picks and
// marker moves made in a solution-set viewer, markers rebuilt after every change, viewers moved
// onto a smaller mesh, forgotten when closed and closed with the window.
#include "ModalBoxCatcher.h"
#include "WindowProbe.h"

#include "ComputeThread.h"
#include "HelixDialog.h"
#include "MarkerPalette.h"
#include "SoHelix.h"
#include "SoHelixScene.h"
#include <orvista/SoQtGeneralViewer.h>
#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"
#include "SolutionSetDialog.h"
#include "SolutionSetMesh.h"

#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <functional>
#include <iterator>
#include <vector>

namespace {
// Marker positions are single-precision translations of double mesh points.
float const MARKER_TOLERANCE = 1e-5f;

// How a solution-set viewer shows the marker of one helix viewer.
struct MarkerView
{
    int count = 0;         // markers of this helix viewer in the scene
    SbVec3f position;      // where the (last) one stands
    bool enlarged = false; // drawn larger, as for the selected viewer
};

class ViewerManagementTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void click(char const* name) { QTest::mouseClick(window.widget<QPushButton>(name), Qt::LeftButton); }

    MarkerView markerOf(SolutionSetDialog* viewer, HelixDialog* helix)
    {
        MarkerView view;
        SoSearchAction search;
        search.setNode(helix->getHelixScene()->getMarker());
        search.setInterest(SoSearchAction::ALL);
        search.setSearchingAll(true);
        search.apply(viewer->getSolutionSetScene());
        SoPathList const& paths = search.getPaths();
        view.count = paths.getLength();
        if (view.count > 0) {
            auto* marker = static_cast<SoSeparator*>(paths[view.count - 1]->getNodeFromTail(1));
            int scales = 0;
            for (int c = 0; c < marker->getNumChildren(); ++c) {
                SoNode* child = marker->getChild(c);
                if (child->isOfType(SoTranslation::getClassTypeId()))
                    view.position = static_cast<SoTranslation*>(child)->translation.getValue();
                scales += child->isOfType(SoScale::getClassTypeId()) ? 1 : 0;
            }
            // The selected viewer's marker has a scale of its own before the shared marker scale.
            view.enlarged = scales == 2;
        }
        return view;
    }

    SbVec3f meshPoint(SolutionSetDialog* viewer, int index)
    {
        mathora::Vector3<double> const point =
            viewer->getSolutionSetScene()->getSolutionSet()->getSolutionSetMesh()->getPoint(index);
        return SbVec3f(float(point[0]), float(point[1]), float(point[2]));
    }

    void expectMarkerAt(SolutionSetDialog* viewer, HelixDialog* helix, int index, bool enlarged)
    {
        MarkerView const view = markerOf(viewer, helix);
        ASSERT_EQ(view.count, 1);
        EXPECT_TRUE(view.position.equals(meshPoint(viewer, index), MARKER_TOLERANCE)) << "index " << index;
        EXPECT_EQ(view.enlarged, enlarged);
    }

    // The helix shown is the one of the point's strain u.
    void expectShowsPoint(HelixDialog* helix, int index)
    {
        EXPECT_EQ(helix->getIndex(), index);
        mathora::Vector3<double> const u = helix->getHelixScene()->getHelix()->getU();
        SolutionSet& model = window.model();
        EXPECT_EQ(u[0], model.getData(SolutionSet::U1)[index]);
        EXPECT_EQ(u[1], model.getData(SolutionSet::U2)[index]);
        EXPECT_EQ(u[2], model.getData(SolutionSet::U3)[index]);
    }

    // Where a new helix viewer opens.
    int centreNode()
    {
        SolutionSet& model = window.model();
        return model.getDataIndex(model.getHDiv() / 2, model.getVDiv() / 2);
    }

    WindowProbe window;
};

// A new helix viewer opens at the mesh's centre node, where the data are known, in the next colour
// of the marker palette, and becomes the only selected one.
TEST_F(ViewerManagementTest, NewHelixViewerShowsTheCentreNodeInItsOwnColourAndBecomesTheOnlySelectedOne)
{
    SolutionSetDialog* surface = window.openSolutionSetViewer();
    int const centre = centreNode();
    HelixDialog* first = window.openHelixViewer();
    ASSERT_NE(first, nullptr);
    expectShowsPoint(first, centre);
    EXPECT_FALSE(std::isnan(first->getHelixScene()->getHelix()->getU()[0]));
    EXPECT_TRUE(first->isSelected());
    EXPECT_TRUE(first->isVisible());

    HelixDialog* second = window.openHelixViewer();
    ASSERT_NE(second, nullptr);
    expectShowsPoint(second, centre);
    EXPECT_TRUE(second->isSelected());
    EXPECT_FALSE(first->isSelected());
    EXPECT_EQ(window.helixDialogs.size(), 2u);
    expectMarkerAt(surface, first, centre, false);
    expectMarkerAt(surface, second, centre, true);

    HelixDialog* third = window.openHelixViewer();
    HelixDialog* const opened[] = {first, second, third};
    for (int k = 0; k < 3; ++k) {
        // The marker node's material carries the viewer's colour into every solution-set viewer.
        auto* marker = static_cast<SoMaterial*>(opened[k]->getHelixScene()->getMarker()->getChild(0));
        QColor const expected = MarkerPalette::colour(k);
        SbColor const shown = marker->diffuseColor[0];
        EXPECT_NEAR(shown[0], expected.redF(), 1e-4) << "viewer " << k;
        EXPECT_NEAR(shown[1], expected.greenF(), 1e-4) << "viewer " << k;
        EXPECT_NEAR(shown[2], expected.blueF(), 1e-4) << "viewer " << k;
    }
    EXPECT_TRUE(third->isSelected());
    EXPECT_FALSE(second->isSelected());
}

TEST_F(ViewerManagementTest, NewViewersGetTheChosenAntiAliasingLevel)
{
    int const startUpLevel = SoQtGeneralViewer::getDefaultAntialiasingLevel();
    window.widget<QSpinBox>("aaSpinBox")->setValue(2);
    window.openSolutionSetViewer();
    EXPECT_EQ(SoQtGeneralViewer::getDefaultAntialiasingLevel(), 2);
    SoQtGeneralViewer::setDefaultAntialiasingLevel(startUpLevel);
}

TEST_F(ViewerManagementTest, PicksGoToTheSelectedHelixViewerAndMoveItsMarker)
{
    SolutionSetDialog* surface = window.openSolutionSetViewer();
    SolutionSetDialog* other = window.openSolutionSetViewer();
    HelixDialog* idle = window.openHelixViewer();
    HelixDialog* chosen = window.openHelixViewer();

    surface->pickPoint(1234);
    expectShowsPoint(chosen, 1234);
    expectShowsPoint(idle, centreNode());
    for (SolutionSetDialog* viewer : {surface, other}) {
        expectMarkerAt(viewer, chosen, 1234, true);
        expectMarkerAt(viewer, idle, centreNode(), false);
    }

    // A mouse release over a helix viewer makes it the selected one.
    QTest::mouseRelease(idle, Qt::LeftButton);
    EXPECT_TRUE(idle->isSelected());
    EXPECT_FALSE(chosen->isSelected());
    other->pickPoint(77);
    expectShowsPoint(idle, 77);
    expectShowsPoint(chosen, 1234);
    expectMarkerAt(surface, idle, 77, true);
}

TEST_F(ViewerManagementTest, PickWithoutSelectedViewerChangesNoHelixButRefreshesMarkers)
{
    SolutionSetDialog* surface = window.openSolutionSetViewer();
    HelixDialog* remaining = window.openHelixViewer();
    HelixDialog* closing = window.openHelixViewer();
    closing->close(); // the selected one goes; the other one stays unselected
    QTest::qWait(0);
    ASSERT_EQ(window.helixDialogs.size(), 1u);
    ASSERT_FALSE(remaining->isSelected());

    surface->pickPoint(500);
    expectShowsPoint(remaining, centreNode());
    expectMarkerAt(surface, remaining, centreNode(), false);
}

TEST_F(ViewerManagementTest, MarkerMovesStepTheSelectedViewerAcrossTheMesh)
{
    SolutionSetDialog* surface = window.openSolutionSetViewer();
    HelixDialog* idle = window.openHelixViewer();
    HelixDialog* moving = window.openHelixViewer();
    int const start = window.model().getDataIndex(40, 30);
    surface->pickPoint(start);

    struct Step
    {
        SolutionSet::MoveDirection direction;
        int i, j; // mesh indices after the step
    };
    Step const steps[] = {{SolutionSet::MOVE_H_FORWARD, 41, 30},
                          {SolutionSet::MOVE_V_FORWARD, 41, 31},
                          {SolutionSet::MOVE_H_BACK_V_BACK, 40, 30},
                          {SolutionSet::MOVE_V_BACK, 40, 29}};
    for (Step const& step : steps) {
        surface->moveMarker(step.direction);
        int const expected = window.model().getDataIndex(step.i, step.j);
        expectShowsPoint(moving, expected);
        EXPECT_TRUE(moving->isSelected());
        expectMarkerAt(surface, moving, expected, true);
    }
    expectShowsPoint(idle, centreNode());
    EXPECT_FALSE(idle->isSelected());
}

TEST_F(ViewerManagementTest, MarkerMoveWithoutSelectedViewerMovesNothing)
{
    SolutionSetDialog* surface = window.openSolutionSetViewer();
    HelixDialog* remaining = window.openHelixViewer();
    window.openHelixViewer()->close();
    QTest::qWait(0);
    surface->moveMarker(SolutionSet::MOVE_H_FORWARD);
    expectShowsPoint(remaining, centreNode());
}

// Helix viewers keep their row and column of the mesh when its divisions change, moved to the
// last row or column where the mesh has become smaller.
// The strain of a node, read from the model's fields.
mathora::Vector3<double> strainAt(SolutionSet const& model, int index)
{
    return {model.getData(SolutionSet::U1)[index], model.getData(SolutionSet::U2)[index],
            model.getData(SolutionSet::U3)[index]};
}

// The largest distance in u from a node to its neighbours on the mesh (diagonals included): a point
// of the surface whose parameters round to this node lies no farther from it.
double meshSpacingAt(SolutionSet const& model, int index)
{
    int i, j;
    model.getMeshIndices(index, i, j);
    double spacing = 0.0;
    for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
            int const ni = i + di, nj = j + dj;
            if (ni >= 0 && ni <= model.getHDiv() && nj >= 0 && nj <= model.getVDiv())
                spacing = std::max(spacing,
                                   (strainAt(model, model.getDataIndex(ni, nj)) - strainAt(model, index)).getNorm());
        }
    return spacing;
}

// A helix viewer keeps its helix when the mesh changes: it moves to the node of the new mesh whose
// parameters are nearest to those of the node the user picked, so its strain u stays within the new
// mesh's spacing of the picked one (a grid place (i, j) would be another helix on another mesh).
// Going back to the first mesh finds the picked node again.
TEST_F(ViewerManagementTest, MeshChangeKeepsEachHelixViewersHelix)
{
    ModalBoxCatcher catcher;
    SolutionSetDialog* surface = window.openSolutionSetViewer();
    struct Pick
    {
        int i, j;
    };
    Pick const picks[] = {{4, 7}, {60, 5}, {97, 93}, {50, 50}};
    std::vector<HelixDialog*> helices;
    std::vector<mathora::Vector3<double>> picked;
    std::vector<int> pickedIndex;
    for (Pick const& pick : picks) {
        helices.push_back(window.openHelixViewer());
        pickedIndex.push_back(window.model().getDataIndex(pick.i, pick.j));
        surface->pickPoint(pickedIndex.back());
        picked.push_back(strainAt(window.model(), pickedIndex.back()));
    }
    struct Mesh
    {
        int hDiv, vDiv;
    };
    Mesh const meshes[] = {{10, 20}, {300, 300}, {37, 251}, {3, 3}, {100, 100}};
    for (Mesh const& mesh : meshes) {
        SCOPED_TRACE(std::to_string(mesh.hDiv) + " x " + std::to_string(mesh.vDiv));
        window.widget<QSpinBox>("meshHDivSpinBox")->setValue(mesh.hDiv);
        window.widget<QSpinBox>("meshVDivSpinBox")->setValue(mesh.vDiv);
        click("updateButton");
        ASSERT_TRUE(window.regenerated());
        SolutionSet const& model = window.model();
        ASSERT_EQ(model.getNumPoints(), (mesh.hDiv + 1) * (mesh.vDiv + 1));
        for (std::size_t k = 0; k < helices.size(); ++k) {
            int const shown = helices[k]->getIndex();
            expectShowsPoint(helices[k], shown);
            EXPECT_LE((strainAt(model, shown) - picked[k]).getNorm(), meshSpacingAt(model, shown)) << "viewer " << k;
            expectMarkerAt(surface, helices[k], shown, k + 1 == helices.size());
        }
    }
    for (std::size_t k = 0; k < helices.size(); ++k)
        EXPECT_EQ(helices[k]->getIndex(), pickedIndex[k]) << "viewer " << k;
    EXPECT_TRUE(catcher.boxes().empty());
}

// Ranges that leave a viewer's helix outside: the viewer shows the nearest node, on the edge of the
// new ranges, and the status bar says so; widening the ranges again brings the picked helix back.
TEST_F(ViewerManagementTest, RangesThatLeaveAHelixOutsideMoveItToTheNearestNodeWithANote)
{
    ModalBoxCatcher catcher;
    SolutionSetDialog* surface = window.openSolutionSetViewer();
    HelixDialog* helix = window.openHelixViewer();
    int const pickedIndex = window.model().getDataIndex(20, 40);
    surface->pickPoint(pickedIndex);
    double p1, p2;
    window.model().getNodeParameters(pickedIndex, p1, p2);
    QLineEdit* min1 = window.widget<QLineEdit>("param1MinLineEdit");
    QLineEdit* max1 = window.widget<QLineEdit>("param1MaxLineEdit");
    QString const oldMin = min1->text(), oldMax = max1->text();
    double const lo = oldMin.toDouble(), hi = oldMax.toDouble();
    // A quarter of the range on the side away from the picked helix.
    bool const pickedInLowerHalf = p1 < (lo + hi) / 2;
    double const newLo = pickedInLowerHalf ? hi - (hi - lo) / 4 : lo;
    double const newHi = pickedInLowerHalf ? hi : lo + (hi - lo) / 4;
    min1->setText(QString::number(newLo, 'g', 17));
    max1->setText(QString::number(newHi, 'g', 17));
    click("updateButton");
    ASSERT_TRUE(window.regenerated());

    double q1, q2;
    window.model().getNodeParameters(helix->getIndex(), q1, q2);
    EXPECT_NEAR(q1, pickedInLowerHalf ? window.model().getPar1Min() : window.model().getPar1Max(), 1e-12);
    EXPECT_NEAR(q2, p2,
                0.5 * (window.model().getPar2Max() - window.model().getPar2Min()) / window.model().getVDiv() + 1e-12);
    expectShowsPoint(helix, helix->getIndex());
    EXPECT_TRUE(window.statusBar()->currentMessage().contains("outside the new parameter ranges"))
        << window.statusBar()->currentMessage().toStdString();

    min1->setText(oldMin);
    max1->setText(oldMax);
    click("updateButton");
    ASSERT_TRUE(window.regenerated());
    EXPECT_EQ(helix->getIndex(), pickedIndex);
    EXPECT_FALSE(window.statusBar()->currentMessage().contains("outside"));
    EXPECT_TRUE(catcher.boxes().empty());
}

// What the form changes reaches every open solution-set viewer: a viewer opened afterwards shows
// the same surface as the ones that were open before.
TEST_F(ViewerManagementTest, SolutionSetViewersAreRebuiltWhenTheSolutionSetIsRegenerated)
{
    struct Row
    {
        char const* what;
        std::function<void(WindowProbe&)> change;
    };
    Row const rows[] = {{"the other parametrization chosen",
                         [](WindowProbe& w) {
                             w.widget<QComboBox>("paramComboBox")->setCurrentIndex(SolutionSet::MU1MU2_PARAMETRIZ);
                             ASSERT_TRUE(w.regenerated());
                         }},
                        {"another rod and Update", [](WindowProbe& w) {
                             w.widget<QLineEdit>("k2LineEdit")->setText("2.5");
                             QTest::mouseClick(w.widget<QPushButton>("updateButton"), Qt::LeftButton);
                             ASSERT_TRUE(w.regenerated());
                         }}};
    int const probed[] = {0, 777, 5050, 10200};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        ModalBoxCatcher catcher;
        WindowProbe fresh;
        fresh.show();
        std::vector<SolutionSetDialog*> const open = {fresh.openSolutionSetViewer(), fresh.openSolutionSetViewer()};
        std::vector<SbVec3f> before;
        for (int index : probed)
            before.push_back(meshPoint(open[0], index));

        row.change(fresh);
        ASSERT_EQ(fresh.statusBar()->currentMessage(), "Mesh regenerated");
        SolutionSetDialog* reference = fresh.openSolutionSetViewer();
        bool moved = false;
        for (size_t p = 0; p < std::size(probed); ++p) {
            moved = moved || !before[p].equals(meshPoint(reference, probed[p]), MARKER_TOLERANCE);
            // Built from the same data in the same way, the meshes agree exactly.
            for (SolutionSetDialog* viewer : open)
                EXPECT_EQ(meshPoint(viewer, probed[p]), meshPoint(reference, probed[p])) << "point " << probed[p];
        }
        EXPECT_TRUE(moved) << "the change left the surface where it was";
        EXPECT_TRUE(catcher.boxes().empty());
    }
}

TEST_F(ViewerManagementTest, ClosedHelixViewerLeavesItsSetAndEveryScene)
{
    SolutionSetDialog* surface = window.openSolutionSetViewer();
    HelixDialog* closing = window.openHelixViewer();
    ASSERT_EQ(markerOf(surface, closing).count, 1);
    closing->close();
    // Forgotten at once, before the window is deleted.
    EXPECT_EQ(window.helixDialogs.count(closing), 0u);
    EXPECT_EQ(markerOf(surface, closing).count, 0);

    SolutionSetDialog* closingSurface = window.openSolutionSetViewer();
    closingSurface->close();
    EXPECT_EQ(window.solutionSetDialogs.count(closingSurface), 0u);
    EXPECT_EQ(window.solutionSetDialogs.size(), 1u);
}

// Escape in a viewer's field leaves the field for the 3D view, as in other tool windows; the viewer
// stays open with its camera and settings, in its set.
TEST_F(ViewerManagementTest, EscapeInAViewerLeavesTheFieldAndKeepsTheViewerOpen)
{
    ModalBoxCatcher catcher;
    SolutionSetDialog* surface = window.openSolutionSetViewer();
    HelixDialog* helix = window.openHelixViewer();
    struct Row
    {
        QDialog* viewer;
        char const* focused;
    };
    Row const rows[] = {{helix, "arclengthSpinBox"}, {helix, "tubeRadiusSpinBox"},
                        {surface, "xScaleLineEdit"}, {surface, "minColorMapLineEdit"},
                        {surface, "xComboBox"},      {surface, "markerRadiusSpinBox"}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.focused);
        QPointer<QDialog> viewer = row.viewer;
        viewer->activateWindow();
        QWidget* field = viewer->findChild<QWidget*>(row.focused);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(viewer.isNull());
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_FALSE(field->hasFocus());
    }
    EXPECT_EQ(window.helixDialogs.count(helix), 1u);
    EXPECT_EQ(window.solutionSetDialogs.count(surface), 1u);
    EXPECT_TRUE(catcher.boxes().empty());
}

// A viewer ended by its dialog's reject (not by a close event) is deleted all the same: it must still
// leave its set, or the next refresh reaches a deleted window.
TEST_F(ViewerManagementTest, ViewerEndedWithoutACloseEventLeavesItsSetAndLaterRefreshesRunSafely)
{
    ModalBoxCatcher catcher;
    SolutionSetDialog* surface = window.openSolutionSetViewer();
    HelixDialog* helix = window.openHelixViewer();
    HelixDialog* other = window.openHelixViewer();
    for (QDialog* ended : std::vector<QDialog*>{helix, surface}) {
        QPointer<QDialog> viewer = ended;
        viewer->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(viewer.isNull());
    }
    EXPECT_EQ(window.helixDialogs.count(helix), 0u);
    EXPECT_EQ(window.solutionSetDialogs.count(surface), 0u);
    ASSERT_EQ(window.helixDialogs.size(), 1u);

    // Every path that walks the viewer sets: a regeneration, a pick and a marker rebuild.
    window.widget<QLineEdit>("k2LineEdit")->setText("2.5");
    click("updateButton");
    ASSERT_TRUE(window.regenerated());
    SolutionSetDialog* remaining = window.openSolutionSetViewer();
    remaining->pickPoint(7);
    expectShowsPoint(other, 7);
    expectMarkerAt(remaining, other, 7, true);
}

TEST_F(ViewerManagementTest, ClosingTheWindowClosesEveryViewerSolutionSetViewersFirst)
{
    std::vector<QDialog*> closedInOrder;
    std::vector<QPointer<QDialog>> viewers;
    auto track = [&](QDialog* dialog) {
        viewers.emplace_back(dialog);
        QObject::connect(dialog, &QDialog::finished, [&closedInOrder, dialog] { closedInOrder.push_back(dialog); });
    };
    track(window.openHelixViewer());
    track(window.openSolutionSetViewer());
    track(window.openHelixViewer());
    track(window.openSolutionSetViewer());

    window.close();
    EXPECT_TRUE(window.helixDialogs.empty());
    EXPECT_TRUE(window.solutionSetDialogs.empty());
    ASSERT_EQ(closedInOrder.size(), 4u);
    EXPECT_NE(qobject_cast<SolutionSetDialog*>(closedInOrder[0]), nullptr);
    EXPECT_NE(qobject_cast<SolutionSetDialog*>(closedInOrder[1]), nullptr);
    EXPECT_NE(qobject_cast<HelixDialog*>(closedInOrder[2]), nullptr);
    EXPECT_NE(qobject_cast<HelixDialog*>(closedInOrder[3]), nullptr);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QPointer<QDialog> const& viewer : viewers)
        EXPECT_TRUE(viewer.isNull());
}

TEST_F(ViewerManagementTest, WindowDestroyedWithOpenViewersTakesThemAlong)
{
    auto* doomed = new WindowProbe;
    doomed->show();
    QTest::mouseClick(doomed->widget<QPushButton>("newHelixButton"), Qt::LeftButton);
    QTest::mouseClick(doomed->widget<QPushButton>("newSolutionSetButton"), Qt::LeftButton);
    QPointer<HelixDialog> helix = *doomed->helixDialogs.begin();
    QPointer<SolutionSetDialog> surface = *doomed->solutionSetDialogs.begin();
    delete doomed;
    EXPECT_TRUE(helix.isNull());
    EXPECT_TRUE(surface.isNull());
}

class ComputationWithViewersTest : public ViewerManagementTest
{
protected:
    bool runToEnd()
    {
        return waitUntil([this] { return window.computeThread == nullptr; }, 60000);
    }
};

int countComputed(WindowProbe& window)
{
    int computed = 0;
    for (int index = 0; index < window.model().getNumPoints(); ++index)
        computed += std::isnan(window.model().getCriticalLength(index)) ? 0 : 1;
    return computed;
}

TEST_F(ComputationWithViewersTest, LocalComputationStartsAtTheSelectedHelixViewersPoint)
{
    // A run stopped after its first points has computed a beginning of the breadth-first order from
    // its start point: every point before the last computed one in that order has a critical length,
    // unless its helix is a straight rod (no critical length at all) or a worker was still inside it
    // when the stop came (at most one point for each other worker). The integrating method with a
    // long maximal length keeps the run going well past the first stored points.
    struct Row
    {
        char const* what;
        bool withViewer;
        int startI; // the selected viewer's point (50, 50), or point 0 without one
    };
    Row const rows[] = {{"selected helix viewer in the middle", true, 50}, {"no selected helix viewer", false, 0}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        WindowProbe fresh;
        fresh.show();
        if (row.withViewer) {
            QTest::mouseClick(fresh.widget<QPushButton>("newHelixButton"), Qt::LeftButton);
            QTest::mouseClick(fresh.widget<QPushButton>("newSolutionSetButton"), Qt::LeftButton);
            (*fresh.solutionSetDialogs.begin())->pickPoint(fresh.model().getDataIndex(row.startI, 50));
        }
        int const start = row.withViewer ? fresh.model().getDataIndex(row.startI, 50) : 0;
        std::vector<int> const order = ComputeThread::orderPoints(fresh.model(), start, false);
        fresh.widget<QComboBox>("methodComboBox")->setCurrentText("integrate");
        fresh.widget<QLineEdit>("maxLengthLineEdit")->setText("1000");
        int const threads = 3;
        fresh.widget<QSpinBox>("threadsSpinBox")->setValue(threads);
        QTest::mouseClick(fresh.widget<QPushButton>("computeButton"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&fresh] { return countComputed(fresh) > 0; }, 60000));
        QTest::mouseClick(fresh.widget<QPushButton>("stopButton"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&fresh] { return fresh.computeThread == nullptr; }, 60000));

        auto computed = [&fresh](int index) { return !std::isnan(fresh.model().getCriticalLength(index)); };
        auto straight = [&fresh](int index) {
            return std::fabs(fresh.model().getData(SolutionSet::U1)[index]) <= 1e-10
                   && std::fabs(fresh.model().getData(SolutionSet::U2)[index]) <= 1e-10;
        };
        size_t last = 0;
        for (size_t k = 0; k < order.size(); ++k)
            if (computed(order[k]))
                last = k;
        ASSERT_TRUE(computed(order[last]));
        std::vector<int> missing;
        for (size_t k = 0; k < last; ++k)
            if (!computed(order[k]) && !straight(order[k]))
                missing.push_back(static_cast<int>(k));
        EXPECT_LE(missing.size(), size_t{threads - 1}) << "first place without a length " << missing.front();
    }
}

TEST_F(ComputationWithViewersTest, FinishedComputationRedrawsHelixViewersWithTheirCriticalLength)
{
    ModalBoxCatcher catcher;
    window.widget<QSpinBox>("meshHDivSpinBox")->setValue(10);
    window.widget<QSpinBox>("meshVDivSpinBox")->setValue(10);
    click("updateButton");
    ASSERT_TRUE(window.regenerated());
    window.openSolutionSetViewer();
    HelixDialog* helix = window.openHelixViewer();
    // A point in the middle, whose helix has a critical length of about 1.8.
    int const index = window.model().getDataIndex(5, 5);
    (*window.solutionSetDialogs.begin())->pickPoint(index);
    auto* arcLength = helix->findChild<QDoubleSpinBox*>("arclengthSpinBox");
    ASSERT_NE(arcLength, nullptr);
    double const before = arcLength->value();

    click("computeButton");
    ASSERT_TRUE(runToEnd());
    double const critical = window.model().getCriticalLength(index);
    ASSERT_FALSE(std::isnan(critical));
    ASSERT_GT(critical, arcLength->minimum());
    ASSERT_LT(critical, arcLength->maximum());
    // The box keeps three decimals.
    EXPECT_NEAR(arcLength->value(), critical, 0.0005);
    EXPECT_NE(arcLength->value(), before);
    EXPECT_TRUE(catcher.boxes().empty());
}

// The surface's per-vertex colours: the material with one diffuse colour per mesh node.
std::vector<SbColor> surfaceColours(SolutionSetDialog* viewer, int numPoints)
{
    SoSearchAction search;
    search.setType(SoMaterial::getClassTypeId());
    search.setInterest(SoSearchAction::ALL);
    search.apply(viewer->getSolutionSetScene());
    for (int p = 0; p < search.getPaths().getLength(); ++p) {
        auto* material = static_cast<SoMaterial*>(search.getPaths()[p]->getTail());
        if (material->diffuseColor.getNum() == numPoints)
            return std::vector<SbColor>(material->diffuseColor.getValues(0),
                                        material->diffuseColor.getValues(0) + numPoints);
    }
    return {};
}

TEST_F(ComputationWithViewersTest, StatusPollsRecolourViewersShowingCriticalLengths)
{
    int const numPoints = window.model().getNumPoints();
    SolutionSetDialog* byLength = window.openSolutionSetViewer();
    SolutionSetDialog* byEnergy = window.openSolutionSetViewer();
    QString const fieldName = QString::fromStdString(SolutionSet::DATA_FIELD_NAMES[SolutionSet::CRITICAL_LENGTH]);
    for (QRadioButton* button : byLength->findChildren<QRadioButton*>())
        if (button->text() == fieldName)
            button->click();
    ASSERT_EQ(byLength->getSolutionSetScene()->getMaterialDataField(), int{SolutionSet::CRITICAL_LENGTH});
    std::vector<SbColor> const lengthsBefore = surfaceColours(byLength, numPoints);
    std::vector<SbColor> const energyBefore = surfaceColours(byEnergy, numPoints);
    ASSERT_EQ(lengthsBefore.size(), size_t(numPoints));

    // The 101 x 101 mesh takes more than a second with the integrating method on one worker; the first
    // poll comes after 700 ms. A slow build may finish no node before the first poll, so the test waits
    // for the poll that finds some, whenever it comes.
    window.widget<QComboBox>("methodComboBox")->setCurrentText("integrate");
    window.widget<QLineEdit>("maxLengthLineEdit")->setText("1000");
    window.widget<QSpinBox>("threadsSpinBox")->setValue(1);
    click("computeButton");
    bool stillRunning = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (surfaceColours(byLength, numPoints) == lengthsBefore)
                return false;
            stillRunning = window.computeThread != nullptr && !window.computeThread->isFinished();
            return true;
        },
        60000));
    EXPECT_EQ(window.statusBar()->currentMessage(), "Computing...");
    EXPECT_EQ(surfaceColours(byEnergy, numPoints), energyBefore);
    click("stopButton");
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(stillRunning) << "the run ended before the first poll; the recolouring seen may be its final one";
}
}
