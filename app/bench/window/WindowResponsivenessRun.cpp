// A scripted run of the main window at a 1000 x 1000 mesh under an X server (a virtual one will
// do): how long a regeneration takes and how long it keeps the GUI thread from answering, and how
// late input is answered while a stability computation refreshes a viewer coloured by critical
// length. Prints one line per figure; the optional argument is the computation's duration in s.
#include "LatencyProbe.h"
#include "NodeClasses.h"
#include "QuelmarWindow.h"
#include "SoSolutionSetScene.h"
#include "SoSolutionSet.h"
#include "SolutionSetDialog.h"
#include "SolutionSetMesh.h"

#include <orvista/OffscreenGLContext.h>
#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/Qt/SoQt.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

int const MESH_DIVISIONS = 1000;
int const PROBE_PERIOD_MS = 10;
int const REPEATS = 5;
int const USER_INPUT_PERIOD_MS = 50;
int const AFTER_END_MS = 1500;
// Far beyond the window's quiet period before a full frame.
int const FULL_FRAME_LIMIT_MS = 10000;

class MeasuredWindow : public QuelmarWindow
{
public:
    using QuelmarWindow::computeThread;
    using QuelmarWindow::solutionSetDialogs;
    SolutionSet const& model() const { return solutionSet; }

    void click(char const* name) { QTest::mouseClick(findChild<QPushButton*>(name), Qt::LeftButton); }
};

void waitUntil(std::function<bool()> const& condition)
{
    while (!condition())
        QTest::qWait(5);
}

void print(char const* what, LatencyProbe::Summary const& s)
{
    std::printf("%-44s samples %5d  mean %8.1f ms  p95 %8.1f ms  max %8.1f ms\n", what, s.samples, s.meanMs, s.p95Ms,
                s.maxMs);
}

// Regenerates at the given divisions; prints wall time and the GUI thread's latency meanwhile.
void measureRegeneration(MeasuredWindow& window, int divisions, char const* what)
{
    window.findChild<QSpinBox*>("meshHDivSpinBox")->setValue(divisions);
    window.findChild<QSpinBox*>("meshVDivSpinBox")->setValue(divisions);
    LatencyProbe probe(PROBE_PERIOD_MS);
    probe.start();
    QElapsedTimer clock;
    clock.start();
    window.click("updateButton");
    waitUntil([&] { return window.model().getHDiv() == divisions && QApplication::overrideCursor() == nullptr; });
    double const wallMs = clock.nsecsElapsed() / 1e6;
    QTest::qWait(100);
    probe.stop();
    std::printf("%-44s wall %8.1f ms\n", what, wallMs);
    print(what, probe.summary());
}

// The cost of one rebuild, one full recolouring and one render of the viewer's 1000 x 1000 surface.
void measureRefreshParts(SolutionSetDialog& dialog)
{
    SoSolutionSetScene* scene = dialog.getSolutionSetScene();
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < REPEATS; ++k)
        scene->update();
    std::printf("%-44s %8.1f ms\n", "rebuild of the viewer's scene (update)", clock.nsecsElapsed() / 1e6 / REPEATS);
    clock.restart();
    for (int k = 0; k < REPEATS; ++k)
        scene->updateMaterial(SolutionSet::CRITICAL_LENGTH);
    std::printf("%-44s %8.1f ms\n", "full recolouring (updateMaterial)", clock.nsecsElapsed() / 1e6 / REPEATS);
    clock.restart();
    for (int k = 0; k < REPEATS; ++k)
        dialog.getViewer()->render();
    std::printf("%-44s %8.1f ms (of which the scene's redraw %.1f ms)\n", "render of the viewer",
                clock.nsecsElapsed() / 1e6 / REPEATS, dialog.getViewer()->getLastRedrawSeconds() * 1e3);
}

// Key presses on the main window every period while the window waits for its computation's end
// and a while after: a user still at work, for whom the window puts off drawing very large
// surfaces in full.
void stopActingUser(MeasuredWindow& window, int afterEndMs)
{
    auto act = [&] {
        QTest::keyClick(&window, Qt::Key_Shift);
        QTest::qWait(USER_INPUT_PERIOD_MS);
    };
    while (window.computeThread != nullptr)
        act();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < afterEndMs)
        act();
}

// The input latency during a computation of the given seconds, then over its end (Stop, the final
// recolouring and redraw) with a user still at work, and the cost of the full frame that follows
// once the user has left the window idle.
void measureComputation(MeasuredWindow& window, SolutionSetDialog& dialog, int seconds)
{
    LatencyProbe probe(PROBE_PERIOD_MS);
    window.click("computeButton");
    probe.start();
    QTest::qWait(seconds * 1000);
    probe.stop();
    print("input latency during the computation", probe.summary());

    probe.start();
    QTimer::singleShot(0, &window, [&] { window.click("stopButton"); });
    stopActingUser(window, AFTER_END_MS);
    probe.stop();
    print("input latency over the end, user at work", probe.summary());

    SoQtGeneralViewer* viewer = dialog.getViewer();
    SolutionSetMesh const* mesh = dialog.getSolutionSetScene()->getSolutionSet()->getSolutionSetMesh();
    QElapsedTimer idle;
    idle.start();
    waitUntil([&] { return !mesh->isDraft() || idle.elapsed() > FULL_FRAME_LIMIT_MS; });
    if (mesh->isDraft()) {
        std::printf("%-44s\n", "full frame once idle: none, still a draft");
        return;
    }
    QTest::qWait(AFTER_END_MS);
    std::printf("%-44s %8.1f ms\n", "full frame once idle (redraw)", viewer->getLastRedrawSeconds() * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    SoQt::init(argc, argv, "WindowResponsivenessRun");
    OffscreenGLContext::install();
    registerNodeClasses();
    int const seconds = argc > 1 ? std::atoi(argv[1]) : 15;

    MeasuredWindow window;
    window.show();
    window.click("newSolutionSetButton");
    SolutionSetDialog* dialog = *window.solutionSetDialogs.begin();
    dialog->getSolutionSetScene()->updateMaterial(SolutionSet::CRITICAL_LENGTH);
    QTest::qWait(500);

    measureRegeneration(window, MESH_DIVISIONS, "regeneration 100 -> 1000");
    measureRefreshParts(*dialog);
    measureComputation(window, *dialog, seconds);
    measureRegeneration(window, MESH_DIVISIONS - 1, "regeneration 1000 -> 999");
    return 0;
}
