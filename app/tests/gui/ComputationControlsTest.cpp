// The "Critical length computations" tab: local and remote computations started, polled, stopped and
// finished through the buttons, the controls locked while one runs, every error box, and the
// computation files written and read.
#include "ModalBoxCatcher.h"
#include "WindowProbe.h"

#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"
#include "SolutionSetDialog.h"
#include "SolutionSetMesh.h"

#include "LoopbackServer.h"
#include "ServerProcess.h"
#include "ComputationFiles.h"
#include "ComputeThread.h"
#include "CriticalLength.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QApplication>
#include <QSpinBox>
#include <QTimer>
#include <QStatusBar>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Bounds a computation that should end in well under a second; only a broken run gets near them.
int const RUN_LIMIT_MS = 60000;
// Bounds a stop that takes milliseconds; a stop that waited for the points under way would take minutes.
int const STOP_LIMIT_MS = 10000;

class ComputationControlsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QPushButton* button(char const* name) { return window.widget<QPushButton>(name); }
    QLineEdit* field(std::string const& name) { return window.widget<QLineEdit>((name + "LineEdit").c_str()); }
    void click(char const* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    QString statusText() { return window.statusBar()->currentMessage(); }

    // "Compute stability remotely" against a server on this machine's port: the run ends without a box.
    void computeRemotelyWithoutABox(int port)
    {
        field("server")->setText("127.0.0.1");
        field("port")->setText(QString::number(port));
        ModalBoxCatcher catcher;
        click("computeRemoteButton");
        ASSERT_TRUE(waitForEnd());
        EXPECT_TRUE(catcher.boxes().empty());
        EXPECT_EQ(statusText(), "Computations finished");
    }

    // The mesh size through the form, as a user sets it.
    void useMesh(int hDiv, int vDiv)
    {
        window.widget<QSpinBox>("meshHDivSpinBox")->setValue(hDiv);
        window.widget<QSpinBox>("meshVDivSpinBox")->setValue(vDiv);
        click("updateButton");
        ASSERT_TRUE(window.regenerated());
        ASSERT_EQ(window.model().getNumPoints(), (hDiv + 1) * (vDiv + 1));
    }

    bool waitForEnd()
    {
        return waitUntil([this] { return window.computeThread == nullptr; }, RUN_LIMIT_MS);
    }

    QSpinBox* threads() { return window.widget<QSpinBox>("threadsSpinBox"); }
    QWidget* progress() { return window.widget<QWidget>("computationProgress"); }
    QProgressBar* progressBar() { return window.widget<QProgressBar>("progressBar"); }
    QString progressTimes() { return window.widget<QLabel>("progressTimeLabel")->text(); }

    // A local run of the default 101 x 101 mesh that lasts many polls: the integrating method with a
    // long maximal length on one worker, at a millisecond or so per point. It returns once the run's
    // thread computes: on a loaded machine the thread may start well after the click.
    void startLongRun()
    {
        window.widget<QComboBox>("methodComboBox")->setCurrentText("integrate");
        field("maxLength")->setText("1000");
        threads()->setValue(1);
        click("computeButton");
        ComputeThread* const worker = window.computeThread.get();
        ASSERT_NE(worker, nullptr);
        ASSERT_TRUE(waitUntil([worker] { return worker->getState() == ComputeThread::COMPUTING_LOCALLY; }, 5000));
    }

    // Stops a run started by the test and waits for the window to take it down.
    void stopRun()
    {
        click("stopButton");
        ASSERT_TRUE(waitForEnd());
    }

    int countComputed()
    {
        int computed = 0;
        for (int index = 0; index < window.model().getNumPoints(); ++index)
            computed += std::isnan(window.model().getCriticalLength(index)) ? 0 : 1;
        return computed;
    }

    // Which of the tab's controls are enabled, by name.
    struct Enabled
    {
        char const* name;
        bool enabled;
    };
    void expectEnabled(std::vector<Enabled> const& expected)
    {
        for (Enabled const& control : expected)
            EXPECT_EQ(window.widget<QWidget>(control.name)->isEnabled(), control.enabled) << control.name;
    }
    static std::vector<Enabled> idleControls()
    {
        return {{"computeButton", true},    {"computeRemoteButton", true}, {"updateButton", true},
                {"saveViewButton", true},   {"readViewButton", true},      {"readButton", true},
                {"paramComboBox", true},    {"saveButton", true},          {"stopButton", false},
                {"stopRemoteButton", false}};
    }
    static std::vector<Enabled> runningControls(bool remote)
    {
        return {{"computeButton", false},    {"computeRemoteButton", false}, {"updateButton", false},
                {"saveViewButton", false},   {"readViewButton", false},      {"readButton", false},
                {"paramComboBox", false},    {"saveButton", true},           {"stopButton", !remote},
                {"stopRemoteButton", remote}};
    }

    WindowProbe window;
};

TEST_F(ComputationControlsTest, LocalComputationLocksControlsAndGivesThemBackWhenFinished)
{
    useMesh(8, 8);
    threads()->setValue(2);
    ModalBoxCatcher catcher;
    click("computeButton");
    ASSERT_NE(window.computeThread, nullptr);
    EXPECT_EQ(window.computeThread->getThreads(), 2);
    EXPECT_EQ(window.statusInterval, 700);
    expectEnabled(runningControls(false));

    ASSERT_TRUE(waitForEnd());
    expectEnabled(idleControls());
    EXPECT_EQ(window.statusInterval, 0);
    EXPECT_TRUE(catcher.boxes().empty());
    EXPECT_EQ(statusText(), "Computations finished");
    // The final poll shows the computation time plus the time spent ordering the points.
    EXPECT_TRUE(field("compTime")->text().contains(" + ")) << field("compTime")->text().toStdString();
    EXPECT_GT(countComputed(), 0);
}

// The "Method" choice starts as certified; the chosen method is the one whose lengths are stored.
TEST_F(ComputationControlsTest, MethodChoiceReachesTheComputation)
{
    QComboBox* const method = window.widget<QComboBox>("methodComboBox");
    EXPECT_EQ(method->currentText(), "certified");
    useMesh(4, 4);
    field("maxLength")->setText("3");
    for (CriticalLengthMethod chosen : {CriticalLengthMethod::INTEGRATE, CriticalLengthMethod::CERTIFIED}) {
        SCOPED_TRACE(criticalLengthMethodName(chosen));
        method->setCurrentText(criticalLengthMethodName(chosen));
        window.widget<QCheckBox>("overwriteBox")->setChecked(true);
        click("computeButton");
        ASSERT_TRUE(waitForEnd());
        double params[CLP_SIZE];
        fillRodParameters(window.model(), params);
        for (int index = 0; index < window.model().getNumPoints(); ++index) {
            fillHelixParameters(window.model(), index, params);
            double const expected = computeCriticalLength(params, 1e-10, 1e-10, 3.0, 1e60, chosen);
            double const stored = window.model().getCriticalLength(index);
            if (expected == -1.0)
                EXPECT_TRUE(std::isnan(stored)) << "index " << index;
            else
                EXPECT_EQ(stored, expected) << "index " << index;
        }
    }
}

TEST_F(ComputationControlsTest, PollsShowProgressAndStopEndsTheRun)
{
    // The default 101 x 101 mesh with the integrating method, at 0.1 ms or more per point, lasts past
    // the first poll.
    window.widget<QComboBox>("methodComboBox")->setCurrentText("integrate");
    field("maxLength")->setText("1000");
    threads()->setValue(1);
    ModalBoxCatcher catcher;
    click("computeButton");
    ASSERT_TRUE(waitUntil([this] { return statusText() == "Computing..."; }, 5000));
    EXPECT_FALSE(field("compTime")->text().isEmpty());

    click("stopButton");
    // The stop blocks until the worker has ended; computationStopped() follows from the event loop.
    ASSERT_NE(window.computeThread, nullptr);
    EXPECT_TRUE(window.computeThread->isFinished());
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(statusText(), "Computations terminated");
    EXPECT_TRUE(catcher.boxes().empty());
    expectEnabled(idleControls());
    int const computed = countComputed();
    EXPECT_GT(computed, 0);
    EXPECT_LT(computed, window.model().getNumPoints());
}

// A viewer coloured by critical length draws its (very large) surface as a draft while the run's
// refreshes come in, in full once the window is idle after the run; a poll that comes after the
// end leaves it so.
TEST_F(ComputationControlsTest, AViewerDrawsADraftDuringARunAndInFullAfterIt)
{
    SolutionSetDialog* viewer = window.openSolutionSetViewer();
    ASSERT_NE(viewer, nullptr);
    SoSolutionSetScene* scene = viewer->getSolutionSetScene();
    scene->updateMaterial(SolutionSet::CRITICAL_LENGTH);
    Mesh* surface = scene->getSolutionSet()->getSolutionSetMesh();
    surface->setDraftVertexLimit(100);
    startLongRun();
    EXPECT_TRUE(waitUntil([surface] { return surface->isDraft(); }, RUN_LIMIT_MS));
    stopRun();
    EXPECT_TRUE(waitUntil([surface] { return !surface->isDraft(); }, RUN_LIMIT_MS));
    window.updateComputationStatus();
    EXPECT_FALSE(surface->isDraft());
}

// The bar counts the points stored of the points to compute and moves from poll to poll; the times
// beside it say what they are; it goes away when the run ends.
TEST_F(ComputationControlsTest, ProgressBarCountsPointsWhileARunLasts)
{
    EXPECT_FALSE(progress()->isVisible());
    ModalBoxCatcher catcher;
    startLongRun();
    EXPECT_TRUE(progress()->isVisible());
    EXPECT_EQ(window.widget<QLabel>("progressTitleLabel")->text(), "Critical lengths:");
    int const numPoints = window.model().getNumPoints();
    ASSERT_TRUE(waitUntil([&] { return progressBar()->value() > 0; }, RUN_LIMIT_MS));
    int const firstSeen = progressBar()->value();
    EXPECT_EQ(progressBar()->maximum(), numPoints);
    EXPECT_EQ(progressBar()->text(), QString("%1 of %2 points").arg(firstSeen).arg(numPoints));
    EXPECT_TRUE(progressTimes().startsWith("elapsed ")) << progressTimes().toStdString();
    EXPECT_TRUE(progressTimes().endsWith(" left")) << progressTimes().toStdString();

    ASSERT_TRUE(waitUntil([&] { return progressBar()->value() > firstSeen; }, RUN_LIMIT_MS));
    EXPECT_LT(progressBar()->value(), numPoints) << "the run should outlast two polls";
    stopRun();
    EXPECT_FALSE(progress()->isVisible());
    EXPECT_TRUE(catcher.boxes().empty());
}

TEST_F(ComputationControlsTest, ProgressBarShowsTheStepsOfARemoteComputation)
{
    LoopbackServer server(LoopbackServer::SILENT_AFTER_ACKNOWLEDGMENT, {}, 0.0);
    field("server")->setText("127.0.0.1");
    field("port")->setText(QString::number(server.getPort()));
    ModalBoxCatcher catcher;
    click("computeRemoteButton");
    ASSERT_TRUE(waitUntil([this] { return statusText() == "Waiting for results..."; }, RUN_LIMIT_MS));
    EXPECT_TRUE(progress()->isVisible());
    EXPECT_EQ(progressBar()->text(), "step 4 of 5");
    EXPECT_TRUE(progressTimes().startsWith("elapsed ")) << progressTimes().toStdString();
    EXPECT_FALSE(progressTimes().contains("left")) << "a server's time cannot be estimated";
    click("stopRemoteButton");
    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(progress()->isVisible());
}

// A rod stiff in torsion takes seconds per point with the integrating method; a stop while four workers
// are inside such points returns at once, and the window is usable again.
TEST_F(ComputationControlsTest, StopOnAStiffRodReturnsAndTheWindowRespondsAgain)
{
    field("k3")->setText("1.2e6");
    useMesh(10, 10);
    ASSERT_EQ(window.model().getK()[2][2], 1.2e6);
    window.widget<QComboBox>("methodComboBox")->setCurrentText("integrate");
    threads()->setValue(4);
    ModalBoxCatcher catcher;
    click("computeButton");
    ComputeThread* const worker = window.computeThread.get();
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(waitUntil([worker] { return worker->getState() == ComputeThread::COMPUTING_LOCALLY; }, 5000));
    QTest::qWait(200); // the workers are inside their first points

    QElapsedTimer clock;
    clock.start();
    click("stopButton");
    EXPECT_LT(clock.elapsed(), STOP_LIMIT_MS);
    ASSERT_EQ(window.computeThread.get(), worker);
    EXPECT_TRUE(worker->isFinished());
    EXPECT_EQ(worker->getState(), ComputeThread::TERMINATED);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(statusText(), "Computations terminated");
    EXPECT_LT(countComputed(), window.model().getNumPoints());
    expectEnabled(idleControls());
    EXPECT_TRUE(catcher.boxes().empty());
    useMesh(6, 6); // the window answers clicks again
}

// Closing the window while a computation runs asks first: cancelling keeps the window and the run,
// stopping ends the run and closes the window. Without a computation the window closes at once.
TEST_F(ComputationControlsTest, ClosingDuringAComputationAsksWhetherToStopAndQuit)
{
    struct Row
    {
        char const* what;
        QMessageBox::StandardButton answer;
        bool closes;
    };
    Row const rows[] = {{"cancel the close", QMessageBox::Cancel, false}, {"stop and quit", QMessageBox::Yes, true}};
    startLongRun();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        ModalBoxCatcher catcher;
        catcher.thenPress(row.answer);
        EXPECT_EQ(window.close(), row.closes);
        ASSERT_EQ(catcher.boxes().size(), 1u);
        EXPECT_EQ(catcher.boxes()[0].title, "Computation running");
        EXPECT_EQ(catcher.boxes()[0].text, "A stability computation is still running.<br />Stop it and quit? "
                                           "The critical lengths computed so far are not saved.");
        EXPECT_EQ(catcher.boxes()[0].icon, QMessageBox::Question);
        EXPECT_EQ(catcher.boxes()[0].buttons, QMessageBox::Yes | QMessageBox::Cancel);
        EXPECT_EQ(window.isVisible(), !row.closes);
        ASSERT_NE(window.computeThread, nullptr);
        EXPECT_EQ(window.computeThread->isFinished(), row.closes);
        EXPECT_EQ(window.computeThread->getState(),
                  row.closes ? ComputeThread::TERMINATED : ComputeThread::COMPUTING_LOCALLY);
    }
    ASSERT_TRUE(waitForEnd());

    window.QMainWindow::show();
    ModalBoxCatcher catcher;
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(catcher.boxes().empty());
}

// A run that ends while the close question is open makes it moot: the question closes itself, the
// window stays open (nothing was confirmed) and says why in the status bar.
TEST_F(ComputationControlsTest, TheCloseQuestionClosesItselfWhenTheRunEnds)
{
    startLongRun();
    // Ends the run once the question is up, and leaves the question unanswered.
    QString asked;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (asked.isEmpty() && open != nullptr && open->isVisible() && window.computeThread != nullptr) {
            asked = open->windowTitle();
            window.computeThread->finish();
        }
    });
    watcher.start(5);
    bool forced = false;
    // Only against a hang: a question that never closes is closed here, and the test fails.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* open = QApplication::activeModalWidget()) {
            forced = true;
            open->close();
        }
    });
    guard.start(RUN_LIMIT_MS);
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(forced);
    EXPECT_EQ(asked, "Computation running");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.computeThread, nullptr);
    EXPECT_TRUE(statusText().contains("window stays open")) << statusText().toStdString();
}

// The worker writes into the window's solution set, so a window going away ends it first.
TEST_F(ComputationControlsTest, WindowDestroyedDuringAComputationEndsTheWorkerFirst)
{
    auto* doomed = new WindowProbe;
    doomed->show();
    doomed->widget<QLineEdit>("maxLengthLineEdit")->setText("1000");
    QTest::mouseClick(doomed->widget<QPushButton>("computeButton"), Qt::LeftButton);
    ComputeThread* worker = doomed->computeThread.get();
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(waitUntil([worker] { return worker->getState() == ComputeThread::COMPUTING_LOCALLY; }, 5000));
    delete doomed;
    QTest::qWait(50); // a late finished() must find nobody to call
}

TEST_F(ComputationControlsTest, OutOfRangeOptionsAreCorrectedAndShown)
{
    struct Row
    {
        char const* what;
        char const* field;
        char const* typed;
        char const* shown;
    };
    Row const rows[] = {{"IVP accuracy above 0.1", "ivpAccuracy", "0.5", "1e-10"},
                        {"IVP accuracy of 0.05 is kept", "ivpAccuracy", "0.05", "0.05"},
                        {"IVP accuracy of 0", "ivpAccuracy", "0", "1e-10"},
                        {"negative IVP accuracy", "ivpAccuracy", "-1e-8", "1e-10"},
                        {"zero margin of 0 is kept", "zeroMargin", "0", "0"},
                        {"zero margin above 0.01", "zeroMargin", "0.02", "1e-10"},
                        {"negative zero margin", "zeroMargin", "-1", "1e-10"},
                        {"maximal length below 1", "maxLength", "0.5", "200"},
                        {"maximal determinant below 10", "maxDet", "5", "10"}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        field(row.field)->setText(row.typed);
        ComputationOptions options{window.widget<QLineEdit>("ivpAccuracyLineEdit")->text().toDouble(),
                                   window.widget<QLineEdit>("zeroMarginLineEdit")->text().toDouble(),
                                   window.widget<QLineEdit>("maxLengthLineEdit")->text().toDouble(),
                                   window.widget<QLineEdit>("maxDetLineEdit")->text().toDouble()};
        window.prepareCompiutation(options.ivpAccuracy, options.zeroMargin, options.maxLength, options.maxDet);
        EXPECT_EQ(field(row.field)->text(), row.shown);
    }
}

TEST_F(ComputationControlsTest, PortOutsideItsRangeIsRefusedBeforeAnyThreadExists)
{
    for (char const* port : {"80", "1023", "65536", "99999999999", "abc", ""}) {
        SCOPED_TRACE(port);
        field("port")->setText(port);
        ModalBoxCatcher catcher;
        click("computeRemoteButton");
        EXPECT_EQ(window.computeThread, nullptr);
        ASSERT_EQ(catcher.boxes().size(), 1u);
        EXPECT_EQ(catcher.boxes()[0].title, "Error");
        EXPECT_EQ(catcher.boxes()[0].text, "Port number has to be within [1024, 65535]");
        EXPECT_EQ(catcher.boxes()[0].icon, QMessageBox::Critical);
        expectEnabled(idleControls());
    }
}

TEST_F(ComputationControlsTest, PortsAtTheEdgesOfTheRangeStartAComputation)
{
    field("server")->setText("127.0.0.1");
    for (char const* port : {"1024", "65535"}) {
        SCOPED_TRACE(port);
        field("port")->setText(port);
        ModalBoxCatcher catcher;
        click("computeRemoteButton");
        ASSERT_NE(window.computeThread, nullptr);
        expectEnabled(runningControls(true));
        // Whatever may listen on these ports, the stop ends the run within half a second.
        click("stopRemoteButton");
        ASSERT_TRUE(waitForEnd());
        // Whatever the port leads to, it was not refused as a port.
        for (ModalBoxCatcher::Box const& box : catcher.boxes())
            EXPECT_NE(box.text, "Port number has to be within [1024, 65535]");
    }
}

// Every remote failure that can be provoked on this machine, reported once the worker has ended,
// with the status bar keeping the text of the last state reached.
TEST_F(ComputationControlsTest, RemoteFailuresAreReportedInErrorBoxes)
{
    useMesh(10, 10);
    struct Row
    {
        char const* what;
        char const* server;
        LoopbackServer::Behaviour behaviour;
        bool serverListens;
        char const* report;
        char const* lastState;
        double result = 2.5; // every critical length of a full reply
    };
    Row const rows[] = {{"unknown host", "quelmar-test.invalid", LoopbackServer::FULL_REPLY, false, "Server not found",
                         "Connecting to server..."},
                        {"nothing listening", "127.0.0.1", LoopbackServer::FULL_REPLY, false,
                         "Connection refused<br />(nothing listening on the provided server/port)",
                         "Connecting to server..."},
                        {"request rejected", "127.0.0.1", LoopbackServer::REJECT, true, "Request rejected by server",
                         "Waiting for acknowledgment from server..."},
                        {"connection lost while results arrive", "127.0.0.1", LoopbackServer::CLOSE_DURING_RESULTS,
                         true, "Error waiting for message<br />(connection lost)", "Waiting for results..."},
                        {"negative critical lengths", "127.0.0.1", LoopbackServer::FULL_REPLY, true,
                         "Invalid results from server", "Waiting for final acknowledgment...", -2.0}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<double> const results(window.model().getNumPoints(), row.result);
        std::unique_ptr<LoopbackServer> server;
        int port = LoopbackServer::unusedPort();
        if (row.serverListens) {
            server.reset(new LoopbackServer(row.behaviour, results, 1.0));
            port = server->getPort();
        }
        field("server")->setText(row.server);
        field("port")->setText(QString::number(port));
        window.statusBar()->clearMessage();

        ModalBoxCatcher catcher;
        click("computeRemoteButton");
        ASSERT_TRUE(waitForEnd());
        ASSERT_EQ(catcher.boxes().size(), 1u);
        EXPECT_EQ(catcher.boxes()[0].title, "Error");
        EXPECT_EQ(catcher.boxes()[0].text, row.report);
        EXPECT_EQ(catcher.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(statusText(), row.lastState);
        EXPECT_EQ(countComputed(), 0);
        expectEnabled(idleControls());
    }
}

TEST_F(ComputationControlsTest, RemoteResultsAreStoredWithoutABox)
{
    useMesh(10, 10);
    std::vector<double> results(window.model().getNumPoints());
    for (size_t index = 0; index < results.size(); ++index)
        results[index] = index % 5 == 0 ? -1.0 : 1.0 + index;
    LoopbackServer server(LoopbackServer::FULL_REPLY, results, 12.5);
    ASSERT_NO_FATAL_FAILURE(computeRemotelyWithoutABox(server.getPort()));
    // The server's time and the transfer's share of the full time.
    EXPECT_TRUE(field("compTime")->text().startsWith("12.5 + ")) << field("compTime")->text().toStdString();
    for (size_t index = 0; index < results.size(); ++index) {
        double const stored = window.model().getCriticalLength(static_cast<int>(index));
        if (results[index] == -1.0)
            EXPECT_TRUE(std::isnan(stored)) << index;
        else
            EXPECT_EQ(stored, results[index]) << index;
    }
}

// "Compute stability remotely" against the server program: the window stores the critical lengths
// that a computation of the same solution set in this process gives.
TEST_F(ComputationControlsTest, TheServerProgramComputesWhatALocalComputationDoes)
{
    useMesh(12, 12);
    ServerProcess server;
    ASSERT_TRUE(server.isListening());
    ASSERT_NO_FATAL_FAILURE(computeRemotelyWithoutABox(server.getPort()));

    SolutionSet local;
    double rod[19];
    window.model().getComputationParameters(rod);
    local.setupFromComputationParameters(12, 12, window.model().getParametrizType(), rod);
    local.computeData();
    const ComputationOptions options{ComputeThread::DEFAULT_IVP_ACCURACY, ComputeThread::DEFAULT_NON_ZERO,
                                     ComputeThread::DEFAULT_MAX_LENGTH, ComputeThread::DEFAULT_MAX_DET};
    computeAllCriticalLengths(local, options);
    int computed = 0;
    for (int index = 0; index < local.getNumPoints(); ++index) {
        double const expected = local.getCriticalLength(index);
        double const stored = window.model().getCriticalLength(index);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(stored)) << index;
        } else {
            EXPECT_EQ(stored, expected) << index;
            ++computed;
        }
    }
    EXPECT_GT(computed, 0);
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

// The options are corrected before the worker gets them: the server receives the corrected values.
TEST_F(ComputationControlsTest, RemoteComputationSendsTheOptionsAsShown)
{
    useMesh(4, 4);
    LoopbackServer server(LoopbackServer::FULL_REPLY, std::vector<double>(window.model().getNumPoints(), 2.5), 1.0);
    field("server")->setText("127.0.0.1");
    field("port")->setText(QString::number(server.getPort()));
    char const* const typed[][2] = {
        {"ivpAccuracy", "1e-8"}, {"zeroMargin", "0"}, {"maxLength", "50"}, {"maxDet", "1e30"}};
    for (auto const& option : typed)
        field(option[0])->setText(option[1]);

    ModalBoxCatcher catcher;
    click("computeRemoteButton");
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(catcher.boxes().empty());
    std::vector<unsigned char> const request = server.finishAndGetRequest();
    ASSERT_EQ(request.size(), size_t{LoopbackServer::REQUEST_SIZE});
    std::vector<unsigned char> expected;
    for (double value : {1e-8, 0.0, 50.0, 1e30})
        LoopbackServer::appendLittleEndian(expected, value);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), request.begin()));
}

TEST_F(ComputationControlsTest, StoppingARemoteComputationEndsItQuietly)
{
    LoopbackServer server(LoopbackServer::SILENT_AFTER_ACKNOWLEDGMENT, {}, 0.0);
    field("server")->setText("127.0.0.1");
    field("port")->setText(QString::number(server.getPort()));
    ModalBoxCatcher catcher;
    click("computeRemoteButton");
    ASSERT_TRUE(waitUntil([this] { return statusText() == "Waiting for results..."; }, 10000));

    click("stopRemoteButton");
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(catcher.boxes().empty());
    EXPECT_EQ(statusText(), "Computations terminated");
    expectEnabled(idleControls());
}

class ComputationFilesInWindowTest : public ComputationControlsTest
{
protected:
    QString path(char const* name) { return directory.filePath(name); }

    static std::string contents(QString const& fileName)
    {
        std::ifstream file(fileName.toStdString());
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    QTemporaryDir directory;
};

TEST_F(ComputationFilesInWindowTest, SavedFileHoldsTheOptionsAsShownAndTheSolutionSet)
{
    // Typed text is normalised; the fields show the values written.
    field("ivpAccuracy")->setText("1e-10");
    field("zeroMargin")->setText("2e-8");
    field("maxLength")->setText("200.0");
    window.fileAnswers << path("computation.txt");
    click("saveButton");

    EXPECT_EQ(window.askedCaptions, QStringList{"Choose file to save to"});
    std::ostringstream expected;
    expected << "           1e-10           2e-08             200           1e+60\n\n";
    window.model().saveComputationParameters(expected, 8);
    EXPECT_EQ(contents(path("computation.txt")), expected.str());
    EXPECT_EQ(field("zeroMargin")->text(), "2.0e-08");
    EXPECT_EQ(field("maxLength")->text(), "200");
}

TEST_F(ComputationFilesInWindowTest, CancelledDialogsDoNothing)
{
    ModalBoxCatcher catcher;
    field("maxLength")->setText("200.0");
    click("saveButton");
    click("readButton");
    EXPECT_EQ(window.askedCaptions, (QStringList{"Choose file to save to", "Choose file to read from"}));
    EXPECT_TRUE(directory.isValid());
    EXPECT_TRUE(QDir(directory.path()).isEmpty());
    EXPECT_EQ(field("maxLength")->text(), "200.0");
    EXPECT_TRUE(catcher.boxes().empty());
}

TEST_F(ComputationFilesInWindowTest, ReadingCriticalLengthsShowsOptionsMeshAndLengths)
{
    // A file from a stand-alone run on another mesh.
    SolutionSet other;
    other.setMeshParameters(5, 7);
    other.computeData();
    std::vector<double> lengths(other.getNumPoints());
    for (size_t index = 0; index < lengths.size(); ++index)
        lengths[index] = index % 4 == 0 ? -1.0 : 0.125 * index;
    ComputationOptions const options{1e-9, 2e-11, 150.0, 1e40};
    ASSERT_TRUE(writeCriticalLengthData(path("lengths.txt").toStdString(), options, other, lengths.data()));

    ModalBoxCatcher catcher;
    window.fileAnswers << path("lengths.txt");
    click("readButton");

    EXPECT_EQ(window.askedCaptions, QStringList{"Choose file to read from"});
    EXPECT_TRUE(catcher.boxes().empty());
    EXPECT_EQ(field("ivpAccuracy")->text(), "1e-09");
    EXPECT_EQ(field("zeroMargin")->text(), "2e-11");
    EXPECT_EQ(field("maxLength")->text(), "150");
    EXPECT_EQ(field("maxDet")->text(), "1e+40");
    EXPECT_EQ(window.widget<QSpinBox>("meshHDivSpinBox")->value(), 5);
    EXPECT_EQ(window.widget<QSpinBox>("meshVDivSpinBox")->value(), 7);
    ASSERT_EQ(window.model().getNumPoints(), static_cast<int>(lengths.size()));
    for (size_t index = 0; index < lengths.size(); ++index) {
        double const stored = window.model().getCriticalLength(static_cast<int>(index));
        if (lengths[index] == -1.0)
            EXPECT_TRUE(std::isnan(stored)) << index;
        else
            EXPECT_DOUBLE_EQ(stored, lengths[index]) << index; // written with 9 significant digits
    }
}

TEST_F(ComputationFilesInWindowTest, MissingOrShortFilesAreReportedAndLeaveTheWindowAsItWas)
{
    struct Row
    {
        char const* what;
        char const* contents; // nullptr: no file
        bool allOptionsRead;  // the options are shown as read before the rest fails
    };
    Row const rows[] = {{"missing file", nullptr, false},
                        {"empty file", "", false},
                        {"options cut short", "1e-9 2e-11\n", false},
                        {"options but no mesh", "1e-9 2e-11 150 1e40\n\n", true},
                        {"garbled option", "1e-9 abc 150 1e40\n\n 3 3\n", false}};
    int const numPoints = window.model().getNumPoints();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        QString const fileName = path("bad.txt");
        QFile::remove(fileName);
        if (row.contents != nullptr)
            std::ofstream(fileName.toStdString()) << row.contents;
        field("maxDet")->setText("1.0e+60");

        ModalBoxCatcher catcher;
        window.fileAnswers << fileName;
        click("readButton");
        ASSERT_EQ(catcher.boxes().size(), 1u);
        EXPECT_EQ(catcher.boxes()[0].text, "Not all (if any) of the expected data read!");
        EXPECT_EQ(window.model().getNumPoints(), numPoints);
        EXPECT_EQ(field("maxDet")->text(), row.allOptionsRead ? "1e+40" : "1.0e+60");
    }
}
}
