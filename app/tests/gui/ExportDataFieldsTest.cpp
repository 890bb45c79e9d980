// "Export data fields" in the main window: the mesh's 22 fields in the batch program's --fields
// format, in a file that appears only when complete.
#include "ModalBoxCatcher.h"
#include "TemporaryFolder.h"
#include "SolutionSetDialog.h"
#include "WindowProbe.h"

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QTimer>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Far beyond what the mesh's 42 critical lengths take.
int const COMPUTATION_LIMIT_MS = 120000;

std::vector<std::string> sortedNames(TemporaryFolder const& folder)
{
    std::vector<std::string> names = folder.names();
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray contentOf(std::string const& fileName)
{
    QFile file(QString::fromStdString(fileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ExportDataFieldsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void exportTo(std::string const& fileName)
    {
        window.fileAnswers << QString::fromStdString(fileName);
        window.widget<QAction>("exportFieldsAction")->trigger();
        ASSERT_TRUE(window.exported());
    }

    TemporaryFolder folder{"quelmar-export"};
    WindowProbe window;
};

} // namespace

// The batch program computes the critical lengths of the small mesh of a parameter file and writes
// its fields; the window is given the same rod, mesh and options in its form, computes the critical
// lengths itself and exports: the two files are the same, byte for byte.
TEST_F(ExportDataFieldsTest, EqualsTheBatchProgramsFieldsOutput)
{
    QString const program = QCoreApplication::applicationDirPath() + "/quelmar-compute";
    std::string const batchFields = folder.file("batch.csv");
    QProcess batch;
    batch.start(program, {"--threads", "2", "--fields", QString::fromStdString(batchFields),
                          QStringLiteral(QUELMAR_TEST_DATA_DIR "/small-mesh.txt"),
                          QString::fromStdString(folder.file("lengths.txt"))});
    ASSERT_TRUE(batch.waitForFinished(COMPUTATION_LIMIT_MS)) << program.toStdString();
    ASSERT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();

    // The values of small-mesh.txt.
    std::pair<char const*, char const*> const form[] = {{"k1", "1"},
                                                        {"k2", "1.5"},
                                                        {"k3", "1.2"},
                                                        {"k13", "0.5"},
                                                        {"k23", "0.6"},
                                                        {"uHat1", "0.7"},
                                                        {"uHat2", "-0.4"},
                                                        {"uHat3", "0.6"},
                                                        {"vHat1", "0"},
                                                        {"vHat2", "0"},
                                                        {"vHat3", "1"},
                                                        {"param1Min", "-10"},
                                                        {"param1Max", "10"},
                                                        {"param2Min", "0"},
                                                        {"param2Max", "1"},
                                                        {"ivpAccuracy", "1e-10"},
                                                        {"zeroMargin", "1e-10"},
                                                        {"maxLength", "3"},
                                                        {"maxDet", "1e60"}};
    for (auto const& [name, text] : form)
        window.widget<QLineEdit>((std::string(name) + "LineEdit").c_str())->setText(text);
    window.widget<QSpinBox>("meshHDivSpinBox")->setValue(6);
    window.widget<QSpinBox>("meshVDivSpinBox")->setValue(5);
    ModalBoxCatcher boxes;
    QTest::mouseClick(window.widget<QPushButton>("updateButton"), Qt::LeftButton);
    ASSERT_TRUE(window.regenerated());
    ASSERT_EQ(window.model().getNumPoints(), 42);
    QTest::mouseClick(window.widget<QPushButton>("computeButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return window.computeThread == nullptr; }, COMPUTATION_LIMIT_MS));
    ASSERT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text.toStdString();

    std::string const exported = folder.file("exported.csv");
    exportTo(exported);
    EXPECT_TRUE(boxes.boxes().empty());
    QByteArray const expected = contentOf(batchFields);
    ASSERT_GT(expected.count('\n'), 30);
    QByteArray const written = contentOf(exported);
    EXPECT_EQ(written, expected);
    // The first line that differs, for the failure message.
    QList<QByteArray> const writtenLines = written.split('\n');
    QList<QByteArray> const expectedLines = expected.split('\n');
    ASSERT_EQ(writtenLines.size(), expectedLines.size());
    for (int line = 0; line < expectedLines.size(); ++line)
        ASSERT_EQ(writtenLines[line].toStdString(), expectedLines[line].toStdString()) << "line " << line;
    EXPECT_EQ(sortedNames(folder), (std::vector<std::string>{"batch.csv", "exported.csv", "lengths.txt"}));
}

// A place that cannot be written gives an "Error" box naming the file, and leaves nothing behind:
// neither a file nor a temporary, and whatever stood at the name stays as it was.
TEST_F(ExportDataFieldsTest, AnUnwritablePlaceIsReportedAndLeavesNothing)
{
    ASSERT_EQ(mkdir(folder.file("directory").c_str(), 0777), 0);
    struct Case
    {
        std::string target;
        char const* what;
    };
    Case const cases[] = {
        {folder.file("missing/fields.csv"), "a folder that does not exist"},
        {folder.file("directory"), "a directory at the name"},
    };
    for (Case const& c : cases) {
        ModalBoxCatcher boxes;
        exportTo(c.target);
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.what;
        EXPECT_EQ(boxes.boxes()[0].title, "Error") << c.what;
        EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical) << c.what;
        EXPECT_TRUE(boxes.boxes()[0].text.contains(QString::fromStdString(c.target))) << c.what;
        EXPECT_EQ(sortedNames(folder), std::vector<std::string>{"directory"}) << c.what;
    }
    struct stat status;
    ASSERT_EQ(stat(folder.file("directory").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
}

// The export is written off the GUI thread: an event posted right after it started is answered while
// it still runs. Meanwhile the controls that would change the solution set are locked, a busy bar
// runs and the busy cursor stands over the main window only (a viewer keeps its own); afterwards the
// status bar says how many rows went where.
TEST_F(ExportDataFieldsTest, TheWindowAnswersWhileAnExportRunsAndSaysWhatItWrote)
{
    ModalBoxCatcher boxes;
    window.widget<QSpinBox>("meshHDivSpinBox")->setValue(300);
    window.widget<QSpinBox>("meshVDivSpinBox")->setValue(300);
    QTest::mouseClick(window.widget<QPushButton>("updateButton"), Qt::LeftButton);
    ASSERT_TRUE(window.regenerated());
    SolutionSetDialog* viewer = window.openSolutionSetViewer();

    std::string const fileName = folder.file("large.csv");
    window.fileAnswers << QString::fromStdString(fileName);
    window.widget<QAction>("exportFieldsAction")->trigger();
    bool answered = false;
    bool answeredWhileExporting = false;
    QTimer::singleShot(0, [&] {
        answered = true;
        answeredWhileExporting = window.isExporting();
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }, 60000));
    EXPECT_TRUE(answeredWhileExporting) << "answered before the export ended";
    if (window.isExporting()) {
        for (char const* name :
             {"updateButton", "computeButton", "computeRemoteButton", "readViewButton", "readButton"})
            EXPECT_FALSE(window.widget<QWidget>(name)->isEnabled()) << name;
        EXPECT_FALSE(window.widget<QAction>("exportFieldsAction")->isEnabled());
        EXPECT_EQ(window.cursor().shape(), Qt::BusyCursor);
        EXPECT_NE(viewer->cursor().shape(), Qt::BusyCursor);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    ASSERT_TRUE(window.exported());
    EXPECT_TRUE(boxes.boxes().empty());
    for (char const* name : {"updateButton", "computeButton", "computeRemoteButton", "readViewButton", "readButton"})
        EXPECT_TRUE(window.widget<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(window.widget<QAction>("exportFieldsAction")->isEnabled());
    EXPECT_NE(window.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(window.statusBar()->currentMessage(), "Wrote 90601 rows to " + QString::fromStdString(fileName));
    QFile file(QString::fromStdString(fileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int lines = 0;
    while (!file.readLine().isEmpty())
        ++lines;
    EXPECT_EQ(lines, 90601 + 1);
}

// The export is offered only while the mesh it would write stays: not during a regeneration (whose
// result replaces the mesh) nor during a stability computation.
TEST_F(ExportDataFieldsTest, ExportIsDisabledWhileARegenerationOrAComputationRuns)
{
    ModalBoxCatcher boxes;
    QAction* exportAction = window.widget<QAction>("exportFieldsAction");
    ASSERT_TRUE(exportAction->isEnabled());
    window.widget<QSpinBox>("meshHDivSpinBox")->setValue(400);
    QTest::mouseClick(window.widget<QPushButton>("updateButton"), Qt::LeftButton);
    if (window.isRegenerating())
        EXPECT_FALSE(exportAction->isEnabled());
    ASSERT_TRUE(window.regenerated());
    EXPECT_TRUE(exportAction->isEnabled());

    QTest::mouseClick(window.widget<QPushButton>("computeButton"), Qt::LeftButton);
    ASSERT_NE(window.computeThread, nullptr);
    EXPECT_FALSE(exportAction->isEnabled());
    QTest::mouseClick(window.widget<QPushButton>("stopButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return window.computeThread == nullptr; }, COMPUTATION_LIMIT_MS));
    EXPECT_TRUE(exportAction->isEnabled());
    EXPECT_TRUE(boxes.boxes().empty());
}
