// A scripted run of the main window at a 1000 x 1000 mesh under an X server (a virtual one will
// do): how long a regeneration takes and how late input is answered meanwhile, the cost of
// rebuilding, recolouring and rendering a viewer, and how late input is answered while a stability
// computation refreshes a viewer coloured by critical length and over its end. Around each
// regeneration and end of a run a user is at work (a key press every 50 ms), and the cost of the
// full frame that follows once the window is idle is printed after it. Prints one line per
// figure; the optional argument is the computation's duration in s.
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

// Key presses on the main window every period while the condition holds and a while after: a user
// at work, for whom the window puts off drawing very large surfaces in full.
void actWhile(MeasuredWindow& window, std::function<bool()> const& condition, int afterMs)
{
    auto act = [&] {
        QTest::keyClick(&window, Qt::Key_Shift);
        QTest::qWait(USER_INPUT_PERIOD_MS);
    };
    while (condition())
        act();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < afterMs)
        act();
}

// Waits for the viewer's full frame once the user has left the window idle and prints its cost.
void measureFullFrame(SolutionSetDialog& dialog, char const* what)
{
    SolutionSetMesh const* mesh = dialog.getSolutionSetScene()->getSolutionSet()->getSolutionSetMesh();
    QElapsedTimer idle;
    idle.start();
    waitUntil([&] { return !mesh->isDraft() || idle.elapsed() > FULL_FRAME_LIMIT_MS; });
    if (mesh->isDraft()) {
        std::printf("%-44s none, still a draft\n", what);
        return;
    }
    QTest::qWait(AFTER_END_MS);
    std::printf("%-44s %8.1f ms\n", what, dialog.getViewer()->getLastRedrawSeconds() * 1e3);
}

// Regenerates at the given divisions with a user at work; prints wall time, the GUI thread's
// latency meanwhile and the cost of the full frame once idle.
void measureRegeneration(MeasuredWindow& window, SolutionSetDialog& dialog, int divisions, char const* what)
{
    window.findChild<QSpinBox*>("meshHDivSpinBox")->setValue(divisions);
    window.findChild<QSpinBox*>("meshVDivSpinBox")->setValue(divisions);
    LatencyProbe probe(PROBE_PERIOD_MS);
    probe.start();
    QElapsedTimer clock;
    clock.start();
    double wallMs = 0.0;
    QTimer::singleShot(0, &window, [&] { window.click("updateButton"); });
    actWhile(
        window,
        [&] {
            bool const running = window.model().getHDiv() != divisions || QApplication::overrideCursor() != nullptr;
            if (running)
                wallMs = clock.nsecsElapsed() / 1e6;
            return running;
        },
        AFTER_END_MS);
    probe.stop();
    std::printf("%-44s wall %8.1f ms\n", what, wallMs);
    print(what, probe.summary());
    measureFullFrame(dialog, "  full frame once idle (redraw)");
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
    std::printf("%-44s %8.1f ms (the viewer's last redraw %.1f ms)\n", "render of the viewer",
                clock.nsecsElapsed() / 1e6 / REPEATS, dialog.getViewer()->getLastRedrawSeconds() * 1e3);
}

// The input latency during a computation for the given seconds (or until it ends by itself, which
// is then said: its end, with no user at work, falls into that window), then over its end (Stop,
// the final recolouring and redraw) with a user still at work, and the cost of the full frame that
// follows once the user has left the window idle.
void measureComputation(MeasuredWindow& window, SolutionSetDialog& dialog, int seconds)
{
    LatencyProbe probe(PROBE_PERIOD_MS);
    window.click("computeButton");
    probe.start();
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return window.computeThread == nullptr || clock.elapsed() >= seconds * 1000; });
    probe.stop();
    print(window.computeThread == nullptr ? "input latency during the computation (ended)"
                                          : "input latency during the computation",
          probe.summary());

    probe.start();
    QTimer::singleShot(0, &window, [&] { window.click("stopButton"); });
    actWhile(
        window, [&] { return window.computeThread != nullptr; }, AFTER_END_MS);
    probe.stop();
    print("input latency over the end, user at work", probe.summary());
    measureFullFrame(dialog, "  full frame once idle (redraw)");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    SoQt::init(argc, argv, "WindowResponsivenessRun");
    OffscreenGLContext::install();
    registerNodeClasses();
    int const seconds = argc > 1 ? std::atoi(argv[1]) : 8;

    MeasuredWindow window;
    window.show();
    window.click("newSolutionSetButton");
    SolutionSetDialog* dialog = *window.solutionSetDialogs.begin();
    dialog->getSolutionSetScene()->updateMaterial(SolutionSet::CRITICAL_LENGTH);
    QTest::qWait(500);

    measureRegeneration(window, *dialog, MESH_DIVISIONS, "regeneration 100 -> 1000");
    measureRefreshParts(*dialog);
    measureComputation(window, *dialog, seconds);
    measureRegeneration(window, *dialog, MESH_DIVISIONS - 1, "regeneration 1000 -> 999");
    return 0;
}
