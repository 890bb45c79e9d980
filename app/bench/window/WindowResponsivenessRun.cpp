// A scripted run of the main window at a 1000 x 1000 mesh under an X server (a virtual one will
// do): how long a regeneration takes and how long it keeps the GUI thread from answering, and how
// late input is answered while a stability computation refreshes a viewer coloured by critical
// length. Prints one line per figure; the optional argument is the computation's duration in s.
#include "LatencyProbe.h"
#include "NodeClasses.h"
#include "QuelmarWindow.h"
#include "SoSolutionSetScene.h"
#include "SolutionSetDialog.h"

#include <orvista/OffscreenGLContext.h>
#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/Qt/SoQt.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

int const MESH_DIVISIONS = 1000;
int const PROBE_PERIOD_MS = 10;
int const REPEATS = 5;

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

void measureComputation(MeasuredWindow& window, int seconds)
{
    LatencyProbe probe(PROBE_PERIOD_MS);
    window.click("computeButton");
    probe.start();
    QTest::qWait(seconds * 1000);
    probe.stop();
    window.click("stopButton");
    waitUntil([&] { return window.computeThread == nullptr; });
    print("input latency during the computation", probe.summary());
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
    measureComputation(window, seconds);
    measureRegeneration(window, MESH_DIVISIONS - 1, "regeneration 1000 -> 999");
    return 0;
}
