#include "FigureRenderer.h"

#include "HelixDialog.h"
#include "QuelmarWindow.h"
#include "RenderCommandLine.h"
#include "SolutionSetDialog.h"

#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/SbViewportRegion.h>

#include <QCoreApplication>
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

FigureRenderer::FigureRenderer(QuelmarWindow& window, std::ostream& output, std::ostream& errors)
    : window(window), output(output), errors(errors)
{
}

int FigureRenderer::run(RenderCommandLine const& commandLine)
{
    window.setUnattended(true);
    if (!window.openLayout(commandLine.getLayoutFile()))
        return fail(INPUT_ERROR, "cannot read " + quoted(commandLine.getLayoutFile()) + ": not a viewer-layout file");
    // The layout's own messages (a rod the solution set corrected) do not stop the figures.
    for (QString const& report : window.takeReports())
        errors << PROGRAM << "note: " << report.toStdString() << std::endl;
    QString const& lengths = commandLine.getCriticalLengthFile();
    if (!lengths.isEmpty() && !window.readCriticalLengthFile(lengths))
        return fail(INPUT_ERROR, "cannot read " + quoted(lengths) + windowReports());

    // Viewers are the window's children in the order they were opened, which is the file's.
    QList<SoQtGeneralViewer*> viewers;
    for (SolutionSetDialog* dialog : window.findChildren<SolutionSetDialog*>(QString(), Qt::FindDirectChildrenOnly))
        viewers << dialog->getViewer();
    for (HelixDialog* dialog : window.findChildren<HelixDialog*>(QString(), Qt::FindDirectChildrenOnly))
        viewers << dialog->getViewer();
    if (viewers.isEmpty())
        return fail(INPUT_ERROR, quoted(commandLine.getLayoutFile()) + " holds no viewers to render");
    // Lets the viewers take the sizes the layout gave them.
    QCoreApplication::processEvents();
    for (int n = 0; n < viewers.size(); ++n) {
        QString const path = commandLine.getOutputPrefix() + "-" + QString::number(n + 1) + "." + FORMAT;
        if (!renderViewer(viewers[n], path, commandLine))
            return fail(OUTPUT_ERROR, "cannot render or write " + quoted(path));
        output << path.toStdString() << std::endl;
    }
    return SUCCESS;
}

bool FigureRenderer::renderViewer(SoQtGeneralViewer* viewer, QString const& path, RenderCommandLine const& commandLine)
{
    int width = commandLine.getWidth();
    int height = commandLine.getHeight();
    if (width == 0 || height == 0) {
        SbVec2s const view = viewer->getViewportRegion().getViewportSizePixels();
        width = view[0];
        height = view[1];
    }
    return viewer->renderToFile(path, FORMAT, width, height);
}

QString FigureRenderer::windowReports()
{
    QStringList const reports = window.takeReports();
    return reports.isEmpty() ? QString() : ": " + reports.join(' ');
}

int FigureRenderer::fail(int status, QString const& message)
{
    errors << PROGRAM << message.toStdString() << std::endl;
    return status;
}
