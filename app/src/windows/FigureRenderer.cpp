/*
 * Drives a batch rendering run from a command line: run() opens the layout in the unattended
 * window, optionally reads critical lengths, pairs each viewer with a reason its figure would be
 * empty, and writes one PNG per viewer. Input failures stop the run before any figure is written;
 * an unwritable figure stops it at once; an empty field only skips that figure. Every failure goes
 * through fail(), which prints one prefixed line and hands back the status to return.
 */
#include "FigureRenderer.h"

#include "FieldRange.h"
#include "HelixDialog.h"
#include "QuelmarWindow.h"
#include "RenderCommandLine.h"
#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"
#include "SolutionSetDialog.h"
#include "ViewerLayoutFile.h"
#include "SolutionSetMesh.h"

#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/SbViewportRegion.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <ostream>

namespace {
char const* const PROGRAM = "Quelmar: ";
QString const FORMAT = QStringLiteral("png");

QString quoted(QString const& text)
{
    return "'" + text + "'";
}
} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): standard output, then standard error
FigureRenderer::FigureRenderer(QuelmarWindow& window, std::ostream& output, std::ostream& errors)
    : window(window), output(output), errors(errors)
{
}

int FigureRenderer::run(RenderCommandLine const& commandLine)
{
    window.setUnattended(true);
    // The file is checked before the window opens it; the window's own reports become the reason
    // only when the check passes and opening still fails.
    QString const layoutFault = ViewerLayoutFile::findFault(commandLine.getLayoutFile());
    if (!layoutFault.isEmpty() || !window.openLayout(commandLine.getLayoutFile()))
        return fail(INPUT_ERROR, "cannot read " + quoted(commandLine.getLayoutFile()) + ": "
                                     + (layoutFault.isEmpty() ? windowReports() : layoutFault));
    // The layout's own messages (a rod the solution set corrected) do not stop the figures.
    for (QString const& report : window.takeReports())
        errors << PROGRAM << "note: " << report.toStdString() << std::endl;
    QString const& lengths = commandLine.getCriticalLengthFile();
    if (!lengths.isEmpty()) {
        // Opening the file here first lets an unreadable file be reported with the system's
        // reason; the window's reports explain only a file that opens but is not a critical-length
        // file.
        QFile file(lengths);
        if (!file.open(QIODevice::ReadOnly))
            return fail(INPUT_ERROR, "cannot read " + quoted(lengths) + ": " + file.errorString());
        if (!window.readCriticalLengthFile(lengths))
            return fail(INPUT_ERROR,
                        "cannot read " + quoted(lengths) + ": not a critical-length file: " + windowReports());
    }

    // Viewers are the window's children in the order they were opened, which is the file's.
    QList<SoQtGeneralViewer*> viewers;
    // Per viewer: why its figure would be empty (nothing for a helix viewer).
    QStringList missing;
    // Direct children only; missing is filled in step with viewers, so missing[n] always belongs
    // to viewers[n].
    for (SolutionSetDialog* dialog : window.findChildren<SolutionSetDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (SoSolutionSetScene* scene = dialog->getSolutionSetScene())
            scene->setPointScale(static_cast<float>(commandLine.getScale()));
        viewers << dialog->getViewer();
        missing << missingValues(dialog);
    }
    for (HelixDialog* dialog : window.findChildren<HelixDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
        viewers << dialog->getViewer();
        // An empty reason: helix viewers are always rendered.
        missing << QString();
    }
    if (viewers.isEmpty())
        return fail(INPUT_ERROR, quoted(commandLine.getLayoutFile()) + " holds no viewers to render");
    // Lets the viewers take the sizes the layout gave them.
    QCoreApplication::processEvents();
    int status = SUCCESS;
    // With prefix "out", the second viewer goes to "out-2.png".
    for (int n = 0; n < viewers.size(); ++n) {
        QString const path = commandLine.getOutputPrefix() + "-" + QString::number(n + 1) + "." + FORMAT;
        // An empty figure records NO_VALUES and lets the remaining viewers render; a later empty
        // one sets the same status again.
        if (!missing[n].isEmpty()) {
            status = fail(NO_VALUES, quoted(path) + " not written: " + missing[n]);
            continue;
        }
        // A write failure returns at once, so viewers after it are not attempted.
        if (!renderViewer(viewers[n], path, commandLine))
            return fail(OUTPUT_ERROR, "cannot render or write " + quoted(path) + ": " + outputFault(path));
        output << path.toStdString() << std::endl;
    }
    return status;
}

QString FigureRenderer::missingValues(SolutionSetDialog* dialog)
{
    SoSolutionSetScene* scene = dialog->getSolutionSetScene();
    // A dialog without a scene, solution set or mesh yields no reason and is rendered as it is.
    SolutionSetMesh* mesh = scene && scene->getSolutionSet() ? scene->getSolutionSet()->getSolutionSetMesh() : nullptr;
    if (!mesh)
        return QString();
    SolutionSet const& set = *mesh->getSolutionSet();
    auto name = [](int field) { return quoted(QString::fromStdString(SolutionSet::DATA_FIELD_NAMES[field])); };
    int const colourField = scene->getMaterialDataField();
    QString const remedy = " (critical lengths are saved beside a layout saved after a computation, or read with "
                           "--critical-lengths)";
    auto because = [&](int field) { return field == SolutionSet::CRITICAL_LENGTH ? remedy : QString(); };
    // The colour field only needs some value, while each of the three space fields needs a finite
    // one.
    if (!FieldRange::of(set, static_cast<SolutionSet::DataField>(colourField)).anyValue)
        return "the colour field " + name(colourField) + " has no values" + because(colourField);
    for (int c = 0; c < 3; ++c) {
        SolutionSet::DataField const field = mesh->getCoord(c);
        if (!FieldRange::of(set, field).found)
            return "the space field " + name(field) + " has no finite values" + because(field);
    }
    return QString();
}

bool FigureRenderer::renderViewer(SoQtGeneralViewer* viewer, QString const& path, RenderCommandLine const& commandLine)
{
    int width = commandLine.getWidth();
    int height = commandLine.getHeight();
    // Either dimension left at 0 makes both come from the viewer's current viewport, which is the
    // size the layout gave it.
    if (width == 0 || height == 0) {
        SbVec2s const view = viewer->getViewportRegion().getViewportSizePixels();
        width = view[0];
        height = view[1];
    }
    return viewer->renderToFile(path, FORMAT, width, height);
}

QString FigureRenderer::windowReports()
{
    return window.takeReports().join(' ');
}

QString FigureRenderer::outputFault(QString const& path)
{
    bool const existed = QFileInfo::exists(path);
    QFile file(path);
    // Appending tests writability without truncating an image already there; a file created only
    // by this test is removed again.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return file.errorString();
    file.close();
    if (!existed)
        file.remove();
    return QStringLiteral("the off-screen renderer failed");
}

int FigureRenderer::fail(int status, QString const& message)
{
    errors << PROGRAM << message.toStdString() << std::endl;
    return status;
}
