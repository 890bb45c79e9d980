#ifndef QUELMAR_QUELMARWINDOW_H
#define QUELMAR_QUELMARWINDOW_H

#include "SolutionSet.h"

#include <QMainWindow>

#include <memory>

class QLineEdit;
class Ui_QuelmarWindow;

// The main window: the rod, parametrization and mesh of the program's one solution set on the
// "Parameters" tab, the stability computation controls on the "Critical length computations" tab,
// and the buttons that update the solution set and open viewers.
class QuelmarWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The 15 rod fields: K row by row, then uHat and vHat. Index i matches flag i of the
    // parametrization's used inputs.
    static const int NUM_PARAM_LINE_EDITS = 15;

    // Builds the form and the solution set with its default rod; shows nothing.
    explicit QuelmarWindow(QWidget* parent = nullptr);
    ~QuelmarWindow() override;

    // Runs setupUi() and then makes the window visible. Start-up calls this instead of the
    // widget's own show().
    void show();
    // Fills the form from the solution set and makes all connections. Runs once, from show().
    void setupUi();

protected slots:
    // "Update": reads the rod, ranges and mesh from the form, regenerates the solution set if any
    // of them changed, and writes back what the solution set accepted.
    void update();
    // Switches to the parametrization chosen in the combo box and regenerates at once.
    void updateParametrization();
    // Refreshes the open viewers after an update; rebuilt when regenerated, recoloured otherwise.
    void updateDialogs(bool solSetRegenerated);
    // Reports a rod or data-file status in an "Error" box; accepted statuses show nothing.
    void showParamError(SolutionSet::ParamUpdateStatus paramUpdateStatus);
    // Rewrites every numeric field as the number it parses to; with conn, first connects each
    // field so that finishing an edit in it normalises the form again.
    void validateInput(bool conn);
    void validateInput();

protected:
    // Writes the solution set's rod, ranges and mesh size into the form and enables exactly the
    // rod fields the current parametrization reads.
    void setUiFromSolutionSet();

    // The form; tests and other windows reach its widgets by their object names.
    std::unique_ptr<Ui_QuelmarWindow> ui;
    SolutionSet solutionSet;
    QLineEdit* paramLineEdits[NUM_PARAM_LINE_EDITS];

private:
    // Recomputes every field of the solution set and reports a mesh that fails its check.
    void regenerate();
    // The stability computation's option defaults, server and port.
    void showComputationDefaults();
    void connectEditingFinished(QLineEdit* field);
    double valueOf(QLineEdit const* field) const;
};

#endif
