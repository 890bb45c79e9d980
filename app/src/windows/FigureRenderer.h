#pragma once

#include <QString>

#include <iosfwd>

class QuelmarWindow;
class RenderCommandLine;
class SoQtGeneralViewer;
class SolutionSetDialog;

// Figures without clicking: opens a viewer layout in a window that stays unattended (its viewers
// are never mapped to the screen), reads critical lengths if asked, and renders every viewer off
// screen through the viewer's own screenshot rendering to PREFIX-<n>.png: the solution-set viewers
// first, then the helix viewers, each in the order of the layout file, n counting from 1. A
// solution-set viewer whose colour or space field has no values (critical lengths never computed
// nor read) is not rendered: an empty figure must not pass for one; the others are, and the run
// ends with NO_VALUES.
class FigureRenderer
{
public:
    // Exit statuses, as the batch program's.
    enum Status {
        SUCCESS = 0,
        INPUT_ERROR = 1, // a layout or critical-length file that cannot be read
        USAGE_ERROR = 2,
        OUTPUT_ERROR = 3, // a figure that could not be written
        NO_VALUES = 4     // a solution-set viewer whose colour or space field has no values
    };

    // The window must have run its setupUi(); it is borrowed. Errors go to errors as one line each,
    // the names of the figures written to output.
    FigureRenderer(QuelmarWindow& window, std::ostream& output, std::ostream& errors);

    int run(RenderCommandLine const& commandLine);

private:
    bool renderViewer(SoQtGeneralViewer* viewer, QString const& path, RenderCommandLine const& commandLine);
    // Why the viewer's figure would show nothing to read: the colour field without any value or a
    // space field without any finite value, named; empty when it has them.
    static QString missingValues(SolutionSetDialog* dialog);
    // The window's collected error texts on one line; empty when there are none.
    QString windowReports();
    // Why an image could not be written at path: the system's reason when the file cannot be opened
    // for writing (a missing or read-only folder), else the renderer's failure.
    static QString outputFault(QString const& path);
    int fail(int status, QString const& message);

    QuelmarWindow& window;
    std::ostream& output;
    std::ostream& errors;
};
