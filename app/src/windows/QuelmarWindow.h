#pragma once

#include "SolutionSet.h"
#include "FieldsExport.h"
#include "SolutionSetRegeneration.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <set>
#include <string>
#include <vector>

struct ComputationOptions;
class ComputationProgress;
class ComputeThread;
class HelixDialog;
class QCloseEvent;
class QLineEdit;
class QMessageBox;
class SolutionSetDialog;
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
    static int const NUM_PARAM_LINE_EDITS = 15;

    // Builds the form and the solution set with its default rod; shows nothing.
    explicit QuelmarWindow(QWidget* parent = nullptr);
    ~QuelmarWindow() override;

    // Runs setupUi() and then makes the window visible. Start-up calls this instead of the
    // widget's own show().
    void show();
    // Fills the form from the solution set and makes all connections. Runs once, from show().
    void setupUi();

    // Unattended use (figures made from the command line): viewers opened from now on are laid out
    // and drawn like shown ones but never mapped to the screen, and error texts are collected for
    // takeReports() instead of shown in boxes.
    void setUnattended(bool unattended);
    // The error texts collected since the last call, as plain text.
    QStringList takeReports();
    // Replaces all viewers and the working state by the layout in fileName. A file that is not a
    // layout is reported and refused (false) before anything changes.
    bool openLayout(QString const& fileName);
    // Options and critical lengths (with the rod and mesh they belong to) from a file that a
    // computation wrote; false, with a report, when the file is not one.
    bool readCriticalLengthFile(QString const& fileName);

protected slots:
    // "Update": reads the rod, ranges and mesh from the form, regenerates the solution set if any
    // of them changed, and writes back what the solution set accepted. The regeneration runs off
    // the GUI thread (see startRegeneration); an Update while one runs is done after it.
    void update();
    // Switches to the parametrization chosen in the combo box and regenerates, off the GUI thread.
    void updateParametrization();
    // Refreshes the open viewers after the solution set changed: solution-set viewers are rebuilt
    // when it was regenerated and recoloured otherwise; helix viewers are moved onto the mesh and
    // redrawn; the markers are refreshed.
    void updateDialogs(bool solSetRegenerated);
    // "Save viewers": the window, the rod, the computation options and every open viewer in a file.
    void saveView();
    // "Open viewers from file": replaces all viewers and the working state by a saved layout. A
    // file that is not a layout is refused before anything changes.
    void readView();
    // Reports a rod or data-file status in an "Error" box; accepted statuses show nothing.
    void showParamError(SolutionSet::ParamUpdateStatus paramUpdateStatus);
    // Rewrites every numeric field as the number it parses to; with conn, first connects each
    // field so that finishing an edit in it normalises the form again.
    void validateInput(bool conn);
    void validateInput();

    // The viewers: opened by the buttons and by layout files, forgotten when they close. Picks
    // and marker moves in a solution-set viewer act on the selected helix viewer.
    void addNewSolutionSet();
    void solutionSetClosed(SolutionSetDialog* dialog);
    void markerMoved(SolutionSet::MoveDirection direction);
    void pickedPoint(int index);
    SolutionSetDialog* createSolutionSet();
    void addNewHelix();
    void helixClosed(HelixDialog* dialog);
    void helixSelected(HelixDialog* dialog);
    // A helix viewer on point index; it becomes the only selected one.
    HelixDialog* createHelix(int index);
    HelixDialog* createHelix();
    // Closes every solution-set viewer, then every helix viewer. While a computation runs, first asks
    // whether to stop it and quit (the close waits for the worker's end) or to keep the window open.
    void closeEvent(QCloseEvent* event) override;

    // The stability computation: started on this machine or on a server, polled, stopped, and
    // ended when the worker has finished.
    void computeLocally();
    void computeRemotely();
    // "Save data for computation": the options and the solution set in a file for a stand-alone run.
    void saveComputationParameters();
    // "Read computed critical lengths": options and critical lengths from a file such a run wrote.
    void readCriticalLengthData();
    // "Export data fields": the current mesh's 22 fields as CSV (the batch program's --fields
    // format) in a chosen file, which appears only when complete. Written off the GUI thread under a
    // busy bar and a busy cursor over this window, with the controls that would change the solution
    // set locked; "Wrote N rows to FILE" follows in the status bar, a failure in a box.
    void exportDataFields();
    void finishExport(bool written, QString const& reason);
    // Shows the worker's progress and elapsed time, recolours the viewers that show critical
    // lengths, and re-arms itself while a computation runs.
    void updateComputationStatus();
    // Asks the worker to stop and blocks until it has ended.
    void stopComputation();
    // Runs on the GUI thread after the worker has finished: reports a failure, deletes the worker
    // and gives the controls back.
    void computationStopped();

protected:
    // The MoveDirection value that means no move.
    static constexpr SolutionSet::MoveDirection NO_MOVE = static_cast<SolutionSet::MoveDirection>(-1);

    // Shows point index (negative: the viewer's own point) in a helix viewer and redraws it.
    void updateHelix(HelixDialog* dialog, int index);
    // Makes selected (if any) the only selected helix viewer, or with a direction moves the
    // selected viewers one step; then rebuilds the markers of every solution-set viewer.
    void updateMarkers(HelixDialog* selected, SolutionSet::MoveDirection direction);

    // Corrects out-of-range options in place and shows each corrected value in its field.
    void prepareCompiutation(double& ivpAccuracy, double& zeroMargin, double& maxLength, double& maxDet);
    // Starts the created worker and the status polls.
    void startCompiutation();

    // What a file dialog offers: its name filters ("CSV (*.csv)") and the suffix a saved name
    // without one gets.
    struct FileKind
    {
        QString filter;
        QString suffix;
    };
    static FileKind const LAYOUT_FILES;
    static FileKind const COMPUTATION_FILES;
    static FileKind const CRITICAL_LENGTH_FILES;
    static FileKind const CSV_FILES;
    // The file chosen in a save or open dialog starting in "./", or an empty name when cancelled.
    // Tests answer through these instead of a dialog.
    virtual QString chooseFileToSave(QString const& caption, FileKind const& kind = FileKind());
    virtual QString chooseFileToOpen(QString const& caption, FileKind const& kind = FileKind());
    // With viewers open, asks whether a layout may replace them (Replace / Cancel); true to go on.
    virtual bool confirmReplaceViewers();

    // Writes the solution set's rod, ranges and mesh size into the form and enables exactly the
    // rod fields the current parametrization reads.
    void setUiFromSolutionSet();
    // The same from any solution set: a regeneration shows its new configuration at once.
    void showInForm(SolutionSet const& set);

    // The form; tests and other windows reach its widgets by their object names.
    std::unique_ptr<Ui_QuelmarWindow> ui;
    SolutionSet solutionSet;
    QLineEdit* paramLineEdits[NUM_PARAM_LINE_EDITS];
    // The open viewers, in pointer order; the viewers are Qt children and delete themselves.
    std::set<HelixDialog*> helixDialogs;
    std::set<SolutionSetDialog*> solutionSetDialogs;
    // The running computation; null when none runs.
    std::unique_ptr<ComputeThread> computeThread;
    // Milliseconds between status polls; 0 when no computation runs, which ends the polls.
    int statusInterval = 0;
    // The progress bar in the status bar while a computation runs; a child of the status bar.
    ComputationProgress* computationProgress;
    // The solution set being computed off the GUI thread.
    SolutionSetRegeneration regeneration;
    // The data fields being written off the GUI thread; declared after the solution set it reads, so
    // that it ends first.
    FieldsExport fieldsExport;

private:
    // "Save viewers" after a computation: the critical lengths go into a critical-length file beside
    // the layout (ViewerLayoutFile::criticalLengthFileBeside), so that the layout's figures keep
    // them. Returns the file's name for the layout; empty when there are none or they could not be
    // written (said in a message).
    QString saveCriticalLengthsBeside(QString const& layoutFile);

    // Computes the prepared solution set off the GUI thread under a busy cursor, with the controls
    // that read or change the solution set locked; the viewers keep showing the current one.
    void startRegeneration(std::unique_ptr<SolutionSet> next);
    // Swaps the computed solution set in, gives the controls back, refreshes form and viewers and
    // reports the mesh check; then runs an Update asked for meanwhile. Waits for the computation
    // when called before it has finished (nothing to do when none is pending).
    void finishRegeneration();
    // Locks the controls that would change the solution set while an export reads it, with a busy
    // cursor over this window and a busy bar; or unlocks them.
    void setExportRunning(bool running);
    // Locks or unlocks the controls that read or change the solution set during a regeneration.
    void setRegenerationRunning(bool running);
    // Reports a mesh that fails its check, or that the mesh was regenerated.
    void reportMeshCheck();
    // The stability computation's option defaults, server and port.
    void showComputationDefaults();
    void connectEditingFinished(QLineEdit* field);
    double valueOf(QLineEdit const* field) const;
    void connectComputationButtons();
    // The four options as the fields show them, corrected before a computation.
    ComputationOptions readAndPrepareOptions();
    // Locks every control that could change the solution set while a computation runs (remote
    // tells which stop button to offer), or unlocks them all.
    void setComputationRunning(bool running, bool remote);
    void showError(QString const& text);
    // The "Error" box of a saver that failed: what it wrote, the file and the system's reason.
    void showWriteError(QString const& what, QString const& fileName, std::string const& reason);
    // The running computation's progress in the bar: points of a local run, steps of a remote one.
    void showComputationProgress();
    // Asks whether to stop the running computation and quit; true when the answer is to quit. The
    // question closes itself (false) when the run ends before it is answered.
    bool confirmStopAndQuit();
    // The first selected helix viewer in set order, or null.
    HelixDialog* firstSelectedHelix() const;
    // Closes every viewer through its own close, so that each leaves its set at once.
    void closeAllViewers();
    // The rod fields in the order of the layout file's rod keys.
    std::vector<QLineEdit*> layoutRodFields() const;
    // The rod as read from the form, before the model validated it.
    struct TypedRod
    {
        mathora::Matrix3<double> K;
        mathora::Vector3<double> uHat;
        mathora::Vector3<double> vHat;
    };
    // Status notes for every value the model took other than typed: the rod fields it reads, and
    // the ranges (typed in the order par1Min, par1Max, par2Min, par2Max).
    void noteRodCorrections(TypedRod const& typed, SolutionSet const& accepted);
    void noteRangeCorrections(double const typed[4], SolutionSet const& accepted);
    void noteCorrection(QString const& name, double typed, double accepted);
    // Every numeric field of the form refuses in place what is not a finite number in its range.
    void installFieldChecks();
    // The rod and range fields, which Update reads; the four computation options.
    std::vector<QLineEdit*> formFields() const;
    std::vector<QLineEdit*> optionFields() const;
    // When one of the fields holds a refused text: says why in the status bar (and in the reports
    // when unattended), puts the cursor there and returns true, so that nothing is computed.
    bool refusesInput(std::vector<QLineEdit*> const& fields);
    static bool isAccepted(QLineEdit const* field);
    // The parametrization and divisions of the solution set's mesh.
    struct MeshShape
    {
        SolutionSet::ParametrizType type;
        int hDiv;
        int vDiv;
    };
    MeshShape meshShape() const;
    // After the solution set changed from a mesh of the old shape: every helix viewer shows the node
    // nearest to its chosen parameters (a status note counts those outside the new ranges), or, under
    // another parametrization, keeps its row and column.
    void keepHelixViewers(MeshShape const& old);
    // Shows text in the status bar, followed by the notes gathered since the last message (then
    // without a time-out).
    void showStatusWithNotes(QString const& text, int timeoutMs);
    // Enables the two compute buttons when enable is true and the mesh passed its check; a failed
    // mesh's reason is their tooltip.
    void enableComputeButtons(bool enable);

    // One timer carries the chain of status polls, so a new computation never adds a second chain.
    QTimer statusTimer;
    // Helix viewers opened so far: each new one takes the next colour of the marker palette.
    int newHelixViewers = 0;
    // The question asked on closing during a computation, while it is open.
    QMessageBox* quitQuestion = nullptr;
    // The file of the running export.
    QString exportFileName;
    // See setUnattended(); reports holds the error texts collected meanwhile.
    bool unattended = false;
    QStringList reports;
    // An Update asked for while a regeneration runs.
    bool updateQueued = false;
    // What the window did in the user's place (a helix viewer moved to the nearest node, a value the
    // model corrected), told with the next status message.
    QStringList statusNotes;
    // The compute buttons' own tooltips, given back when a failed mesh's reason no longer holds.
    QHash<QWidget*, QString> computeToolTips;
};
