// A scripted export of the data fields of a 1000 x 1000 mesh from the main window under an X server
// (a virtual one will do): the export's wall time and how late the GUI thread answers a posted event
// meanwhile, once with the CSV written on the GUI thread itself (as "Export data fields" did before
// it moved off it) and once through the window's action, which writes it on a thread of its own.
// Prints one line per figure; the optional argument is the folder the files are written to (removed
// afterwards; default: the system's temporary folder).
#include "FieldsCsv.h"
#include "LatencyProbe.h"
#include "NodeClasses.h"
#include "QuelmarWindow.h"

#include <orvista/OffscreenGLContext.h>

#include <Inventor/Qt/SoQt.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstdio>
#include <string>

namespace {

int const MESH_DIVISIONS = 1000;
int const PROBE_PERIOD_MS = 10;

class MeasuredWindow : public QuelmarWindow
{
public:
    using QuelmarWindow::fieldsExport;
    using QuelmarWindow::regeneration;
    SolutionSet const& model() const { return solutionSet; }
    QString answer;

protected:
    QString chooseFileToSave(QString const&, FileKind const&) override { return answer; }
};

void print(char const* what, double seconds, LatencyProbe::Summary const& s)
{
    std::printf("%-34s %6.2f s   answer: samples %5d  mean %8.1f ms  p95 %8.1f ms  max %8.1f ms\n", what, seconds,
                s.samples, s.meanMs, s.p95Ms, s.maxMs);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    SoQt::init(argc, argv, "ExportResponsivenessRun");
    OffscreenGLContext::install();
    registerNodeClasses();
    QString const folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();

    MeasuredWindow window;
    window.show();
    window.findChild<QSpinBox*>("meshHDivSpinBox")->setValue(MESH_DIVISIONS);
    window.findChild<QSpinBox*>("meshVDivSpinBox")->setValue(MESH_DIVISIONS);
    QTest::mouseClick(window.findChild<QPushButton*>("updateButton"), Qt::LeftButton);
    while (window.regeneration.isPending())
        QTest::qWait(20);
    QTest::qWait(500);

    QString const onGuiThread = folder + "/export-on-gui-thread.csv";
    {
        LatencyProbe probe(PROBE_PERIOD_MS);
        probe.start();
        QElapsedTimer clock;
        clock.start();
        std::string reason;
        writeFieldsCsvFile(QFile::encodeName(onGuiThread).toStdString(), window.model(), reason);
        double const seconds = clock.elapsed() / 1000.0;
        // The events posted meanwhile are answered now.
        QTest::qWait(2 * PROBE_PERIOD_MS);
        probe.stop();
        print("export on the GUI thread", seconds, probe.summary());
    }

    window.answer = folder + "/export-off-gui-thread.csv";
    {
        LatencyProbe probe(PROBE_PERIOD_MS);
        probe.start();
        QElapsedTimer clock;
        clock.start();
        window.findChild<QAction*>("exportFieldsAction")->trigger();
        while (window.fieldsExport.isRunning())
            QTest::qWait(5);
        double const seconds = clock.elapsed() / 1000.0;
        probe.stop();
        print("export off the GUI thread", seconds, probe.summary());
    }
    QFile::remove(onGuiThread);
    QFile::remove(window.answer);
    return 0;
}
