/*
 * The main window holds the one solution set and the form that describes its rod, ranges and mesh,
 * and keeps the sets of open solution-set and helix viewers in step with it. An Update reads the
 * form into a copy of the solution set, which a background regeneration rebuilds;
 * finishRegeneration() swaps it in, carries the helix viewers over and refreshes every viewer. A
 * ComputeThread fills in critical lengths locally or remotely while a single-shot timer polls its
 * state. Controls that would change the solution set are disabled while a regeneration,
 * computation or export runs. In unattended mode errors are collected as plain-text reports
 * instead of message boxes.
 */
#include "QuelmarWindow.h"

#include "ComputationOptions.h"
#include "ComputationProgress.h"
#include "ComputationStatusText.h"
#include "ComputationFiles.h"
#include "ComputeThread.h"
#include "ControlToolTips.h"
#include "FieldRange.h"
#include "FieldText.h"
#include "FieldsExport.h"
#include "FieldsCsv.h"
#include "HelixDialog.h"
#include "MarkerPalette.h"
#include "MeshPlace.h"
#include "NumberFieldCheck.h"
#include "ParamStatusText.h"
#include "SafeOutputFile.h"
#include "SafeSettingsFile.h"
#include "ServerPort.h"
#include "SoHelix.h"
#include "SoHelixScene.h"
#include <orvista/SoQtGeneralViewer.h>
#include "SoSolutionSetScene.h"
#include "SolutionSetDialog.h"
#include "ViewerLayoutFile.h"
#include "ui_QuelmarWindow.h"

#include <mathora/Matrix3.h>
#include <mathora/Vector3.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cfloat>
#include <fstream>

namespace {
QString const ERROR_TITLE = QStringLiteral("Error");
QString const MESH_ERROR_TEXT = QStringLiteral(
    "Error during mesh geretarion<br />(some points do not satisfy the original equation)");
QString const SAVE_CAPTION = QStringLiteral("Choose file to save to");
QString const OPEN_CAPTION = QStringLiteral("Choose file to read from");
QString const EXPORT_CAPTION = QStringLiteral("Choose file to export the data fields to");
QString const START_DIRECTORY = QStringLiteral("./");
QString const REGENERATING_TEXT = QStringLiteral("Regenerating the solution set...");
QString const REGENERATING_TITLE = QStringLiteral("Regenerating the solution set");
QString const FAILED_MESH_TIP = QStringLiteral("The mesh failed its check (some points do not satisfy the equation): "
                                               "change the rod or the ranges and press Update");
// How long, in milliseconds, "Mesh regenerated" stays in the status bar; "Incorrect mesh" is shown
// with no timeout.
int const MESH_REGENERATED_MS = 1000;
QString const OUT_OF_MEMORY_TEXT = QStringLiteral("Not enough memory for the mesh: the solution set was kept");
// The rod fields' names in the order of paramLineEdits, and the range fields' names.
QString const ROD_FIELD_NAMES[QuelmarWindow::NUM_PARAM_LINE_EDITS] = {"K11",   "K12",   "K13",   "K21",   "K22",
                                                                      "K23",   "K31",   "K32",   "K33",   "uHat1",
                                                                      "uHat2", "uHat3", "vHat1", "vHat2", "vHat3"};
QString const RANGE_FIELD_NAMES[] = {"param. 1 min", "param. 1 max", "param. 2 min", "param. 2 max"};
// Interval between polls of a running computation's state, in milliseconds.
int const STATUS_POLL_MS = 700;
int const MAX_THREADS_PER_CORE = 4;
// The steps of a remote computation: connecting, sending, the acknowledgment, the results, the final
// acknowledgment.
int const REMOTE_STEPS = ComputeThread::WAITING_FOR_FINAL_ACKNOWLEDGMENT - ComputeThread::CONNECTING + 1;
QString const PROGRESS_TITLE = QStringLiteral("Critical lengths:");
QString const QUIT_TITLE = QStringLiteral("Computation running");
QString const QUIT_TEXT = QStringLiteral("A stability computation is still running.<br />"
                                         "Stop it and quit? The critical lengths computed so far are not saved.");
QString const EXPORTING_TITLE = QStringLiteral("Exporting the data fields");
QString const EXPORTING_TEXT = QStringLiteral("Exporting the data fields to %1...");
QString const REPLACE_TITLE = QStringLiteral("Open viewers from file");
QString const QUIT_BUTTON_TEXT = QStringLiteral("Stop and quit");

// Converts the name to the 8-bit encoding QFile uses for file names, for the std::string based
// file helpers and std streams.
std::string localFileName(QString const& fileName)
{
    return QFile::encodeName(fileName).toStdString();
}
}

// Only wiring that needs no solution-set data is done here; the form's values and its buttons'
// connections come in setupUi(), which show() calls.
QuelmarWindow::QuelmarWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui_QuelmarWindow), paramLineEdits{}
{
    ui->setupUi(this);
    ControlToolTips::applyToMainWindow(this);
    // The compute buttons' own tool tips are kept so that enableComputeButtons() can restore them
    // after showing FAILED_MESH_TIP.
    for (QWidget* button : {ui->computeButton, ui->computeRemoteButton})
        computeToolTips.insert(button, button->toolTip());
    computationProgress = new ComputationProgress(ui->statusbar);
    ui->statusbar->addPermanentWidget(computationProgress);
    // This order must match ROD_FIELD_NAMES and the solution set's used-inputs flags, which are
    // indexed by the same k.
    QLineEdit* const rodFields[NUM_PARAM_LINE_EDITS] = {
        ui->k1LineEdit,    ui->k12LineEdit,   ui->k13LineEdit,   ui->k21LineEdit,   ui->k2LineEdit,
        ui->k23LineEdit,   ui->k31LineEdit,   ui->k32LineEdit,   ui->k3LineEdit,    ui->uHat1LineEdit,
        ui->uHat2LineEdit, ui->uHat3LineEdit, ui->vHat1LineEdit, ui->vHat2LineEdit, ui->vHat3LineEdit};
    std::copy(rodFields, rodFields + NUM_PARAM_LINE_EDITS, paramLineEdits);
    // Single-shot: updateComputationStatus() restarts it with statusInterval, so a zero interval
    // ends the polling chain.
    statusTimer.setSingleShot(true);
    connect(&statusTimer, &QTimer::timeout, this, &QuelmarWindow::updateComputationStatus);
    connect(&regeneration, &SolutionSetRegeneration::finished, this, &QuelmarWindow::finishRegeneration);
    connect(&fieldsExport, &FieldsExport::finished, this, &QuelmarWindow::finishExport);
}

QuelmarWindow::~QuelmarWindow()
{
    // The worker writes into the solution set that dies with the window: it has to end first.
    if (computeThread != nullptr) {
        // finish() asks the worker to end; the reset then destroys it, which waits for the worker.
        computeThread->finish();
        computeThread.reset();
    }
    // A regeneration still running is dropped (its solution set waits for its worker).
    if (regeneration.takeResult())
        QApplication::restoreOverrideCursor();
    // The viewers borrow the solution set and the viewer set, which go before Qt deletes the
    // window's children; viewers closed but not yet deleted are among the children too.
    for (SolutionSetDialog* dialog : findChildren<SolutionSetDialog*>(QString(), Qt::FindDirectChildrenOnly))
        delete dialog;
    // Helix viewers are deleted for the same reason as the solution-set viewers above.
    for (HelixDialog* dialog : findChildren<HelixDialog*>(QString(), Qt::FindDirectChildrenOnly))
        delete dialog;
}

void QuelmarWindow::show()
{
    // Fills and connects the form before the window appears, so it opens showing the solution
    // set's values.
    setupUi();
    QMainWindow::show();
}

void QuelmarWindow::setupUi()
{
    // The names are read once; the combo box gets one item per name, in the order of the
    // parametrization types.
    std::vector<std::string> const names = solutionSet.getUsedParametrizNames();
    setUiFromSolutionSet();
    // The spin box starts at the viewers' current default level; createSolutionSet() and
    // createHelix() copy it back before each new viewer.
    ui->aaSpinBox->setValue(SoQtGeneralViewer::getDefaultAntialiasingLevel());

    ui->kLabel->setPixmap(QPixmap(QStringLiteral(":/images/K.png")));
    ui->uHatLabel->setPixmap(QPixmap(QStringLiteral(":/images/uHat.png")));
    ui->vHatLabel->setPixmap(QPixmap(QStringLiteral(":/images/vHat.png")));

    for (std::string const& name : names)
        ui->paramComboBox->addItem(QString::fromStdString(name));
    // Set before the currentIndexChanged connection below, so choosing the initial index does not
    // start a regeneration.
    ui->paramComboBox->setCurrentIndex(solutionSet.getParametrizType());

    connect(ui->paramComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &QuelmarWindow::updateParametrization);
    connect(ui->newHelixButton, &QPushButton::clicked, this, &QuelmarWindow::addNewHelix);
    connect(ui->newSolutionSetButton, &QPushButton::clicked, this, &QuelmarWindow::addNewSolutionSet);
    connect(ui->updateButton, &QPushButton::clicked, this, &QuelmarWindow::update);
    connect(ui->saveViewButton, &QPushButton::clicked, this, &QuelmarWindow::saveView);
    connect(ui->readViewButton, &QPushButton::clicked, this, &QuelmarWindow::readView);
    connect(ui->exportFieldsAction, &QAction::triggered, this, &QuelmarWindow::exportDataFields);

    // The option fields get their default text before installFieldChecks() attaches checks that
    // mark them at once.
    showComputationDefaults();
    connectComputationButtons();
    // Must come before validateInput(): without a check a field counts as accepted and its text
    // would be normalised unchecked.
    installFieldChecks();
    // true: connects editingFinished of each field to validateInput() once, then normalises the
    // accepted fields.
    validateInput(true);
    // The smallest size the layouts allow.
    resize(1, 1);
}

void QuelmarWindow::update()
{
    // A refused rod or range field stops the update; refusesInput() has already shown its reason
    // and focused it.
    if (refusesInput(formFields()))
        return;
    if (regeneration.isPending()) {
        // Done when the running one has finished, with the form as it is then.
        updateQueued = true;
        return;
    }
    // The rod is read at full precision, before the fields are normalised; the ranges are read
    // afterwards, as the form shows them.
    mathora::Vector3<double> uHat(valueOf(ui->uHat1LineEdit), valueOf(ui->uHat2LineEdit), valueOf(ui->uHat3LineEdit));
    mathora::Vector3<double> vHat(valueOf(ui->vHat1LineEdit), valueOf(ui->vHat2LineEdit), valueOf(ui->vHat3LineEdit));
    double const k13 = valueOf(ui->k13LineEdit);
    double const k23 = valueOf(ui->k23LineEdit);
    // Only K11, K22, K33, K13 and K23 are read: K12 and K21 are 0 and the lower corner repeats K13
    // and K23. The argument list is symmetric, so it gives the same matrix whether Matrix3 takes
    // it by rows or by columns.
    mathora::Matrix3<double> K(valueOf(ui->k1LineEdit), 0.0, k13, 0.0, valueOf(ui->k2LineEdit), k23, k13, k23,
                               valueOf(ui->k3LineEdit));

    // Rewrites the accepted fields in their normal form and mirrors K13 and K23; the rod values
    // above were already taken from the unnormalised text.
    validateInput(false);

    // The changes go to a copy: the viewers keep the current solution set until the new one is
    // complete. A copy nothing changed in leaves the current one as it was and is dropped.
    std::unique_ptr<SolutionSet> next = solutionSet.copyConfiguration();
    // The values as typed, kept to compare with what updateParameters() accepts.
    TypedRod const typed{K, uHat, vHat};
    // status.first tells whether the rod was rejected, unchanged or changed; showParamError()
    // shows any message it carries.
    SolutionSet::ParamUpdateStatus const status = next->updateParameters(K, uHat, vHat);
    showParamError(status);
    bool const rodChanged = SolutionSet::isCorrectAndChanged(status.first);
    double const ranges[] = {valueOf(ui->param1MinLineEdit), valueOf(ui->param1MaxLineEdit),
                             valueOf(ui->param2MinLineEdit), valueOf(ui->param2MaxLineEdit)};
    // setParamRanges() and setMeshParameters() report whether they changed anything; the accepted
    // ranges may differ from those typed.
    bool const rangesChanged = next->setParamRanges(ranges[0], ranges[1], ranges[2], ranges[3]);
    bool const meshChanged = next->setMeshParameters(ui->meshHDivSpinBox->value(), ui->meshVDivSpinBox->value());
    // Rod corrections are noted only when the rod was not rejected; a rejected rod already has its
    // error box.
    if (!SolutionSet::isError(status.first))
        noteRodCorrections(typed, *next);
    noteRangeCorrections(ranges, *next);

    // Any change regenerates the mesh. Otherwise the form is rewritten from the current set,
    // undoing the normalisation, and the viewers only refresh their colours and extras.
    if (rodChanged || rangesChanged || meshChanged) {
        // The form shows the accepted rod and ranges at once, while the regeneration runs.
        showInForm(*next);
        startRegeneration(std::move(next));
        return;
    }
    setUiFromSolutionSet();
    updateDialogs(false);
    // Flushes the correction notes gathered above, with no message of its own.
    showStatusWithNotes(QString(), 0);
}

void QuelmarWindow::noteRodCorrections(TypedRod const& typed, SolutionSet const& accepted)
{
    mathora::Matrix3<double> const K = accepted.getK();
    mathora::Vector3<double> const uHat = accepted.getUHat();
    mathora::Vector3<double> const vHat = accepted.getVHat();
    // The rod fields in the order of the used-inputs flags; K[c][r] is entry (r, c).
    double const typedValues[NUM_PARAM_LINE_EDITS] = {typed.K[0][0], typed.K[1][0], typed.K[2][0], typed.K[0][1],
                                                      typed.K[1][1], typed.K[2][1], typed.K[0][2], typed.K[1][2],
                                                      typed.K[2][2], typed.uHat[0], typed.uHat[1], typed.uHat[2],
                                                      typed.vHat[0], typed.vHat[1], typed.vHat[2]};
    double const acceptedValues[NUM_PARAM_LINE_EDITS] = {K[0][0], K[1][0], K[2][0], K[0][1], K[1][1],
                                                         K[2][1], K[0][2], K[1][2], K[2][2], uHat[0],
                                                         uHat[1], uHat[2], vHat[0], vHat[1], vHat[2]};
    for (int k = 0; k < NUM_PARAM_LINE_EDITS; ++k)
        noteCorrection(ROD_FIELD_NAMES[k], typedValues[k], acceptedValues[k]);
}

// typed holds the four ranges in RANGE_FIELD_NAMES order: param. 1 min, param. 1 max, param. 2
// min, param. 2 max.
void QuelmarWindow::noteRangeCorrections(double const typed[4], SolutionSet const& accepted)
{
    double const acceptedValues[] = {accepted.getPar1Min(), accepted.getPar1Max(), accepted.getPar2Min(),
                                     accepted.getPar2Max()};
    for (int k = 0; k < 4; ++k)
        noteCorrection(RANGE_FIELD_NAMES[k], typed[k], acceptedValues[k]);
}

// Written as !(typed == accepted) so that a NaN, which equals nothing, is always noted; -0 and 0
// count as equal. Example: "param. 1 max 5 was corrected to 4."
void QuelmarWindow::noteCorrection(QString const& name, double typed, double accepted)
{
    if (!(typed == accepted))
        statusNotes << QStringLiteral("%1 %2 was corrected to %3.")
                           .arg(name, FieldText::formatGeneral(typed), FieldText::formatGeneral(accepted));
}

void QuelmarWindow::installFieldChecks()
{
    // The fields of K's lower corner and of the bending coupling are never read.
    std::vector<QLineEdit*> const readRodFields = layoutRodFields();
    // Only the eleven rod fields in layoutRodFields() get a check; the K12, K21, K31 and K32
    // fields stay unchecked.
    for (int k = 0; k < NUM_PARAM_LINE_EDITS; ++k)
        if (std::count(readRodFields.begin(), readRodFields.end(), paramLineEdits[k]) > 0)
            new NumberFieldCheck(paramLineEdits[k], ROD_FIELD_NAMES[k], -DBL_MAX, DBL_MAX);
    QLineEdit* const rangeFields[] = {ui->param1MinLineEdit, ui->param1MaxLineEdit, ui->param2MinLineEdit,
                                      ui->param2MaxLineEdit};
    for (int k = 0; k < 4; ++k)
        new NumberFieldCheck(rangeFields[k], RANGE_FIELD_NAMES[k], -DBL_MAX, DBL_MAX);
    // The solver options are bounded by ComputationOptions' limits, so a typed value out of range
    // is refused before any run.
    new NumberFieldCheck(ui->ivpAccuracyLineEdit, QStringLiteral("IVP solver accuracy"),
                         ComputationOptions::MIN_IVP_ACCURACY, ComputationOptions::MAX_IVP_ACCURACY);
    new NumberFieldCheck(ui->zeroMarginLineEdit, QStringLiteral("Zero margin"), 0.0,
                         ComputationOptions::MAX_ZERO_MARGIN);
    new NumberFieldCheck(ui->maxLengthLineEdit, QStringLiteral("Max. length"), ComputationOptions::MIN_MAX_LENGTH,
                         DBL_MAX);
    new NumberFieldCheck(ui->maxDetLineEdit, QStringLiteral("Max. determinant"), ComputationOptions::MIN_MAX_DET,
                         DBL_MAX);
}

std::vector<QLineEdit*> QuelmarWindow::formFields() const
{
    // The 15 rod fields in paramLineEdits order, then the four range fields; the fields without a
    // check are skipped by refusesInput().
    std::vector<QLineEdit*> fields(paramLineEdits, paramLineEdits + NUM_PARAM_LINE_EDITS);
    fields.insert(fields.end(),
                  {ui->param1MinLineEdit, ui->param1MaxLineEdit, ui->param2MinLineEdit, ui->param2MaxLineEdit});
    return fields;
}

std::vector<QLineEdit*> QuelmarWindow::optionFields() const
{
    return {ui->ivpAccuracyLineEdit, ui->zeroMarginLineEdit, ui->maxLengthLineEdit, ui->maxDetLineEdit};
}

// Stops at the first refused field: its reason goes to the status bar and, when unattended, to the
// reports, and the field takes the focus. Fields with no check are passed over.
bool QuelmarWindow::refusesInput(std::vector<QLineEdit*> const& fields)
{
    for (QLineEdit* field : fields) {
        NumberFieldCheck* check = NumberFieldCheck::of(field);
        if (check == nullptr || check->check())
            continue;
        QString const refusal = check->refusal();
        if (unattended)
            reports << refusal;
        ui->statusbar->showMessage(refusal);
        field->setFocus();
        return true;
    }
    return false;
}

void QuelmarWindow::updateParametrization()
{
    // Also reached when openLayout() sets the combo box, since its currentIndexChanged is
    // connected here.
    auto const type = static_cast<SolutionSet::ParametrizType>(ui->paramComboBox->currentIndex());
    // An invalid or unchanged type regenerates nothing; the form and the viewers are simply
    // refreshed from the current set.
    if (SolutionSet::isParametrizValid(type) && type != solutionSet.getParametrizType()) {
        std::unique_ptr<SolutionSet> next = solutionSet.copyConfiguration();
        next->setParametrizType(type);
        // The form shows the chosen parametrization's rod and ranges at once.
        showInForm(*next);
        startRegeneration(std::move(next));
        return;
    }
    setUiFromSolutionSet();
    updateDialogs(false);
}

// solSetRegenerated true rebuilds each scene and draws drafts until the application is idle; false
// only refreshes colours and extras. Helix viewers re-read u at their index, and all markers are
// redrawn.
void QuelmarWindow::updateDialogs(bool solSetRegenerated)
{
    for (SolutionSetDialog* dialog : solutionSetDialogs) {
        dialog->updateTitle();
        SoSolutionSetScene* scene = dialog->getSolutionSetScene();
        if (scene == nullptr)
            continue;
        // The maximal length is read from its field on each refresh, so a changed field reaches
        // every scene.
        scene->setMaximalLength(FieldText::parseNumber(ui->maxLengthLineEdit->text()));
        if (solSetRegenerated) {
            scene->update();
            dialog->drawDraftUntilIdle();
        } else {
            scene->updateMaterial(static_cast<SolutionSet::DataField>(scene->getMaterialDataField()));
            scene->updateAdditionals();
        }
        dialog->dataChanged();
    }
    int const numPoints = solutionSet.getNumPoints();
    for (HelixDialog* dialog : helixDialogs) {
        // A smaller mesh can leave a viewer past the end: with 100 points, index 120 becomes 99.
        if (dialog->getIndex() >= numPoints)
            dialog->setIndex(numPoints - 1);
        // -1 keeps the viewer's index and its chosen parameters; only u is read again.
        updateHelix(dialog, -1);
    }
    updateMarkers(nullptr, NO_MOVE);
}

void QuelmarWindow::saveView()
{
    QString const fileName = chooseFileToSave(SAVE_CAPTION, LAYOUT_FILES);
    if (fileName.isEmpty())
        return;
    // Written to a temporary file that commit() puts in place, so a failed save leaves the old
    // layout as it was.
    SafeSettingsFile layout(localFileName(fileName));
    QSettings& settings = layout.settings();
    ViewerLayoutFile::writeWindow(settings, {x(), y(), width(), height()});
    ViewerLayoutFile::writeParams(settings, solutionSet);
    ViewerLayoutFile::writeSolver(settings, {ui->ivpAccuracyLineEdit->text(), ui->zeroMarginLineEdit->text(),
                                             ui->maxLengthLineEdit->text(), ui->maxDetLineEdit->text(),
                                             ui->compTimeLineEdit->text(), ui->portLineEdit->text(),
                                             ui->serverLineEdit->text(), ui->methodComboBox->currentText(),
                                             ui->threadsSpinBox->value(), saveCriticalLengthsBeside(fileName)});

    // Each viewer writes itself at array index i, which openLayout() reads back in the same order.
    settings.beginWriteArray(ViewerLayoutFile::SOLUTION_SET_VIEWERS);
    int i = 0;
    for (SolutionSetDialog* dialog : solutionSetDialogs)
        dialog->saveView(settings, i++);
    settings.endArray();

    settings.beginWriteArray(ViewerLayoutFile::HELIX_VIEWERS);
    i = 0;
    for (HelixDialog* dialog : helixDialogs)
        dialog->saveView(settings, i++);
    settings.endArray();
    std::string reason;
    if (!layout.commit(reason))
        showWriteError(QStringLiteral("the viewers"), fileName, reason);
    else
        ui->statusbar->showMessage(QStringLiteral("Saved %1 viewers to %2")
                                       .arg(solutionSetDialogs.size() + helixDialogs.size())
                                       .arg(QDir::toNativeSeparators(fileName)));
}

// Returns only the file name, not its path: openLayout() resolves it against the layout's own
// folder, so the pair can be moved together.
QString QuelmarWindow::saveCriticalLengthsBeside(QString const& layoutFile)
{
    // Without any critical length there is nothing a figure could lose.
    if (!FieldRange::of(solutionSet, SolutionSet::CRITICAL_LENGTH).anyValue)
        return QString();
    QString const lengthsFile = ViewerLayoutFile::criticalLengthFileBeside(layoutFile);
    SafeOutputFile output(localFileName(lengthsFile));
    // The chain stops at the first step that fails, and output.getError() gives that step's
    // reason. readAndPrepareOptions() may correct the option fields and add notes.
    if (!output.create()
        || !writeCriticalLengthData(output.getTemporaryName(), readAndPrepareOptions(), solutionSet, nullptr)
        || !output.commit()) {
        showWriteError(QStringLiteral("the critical lengths"), lengthsFile, output.getError());
        return QString();
    }
    return QFileInfo(lengthsFile).fileName();
}

void QuelmarWindow::readView()
{
    QString const fileName = chooseFileToOpen(OPEN_CAPTION, LAYOUT_FILES);
    // The file is chosen first, so a cancelled dialog asks nothing.
    if (!fileName.isEmpty() && confirmReplaceViewers())
        openLayout(fileName);
}

bool QuelmarWindow::confirmReplaceViewers()
{
    int const open = static_cast<int>(solutionSetDialogs.size() + helixDialogs.size());
    // With no viewer open nothing would be lost, so no question is asked.
    if (open == 0)
        return true;
    // Example: with three viewers open the text starts "The 3 open viewers close".
    QString const text = (open == 1 ? QStringLiteral("The open viewer closes")
                                    : QStringLiteral("The %1 open viewers close").arg(open))
                         + QStringLiteral(", with their cameras and settings, and the layout's viewers, rod and "
                                          "options replace them.<br />Replace the open viewers?");
    QMessageBox box(QMessageBox::Question, REPLACE_TITLE, text, QMessageBox::Yes | QMessageBox::Cancel, this);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Replace"));
    // Cancel is the default, so Enter keeps the open viewers.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes;
}

bool QuelmarWindow::openLayout(QString const& fileName)
{
    // Checked first: reading replaces the whole working state, which a bad file must not cost.
    if (!ViewerLayoutFile::isReadable(fileName)) {
        // Reported like an unreadable data file; nothing has been changed yet.
        showParamError({SolutionSet::PS_DATA_NOT_READ, SolutionSet::HYPERBOLOID});
        return false;
    }
    // Closed before reading, so the viewers created below are the only ones.
    closeAllViewers();
    QSettings settings(fileName, QSettings::IniFormat);

    ViewerLayoutFile::WindowGeometry const geometry = ViewerLayoutFile::readWindow(settings);
    ViewerLayoutFile::placeOnScreen(*this, geometry.posX, geometry.posY, geometry.width, geometry.height);

    // The parametrization is chosen before the rod is filled in: choosing it rewrites the form
    // from the solution set, which would replace the rod just read.
    ViewerLayoutFile::Params const params = ViewerLayoutFile::readParams(settings);
    // An index out of the combo box's range leaves the current parametrization.
    if (params.paramType >= 0 && params.paramType < ui->paramComboBox->count())
        ui->paramComboBox->setCurrentIndex(params.paramType);
    // Reading waits for each regeneration, so that the next step starts from its result.
    finishRegeneration();
    std::vector<QLineEdit*> const rodFields = layoutRodFields();
    // Only the read rod fields come from the file; the mirrored K31 and K32 follow from
    // validateInput() during update().
    for (int k = 0; k < ViewerLayoutFile::NUM_ROD_KEYS; ++k)
        rodFields[k]->setText(params.rod[k]);
    QLineEdit* const rangeFields[ViewerLayoutFile::NUM_RANGE_KEYS] = {ui->param1MinLineEdit, ui->param1MaxLineEdit,
                                                                      ui->param2MinLineEdit, ui->param2MaxLineEdit};
    for (int k = 0; k < ViewerLayoutFile::NUM_RANGE_KEYS; ++k)
        rangeFields[k]->setText(params.ranges[k]);
    ui->meshHDivSpinBox->setValue(params.hDiv);
    ui->meshVDivSpinBox->setValue(params.vDiv);

    ViewerLayoutFile::Solver const solver = ViewerLayoutFile::readSolver(settings);
    ui->ivpAccuracyLineEdit->setText(solver.ivpAccuracy);
    ui->zeroMarginLineEdit->setText(solver.zeroMargin);
    ui->maxLengthLineEdit->setText(solver.maxLength);
    ui->maxDetLineEdit->setText(solver.maxDet);
    ui->compTimeLineEdit->setText(solver.elapsedTime);
    ui->portLineEdit->setText(solver.port);
    ui->serverLineEdit->setText(solver.server);
    // CERTIFIED stands unless parseCriticalLengthMethod() sets another method from the saved text.
    CriticalLengthMethod method = CriticalLengthMethod::CERTIFIED;
    parseCriticalLengthMethod(solver.method.toUtf8().constData(), method);
    ui->methodComboBox->setCurrentIndex(static_cast<int>(method));
    // A missing or non-positive thread count falls back to the default.
    ui->threadsSpinBox->setValue(solver.threads > 0 ? solver.threads : ComputeThread::defaultThreads());

    // Applies the rod, ranges and mesh just filled in; a refused field stops it and the viewers
    // below use the current set.
    update();
    // The viewers below are made for the solution set the file describes.
    finishRegeneration();
    // With the critical lengths saved beside it, so that they colour its viewers as they did.
    if (!solver.criticalLengths.isEmpty())
        readCriticalLengthFile(QFileInfo(fileName).dir().filePath(solver.criticalLengths));

    int const numSolutionSetViewers = settings.beginReadArray(ViewerLayoutFile::SOLUTION_SET_VIEWERS);
    for (int i = 0; i < numSolutionSetViewers; ++i)
        createSolutionSet()->readView(settings, i);
    settings.endArray();

    int const numHelixViewers = settings.beginReadArray(ViewerLayoutFile::HELIX_VIEWERS);
    for (int i = 0; i < numHelixViewers; ++i) {
        // The array index must be set before "index" is read, since the key lives inside entry i.
        settings.setArrayIndex(i);
        // A saved index that the new mesh cannot hold is replaced by validPointIndex() before the
        // viewer is made.
        int const index = ViewerLayoutFile::validPointIndex(settings.value("index").toInt(),
                                                            solutionSet.getNumPoints());
        createHelix(index)->readView(settings, i);
    }
    settings.endArray();
    // Once the file passed isReadable() the layout counts as opened, even when some steps above
    // only showed errors.
    return true;
}

void QuelmarWindow::showParamError(SolutionSet::ParamUpdateStatus paramUpdateStatus)
{
    // An empty message means the status needs no error box.
    QString const text = ParamStatusText::message(paramUpdateStatus);
    if (!text.isEmpty())
        showError(text);
}

// conn is true only from setupUi(), so editingFinished is connected once per field.
void QuelmarWindow::validateInput(bool conn)
{
    QLineEdit* const generalFields[] = {
        ui->k1LineEdit,        ui->k2LineEdit,        ui->k3LineEdit,        ui->k13LineEdit,
        ui->k23LineEdit,       ui->uHat1LineEdit,     ui->uHat2LineEdit,     ui->uHat3LineEdit,
        ui->vHat1LineEdit,     ui->vHat2LineEdit,     ui->vHat3LineEdit,     ui->param1MinLineEdit,
        ui->param1MaxLineEdit, ui->param2MinLineEdit, ui->param2MaxLineEdit, ui->maxLengthLineEdit};
    // These three fields are normalised with normalizeExponent() instead of normalizeGeneral().
    QLineEdit* const exponentFields[] = {ui->zeroMarginLineEdit, ui->maxDetLineEdit, ui->ivpAccuracyLineEdit};

    // A refused text stays as typed, marked, for the user to mend.
    for (QLineEdit* field : generalFields) {
        if (conn)
            connectEditingFinished(field);
        if (isAccepted(field))
            field->setText(FieldText::normalizeGeneral(field->text()));
    }
    for (QLineEdit* field : exponentFields) {
        if (conn)
            connectEditingFinished(field);
        if (isAccepted(field))
            field->setText(FieldText::normalizeExponent(field->text()));
    }
    // K is symmetric: the lower corner mirrors the upper one.
    ui->k31LineEdit->setText(ui->k13LineEdit->text());
    ui->k32LineEdit->setText(ui->k23LineEdit->text());
}

bool QuelmarWindow::isAccepted(QLineEdit const* field)
{
    // A field without a check counts as accepted.
    NumberFieldCheck* check = NumberFieldCheck::of(field);
    return check == nullptr || check->check();
}

// The overload connected to editingFinished; it never connects again.
void QuelmarWindow::validateInput()
{
    validateInput(false);
}

void QuelmarWindow::addNewSolutionSet()
{
    createSolutionSet();
}

void QuelmarWindow::solutionSetClosed(SolutionSetDialog* dialog)
{
    solutionSetDialogs.erase(dialog);
}

void QuelmarWindow::markerMoved(SolutionSet::MoveDirection direction)
{
    updateMarkers(nullptr, direction);
}

void QuelmarWindow::pickedPoint(int index)
{
    // Only the first selected helix viewer follows a pick; the markers of all viewers are redrawn.
    if (HelixDialog* selected = firstSelectedHelix())
        updateHelix(selected, index);
    updateMarkers(nullptr, NO_MOVE);
}

SolutionSetDialog* QuelmarWindow::createSolutionSet()
{
    // The level reaches only GL widgets created after it is set, so it is set before the viewer.
    SoQtGeneralViewer::setDefaultAntialiasingLevel(ui->aaSpinBox->value());
    // Parented to the window, which deletes it in its destructor before the solution set goes.
    auto* dialog = new SolutionSetDialog(&solutionSet, this);
    // Shown all the same: laid out at its size and drawn, as a figure of it needs.
    dialog->setAttribute(Qt::WA_DontShowOnScreen, unattended);
    if (SoSolutionSetScene* scene = dialog->getSolutionSetScene()) {
        // The scene draws one marker for each helix viewer in this set, so it needs the set itself
        // and not a copy.
        scene->setHelixVievers(&helixDialogs);
        scene->setMaximalLength(FieldText::parseNumber(ui->maxLengthLineEdit->text()));
    }
    dialog->show();
    connect(dialog, &SolutionSetDialog::closed, this, &QuelmarWindow::solutionSetClosed);
    connect(dialog, &SolutionSetDialog::markerMoved, this, &QuelmarWindow::markerMoved);
    connect(dialog, &SolutionSetDialog::pickedPoint, this, &QuelmarWindow::pickedPoint);
    // Inserted after show() and the connections, so updateDialogs() only reaches viewers that are
    // fully set up.
    solutionSetDialogs.insert(dialog);
    return dialog;
}

void QuelmarWindow::addNewHelix()
{
    // The mesh's centre node: node 0 lies on the mesh's edge, where the data are often NaN.
    createHelix(solutionSet.getDataIndex(solutionSet.getHDiv() / 2, solutionSet.getVDiv() / 2));
}

void QuelmarWindow::helixClosed(HelixDialog* dialog)
{
    helixDialogs.erase(dialog);
    updateMarkers(nullptr, NO_MOVE);
}

void QuelmarWindow::helixSelected(HelixDialog* dialog)
{
    updateMarkers(dialog, NO_MOVE);
}

HelixDialog* QuelmarWindow::createHelix(int index)
{
    SoQtGeneralViewer::setDefaultAntialiasingLevel(ui->aaSpinBox->value());
    auto* dialog = new HelixDialog(index, this, &solutionSet);
    // Shown all the same: laid out at its size and drawn, as a figure of it needs.
    dialog->setAttribute(Qt::WA_DontShowOnScreen, unattended);
    // The counter never goes down, so a closed viewer's colour is not reused until the palette
    // wraps after SIZE viewers.
    dialog->setMarkerColour(MarkerPalette::colour(newHelixViewers++));
    // Given its point and chosen parameters before show(), so its first frame already shows the
    // helix.
    updateHelix(dialog, index);
    dialog->show();
    connect(dialog, &HelixDialog::closed, this, &QuelmarWindow::helixClosed);
    connect(dialog, &HelixDialog::selected, this, &QuelmarWindow::helixSelected);
    helixDialogs.insert(dialog);
    // The new viewer becomes the selected one and all others are deselected.
    updateMarkers(dialog, NO_MOVE);
    return dialog;
}

HelixDialog* QuelmarWindow::createHelix()
{
    // Starts at point 0, on the mesh's edge.
    return createHelix(0);
}

void QuelmarWindow::closeEvent(QCloseEvent* event)
{
    if (computeThread != nullptr) {
        if (!confirmStopAndQuit()) {
            // confirmStopAndQuit() returns false when the run ended meanwhile; the user is told
            // why the window stays.
            if (computeThread == nullptr)
                ui->statusbar->showMessage(QStringLiteral("The computation ended while the question was open: the "
                                                          "window stays open"));
            event->ignore();
            return;
        }
        // The computation may have ended while the question was open; the stop then does nothing.
        stopComputation();
    }
    // Each viewer leaves its set from done(), so the loops run over copies.
    for (SolutionSetDialog* dialog : std::set<SolutionSetDialog*>(solutionSetDialogs))
        dialog->done(0);
    for (HelixDialog* dialog : std::set<HelixDialog*>(helixDialogs))
        dialog->done(0);
    event->accept();
}

void QuelmarWindow::updateHelix(HelixDialog* dialog, int index)
{
    // A negative index keeps the viewer's own point and the parameters it chose.
    if (index < 0) {
        index = dialog->getIndex();
    } else {
        // A node chosen for the viewer: its parameters are what later meshes keep.
        double p1, p2;
        // The node's parameters are what keepHelixViewers() matches against the next mesh.
        solutionSet.getNodeParameters(index, p1, p2);
        dialog->setChosenParameters(p1, p2);
    }
    // u at the point is taken from the three data fields U1, U2 and U3 at the same index.
    mathora::Vector3<double> const u(solutionSet.getData(SolutionSet::U1)[index],
                                     solutionSet.getData(SolutionSet::U2)[index],
                                     solutionSet.getData(SolutionSet::U3)[index]);
    dialog->getHelixScene()->getHelix()->setU(u);
    dialog->setIndex(index);
    dialog->getViewer()->update();
}

void QuelmarWindow::updateMarkers(HelixDialog* selected, SolutionSet::MoveDirection direction)
{
    // With neither a selection nor a move only the markers are redrawn. A selection selects that
    // viewer and deselects the others. A move shifts every selected viewer by one node with
    // moveIndex().
    if (selected != nullptr || direction != NO_MOVE) {
        for (HelixDialog* dialog : helixDialogs) {
            if (dialog == selected)
                dialog->setSelected(true);
            else if (direction == NO_MOVE)
                dialog->setSelected(false);
            if (direction != NO_MOVE && dialog->isSelected())
                updateHelix(dialog, solutionSet.moveIndex(dialog->getIndex(), direction));
        }
    }
    // Each solution-set scene redraws the markers from the helix viewers' current points.
    for (SolutionSetDialog* dialog : solutionSetDialogs)
        if (SoSolutionSetScene* scene = dialog->getSolutionSetScene())
            scene->updateMarkers();
}

void QuelmarWindow::computeLocally()
{
    if (refusesInput(optionFields()))
        return;
    ComputationOptions const options = readAndPrepareOptions();
    HelixDialog const* selected = firstSelectedHelix();
    // The run starts at the first selected helix viewer's point, or at point 0.
    int const startPoint = selected != nullptr ? selected->getIndex() : 0;
    // The controls are set first, before the worker exists, so none of them can start a second
    // run.
    setComputationRunning(true, false);
    computeThread = std::make_unique<ComputeThread>(&solutionSet, startPoint, ui->overwriteBox->isChecked(),
                                                    options.ivpAccuracy, options.zeroMargin, options.maxLength,
                                                    options.maxDet);
    // The combo box's index is the CriticalLengthMethod value.
    computeThread->setMethod(static_cast<CriticalLengthMethod>(ui->methodComboBox->currentIndex()));
    computeThread->setThreads(ui->threadsSpinBox->value());
    startCompiutation();
}

void QuelmarWindow::computeRemotely()
{
    if (refusesInput(optionFields()))
        return;
    int port = 0;
    // An unreadable port stops before any control changes or a thread is made.
    if (!ServerPort::read(ui->portLineEdit->text(), port)) {
        showError(ComputationStatusText::PORT_ERROR);
        return;
    }
    // The server name is passed as UTF-8.
    std::string const server = ui->serverLineEdit->text().toUtf8().toStdString();
    ComputationOptions const options = readAndPrepareOptions();
    // remote true enables the remote stop button instead of the local one.
    setComputationRunning(true, true);
    computeThread = std::make_unique<ComputeThread>(&solutionSet, server, port, options.ivpAccuracy, options.zeroMargin,
                                                    options.maxLength, options.maxDet);
    startCompiutation();
}

void QuelmarWindow::prepareCompiutation(double& ivpAccuracy, double& zeroMargin, double& maxLength, double& maxDet)
{
    // correct() brings each option into its range and reports which it changed.
    ComputationOptions options{ivpAccuracy, zeroMargin, maxLength, maxDet};
    ComputationOptions::Corrections const corrected = options.correct();
    struct Option
    {
        bool corrected;
        QLineEdit* field;
        double typed;
        double used;
    };
    Option const shown[] = {{corrected.ivpAccuracy, ui->ivpAccuracyLineEdit, ivpAccuracy, options.ivpAccuracy},
                            {corrected.zeroMargin, ui->zeroMarginLineEdit, zeroMargin, options.zeroMargin},
                            {corrected.maxLength, ui->maxLengthLineEdit, maxLength, options.maxLength},
                            {corrected.maxDet, ui->maxDetLineEdit, maxDet, options.maxDet}};
    // The window's own fields refuse such values; options read from elsewhere may still need it.
    for (Option const& option : shown) {
        if (!option.corrected)
            continue;
        NumberFieldCheck const* check = NumberFieldCheck::of(option.field);
        // The note names the field by its check's name, or by its object name when it has no
        // check.
        noteCorrection(check != nullptr ? check->getName() : option.field->objectName(), option.typed, option.used);
        option.field->setText(FieldText::formatGeneral(option.used));
    }
    // The corrected values go back to the caller's variables.
    ivpAccuracy = options.ivpAccuracy;
    zeroMargin = options.zeroMargin;
    maxLength = options.maxLength;
    maxDet = options.maxDet;
}

void QuelmarWindow::startCompiutation()
{
    // finished() is emitted on the worker's thread; the connection queues it to this one.
    connect(computeThread.get(), &QThread::finished, this, &QuelmarWindow::computationStopped);
    computeThread->start(QThread::InheritPriority);
    // Viewers that follow the run are drafts from its start: a full frame still waiting for the
    // window to be idle would otherwise come, at its full cost, while the run takes every core.
    for (SolutionSetDialog* dialog : solutionSetDialogs)
        dialog->followComputation();
    computationProgress->start(PROGRESS_TITLE);
    // A non-zero interval keeps the poll rescheduling itself until computationStopped() sets it to
    // 0.
    statusInterval = STATUS_POLL_MS;
    statusTimer.start(STATUS_POLL_MS);
}

// Each poll refreshes the elapsed time, the state text and the progress, then schedules the next
// one only while statusInterval is positive.
void QuelmarWindow::updateComputationStatus()
{
    if (computeThread != nullptr) {
        for (SolutionSetDialog* dialog : solutionSetDialogs)
            dialog->followComputation();
        ui->compTimeLineEdit->setText(
            ComputationStatusText::elapsedTimeText(computeThread->getComputationTime(), computeThread->getFullTime()));
        QString const stateText = ComputationStatusText::stateText(computeThread->getState(),
                                                                   computeThread->getOverWorkBound());
        if (!stateText.isEmpty())
            ui->statusbar->showMessage(stateText);
        showComputationProgress();
    }
    if (statusInterval > 0)
        statusTimer.start(statusInterval);
}

void QuelmarWindow::stopComputation()
{
    if (computeThread == nullptr)
        return;
    // finish() asks the worker to end and wait() blocks until it has.
    computeThread->finish();
    computeThread->wait();
}

void QuelmarWindow::computationStopped()
{
    // A second call after the worker was reset does nothing.
    if (computeThread == nullptr)
        return;
    ui->compTimeLineEdit->setText(FieldText::formatGeneral(computeThread->getFullTime()));
    // A poll still due would follow a computation that has ended, and leave its viewers drafts.
    statusTimer.stop();
    statusInterval = 0;
    // An empty text means the run ended without failure.
    QString const failure = ComputationStatusText::resultText(computeThread->getResult());
    if (!failure.isEmpty())
        showError(failure);
    // Called with statusInterval 0, so it shows the final state once without starting another
    // poll.
    updateComputationStatus();

    // The destructor waits for the worker and acquires the flag it releases after emitting finished(),
    // which orders the deletion after the worker's last use of the object.
    computeThread.reset();
    computationProgress->finish();
    for (SolutionSetDialog* dialog : solutionSetDialogs)
        dialog->endComputation();

    setComputationRunning(false, false);
    // Refreshes the viewers' colours for the critical lengths now in the solution set.
    updateDialogs(false);
    if (quitQuestion != nullptr)
        quitQuestion->done(QMessageBox::Cancel);
}

void QuelmarWindow::saveComputationParameters()
{
    // Refused option fields stop the save before a file is chosen.
    if (refusesInput(optionFields()))
        return;
    QString const fileName = chooseFileToSave(SAVE_CAPTION, COMPUTATION_FILES);
    if (fileName.isEmpty())
        return;
    // Normalises the fields before their values are read.
    validateInput(false);
    // The options the computation would use: corrected as for a computation started here, so that
    // the file never asks another run for options this window would not use.
    ComputationOptions const options = readAndPrepareOptions();
    std::string reason;
    bool const written = SafeOutputFile::writeWhole(
        localFileName(fileName),
        [this, &options](std::ostream& file) {
            writeComputationParameters(file, options, solutionSet);
            return file.good();
        },
        reason);
    if (!written)
        showWriteError(QStringLiteral("the data for computation"), fileName, reason);
}

void QuelmarWindow::readCriticalLengthData()
{
    QString const fileName = chooseFileToOpen(OPEN_CAPTION, CRITICAL_LENGTH_FILES);
    if (!fileName.isEmpty())
        readCriticalLengthFile(fileName);
}

// The file begins with the four option values in field order; solutionSet reads the rest. Returns
// true when the status is not an error.
bool QuelmarWindow::readCriticalLengthFile(QString const& fileName)
{
    std::ifstream file(localFileName(fileName));
    for (QLineEdit* option :
         {ui->ivpAccuracyLineEdit, ui->zeroMarginLineEdit, ui->maxLengthLineEdit, ui->maxDetLineEdit}) {
        // Checked before each value: a read that failed sets the stream's fail state, so the next
        // pass reports the file as unreadable.
        if (!file.good()) {
            showParamError({SolutionSet::PS_DATA_NOT_READ, SolutionSet::HYPERBOLOID});
            return false;
        }
        double value = 0.0;
        // A value that is no number leaves the field as it was; the next check reports it.
        if (file >> value)
            option->setText(FieldText::formatGeneral(value));
    }
    // Taken before the read can replace the mesh, to carry the helix viewers over.
    MeshShape const oldMesh = meshShape();
    SolutionSet::ParamUpdateStatus const status = solutionSet.readCriticalLengthData(file);
    showParamError(status);
    keepHelixViewers(oldMesh);
    setUiFromSolutionSet();
    updateDialogs(true);
    // Still leaves the buttons disabled when the read mesh fails its check.
    enableComputeButtons(true);
    showStatusWithNotes(QString(), 0);
    return status.first >= 0;
}

void QuelmarWindow::setUnattended(bool unattended)
{
    this->unattended = unattended;
}

QStringList QuelmarWindow::takeReports()
{
    QStringList taken;
    // Swapping hands over the reports and leaves the list empty for the next run.
    taken.swap(reports);
    return taken;
}

void QuelmarWindow::exportDataFields()
{
    QString const fileName = chooseFileToSave(EXPORT_CAPTION, CSV_FILES);
    // A cancelled choice or an export already running starts nothing.
    if (fileName.isEmpty() || fieldsExport.isRunning())
        return;
    // Kept for the message in finishExport(), which runs after the export ends.
    exportFileName = fileName;
    setExportRunning(true);
    ui->statusbar->showMessage(EXPORTING_TEXT.arg(QDir::toNativeSeparators(fileName)));
    // Runs in the background; FieldsExport::finished leads to finishExport().
    fieldsExport.start(localFileName(fileName), solutionSet);
}

void QuelmarWindow::finishExport(bool written, QString const& reason)
{
    setExportRunning(false);
    // The row count is the solution set's point count, which cannot change while the export's
    // controls are disabled.
    if (written)
        ui->statusbar->showMessage(QStringLiteral("Wrote %1 rows to %2")
                                       .arg(solutionSet.getNumPoints())
                                       .arg(QDir::toNativeSeparators(exportFileName)));
    else
        showWriteError(QStringLiteral("the data fields"), exportFileName, reason.toLocal8Bit().toStdString());
}

void QuelmarWindow::setExportRunning(bool running)
{
    // The export reads the solution set: nothing may change it meanwhile. The viewers stay free.
    QWidget* const changesSolutionSet[] = {ui->updateButton, ui->paramComboBox, ui->readViewButton, ui->readButton};
    for (QWidget* control : changesSolutionSet)
        control->setEnabled(!running);
    ui->exportFieldsAction->setEnabled(!running);
    enableComputeButtons(!running);
    if (running) {
        // A widget cursor rather than an override one, so the viewers keep their own cursors.
        setCursor(Qt::BusyCursor);
        computationProgress->startBusy(EXPORTING_TITLE);
    } else {
        unsetCursor();
        computationProgress->finish();
    }
}

void QuelmarWindow::showWriteError(QString const& what, QString const& fileName, std::string const& reason)
{
    // The text goes to showError() as HTML, so the file name and reason are escaped.
    showError("Could not write " + what + " to<br />" + fileName.toHtmlEscaped() + ":<br />"
              + QString::fromLocal8Bit(reason.c_str()).toHtmlEscaped());
}

// Each kind pairs a dialog filter with the suffix chooseFileToSave() adds.
QuelmarWindow::FileKind const QuelmarWindow::LAYOUT_FILES{QStringLiteral("Viewer layouts (*.ini);;All files (*)"),
                                                          QStringLiteral("ini")};
QuelmarWindow::FileKind const QuelmarWindow::COMPUTATION_FILES{
    QStringLiteral("Computation data (*.txt);;All files (*)"), QStringLiteral("txt")};
QuelmarWindow::FileKind const QuelmarWindow::CRITICAL_LENGTH_FILES{
    QStringLiteral("Critical lengths (*.txt);;All files (*)"), QStringLiteral("txt")};
QuelmarWindow::FileKind const QuelmarWindow::CSV_FILES{QStringLiteral("CSV (*.csv);;All files (*)"),
                                                       QStringLiteral("csv")};

QString QuelmarWindow::chooseFileToSave(QString const& caption, FileKind const& kind)
{
    QFileDialog dialog(this, caption, START_DIRECTORY, kind.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets this one, for example "view" becomes "view.ini".
    dialog.setDefaultSuffix(kind.suffix);
    // An empty string means the dialog was cancelled.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString QuelmarWindow::chooseFileToOpen(QString const& caption, FileKind const& kind)
{
    // getOpenFileName() returns an empty string when cancelled.
    return QFileDialog::getOpenFileName(this, caption, START_DIRECTORY, kind.filter);
}

void QuelmarWindow::setUiFromSolutionSet()
{
    showInForm(solutionSet);
}

void QuelmarWindow::showInForm(SolutionSet const& set)
{
    using FieldText::formatGeneral;
    mathora::Matrix3<double> const K = set.getK();
    // Matrix3 is stored column by column: K[c][r] is entry (r, c).
    ui->k1LineEdit->setText(formatGeneral(K[0][0]));
    ui->k2LineEdit->setText(formatGeneral(K[1][1]));
    ui->k3LineEdit->setText(formatGeneral(K[2][2]));
    // K12 and K21 always show 0, and K31 and K32 repeat K13 and K23.
    ui->k12LineEdit->setText(formatGeneral(0.0));
    ui->k21LineEdit->setText(formatGeneral(0.0));
    ui->k13LineEdit->setText(formatGeneral(K[2][0]));
    ui->k31LineEdit->setText(formatGeneral(K[2][0]));
    ui->k23LineEdit->setText(formatGeneral(K[2][1]));
    ui->k32LineEdit->setText(formatGeneral(K[2][1]));

    mathora::Vector3<double> const uHat = set.getUHat();
    mathora::Vector3<double> const vHat = set.getVHat();
    QLineEdit* const uHatFields[] = {ui->uHat1LineEdit, ui->uHat2LineEdit, ui->uHat3LineEdit};
    QLineEdit* const vHatFields[] = {ui->vHat1LineEdit, ui->vHat2LineEdit, ui->vHat3LineEdit};
    for (int i = 0; i < 3; ++i) {
        uHatFields[i]->setText(formatGeneral(uHat[i]));
        vHatFields[i]->setText(formatGeneral(vHat[i]));
    }

    ui->param1MinLineEdit->setText(formatGeneral(set.getPar1Min()));
    ui->param1MaxLineEdit->setText(formatGeneral(set.getPar1Max()));
    ui->param2MinLineEdit->setText(formatGeneral(set.getPar2Min()));
    ui->param2MaxLineEdit->setText(formatGeneral(set.getPar2Max()));
    ui->meshHDivSpinBox->setValue(set.getHDiv());
    ui->meshVDivSpinBox->setValue(set.getVDiv());

    // usedInputs holds one flag per rod field in paramLineEdits order; unused fields are disabled.
    bool const* usedInputs = set.getUsedInputs();
    for (int i = 0; i < NUM_PARAM_LINE_EDITS; ++i)
        paramLineEdits[i]->setEnabled(usedInputs[i]);
}

void QuelmarWindow::showComputationDefaults()
{
    using FieldText::formatGeneral;
    ui->ivpAccuracyLineEdit->setText(formatGeneral(ComputeThread::DEFAULT_IVP_ACCURACY));
    ui->zeroMarginLineEdit->setText(formatGeneral(ComputeThread::DEFAULT_NON_ZERO));
    ui->maxLengthLineEdit->setText(formatGeneral(ComputeThread::DEFAULT_MAX_LENGTH));
    ui->maxDetLineEdit->setText(formatGeneral(ComputeThread::DEFAULT_MAX_DET));
    ui->serverLineEdit->setText(QString::fromStdString(ComputeThread::DEFAULT_SERVER));
    ui->portLineEdit->setText(QString::number(ComputeThread::DEFAULT_PORT));
    // More workers than cores only share the cores; a few times as many still lets a user compare.
    ui->threadsSpinBox->setRange(1, MAX_THREADS_PER_CORE * ComputeThread::defaultThreads());
    ui->threadsSpinBox->setValue(ComputeThread::defaultThreads());
}

void QuelmarWindow::startRegeneration(std::unique_ptr<SolutionSet> next)
{
    // Pushed here and popped in finishRegeneration(), so each regeneration restores exactly one
    // cursor.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    ui->statusbar->showMessage(REGENERATING_TEXT);
    computationProgress->startBusy(REGENERATING_TITLE);
    setRegenerationRunning(true);
    regeneration.start(std::move(next));
}

void QuelmarWindow::finishRegeneration()
{
    // Reached both from the finished signal and directly from openLayout(), so a second call does
    // nothing.
    if (!regeneration.isPending())
        return;
    std::unique_ptr<SolutionSet> next = regeneration.takeResult();
    computationProgress->finish();
    setRegenerationRunning(false);
    QApplication::restoreOverrideCursor();
    // A null result means the regeneration ran out of memory.
    if (!next) {
        // Out of memory: the current solution set stays, and the form shows it again.
        updateQueued = false;
        ui->statusbar->showMessage(OUT_OF_MEMORY_TEXT);
        setUiFromSolutionSet();
        return;
    }
    MeshShape const oldMesh = meshShape();
    // Swapped into the same object, so the viewers' pointers to solutionSet stay valid.
    solutionSet.swap(*next);
    next.reset();
    // Only moves the helix viewers' indices; the updateDialogs() call below redraws them.
    keepHelixViewers(oldMesh);
    // An Update asked for meanwhile reads the form as the user left it.
    if (!updateQueued)
        setUiFromSolutionSet();
    updateDialogs(true);
    // Last, so that an error box stands over viewers that already show the new mesh.
    reportMeshCheck();
    if (updateQueued) {
        updateQueued = false;
        update();
    }
}

void QuelmarWindow::setRegenerationRunning(bool running)
{
    // The Update button stays enabled, so an Update pressed meanwhile is queued by update().
    QWidget* const usesSolutionSet[] = {ui->saveViewButton, ui->readViewButton, ui->readButton, ui->saveButton,
                                        ui->paramComboBox};
    for (QWidget* control : usesSolutionSet)
        control->setEnabled(!running);
    // The mesh the export would write is about to change.
    ui->exportFieldsAction->setEnabled(!running);
    enableComputeButtons(!running);
}

void QuelmarWindow::reportMeshCheck()
{
    QString const result = solutionSet.isMeshCorrect() ? QStringLiteral("Mesh regenerated")
                                                       : QStringLiteral("Incorrect mesh");
    // A correct mesh shows its message for MESH_REGENERATED_MS; an incorrect one keeps it until
    // the next message.
    showStatusWithNotes(result, solutionSet.isMeshCorrect() ? MESH_REGENERATED_MS : 0);
    // The buttons come back only when no computation and no regeneration is running.
    enableComputeButtons(computeThread == nullptr && !regeneration.isPending());
    if (!solutionSet.isMeshCorrect())
        showError(MESH_ERROR_TEXT);
}

void QuelmarWindow::showStatusWithNotes(QString const& text, int timeoutMs)
{
    // Notes stay until the next message: they say what the window did in the user's place.
    if (statusNotes.isEmpty()) {
        if (!text.isEmpty())
            ui->statusbar->showMessage(text, timeoutMs);
        return;
    }
    // Example: "Mesh regenerated. K11 1 was corrected to 2." With notes there is no timeout, and
    // the notes are cleared once shown.
    ui->statusbar->showMessage((text.isEmpty() ? QString() : text + ". ") + statusNotes.join(' '));
    statusNotes.clear();
}

void QuelmarWindow::enableComputeButtons(bool enable)
{
    bool const meshCorrect = solutionSet.isMeshCorrect();
    for (QPushButton* button : {ui->computeButton, ui->computeRemoteButton}) {
        // An incorrect mesh disables both buttons whatever enable says and shows FAILED_MESH_TIP
        // instead of their own tips.
        button->setEnabled(enable && meshCorrect);
        button->setToolTip(meshCorrect ? computeToolTips.value(button) : FAILED_MESH_TIP);
    }
}

void QuelmarWindow::connectEditingFinished(QLineEdit* field)
{
    // qOverload<> picks validateInput() without arguments, the one that never connects again.
    connect(field, &QLineEdit::editingFinished, this, qOverload<>(&QuelmarWindow::validateInput));
}

double QuelmarWindow::valueOf(QLineEdit const* field) const
{
    return FieldText::parseNumber(field->text());
}

void QuelmarWindow::connectComputationButtons()
{
    connect(ui->saveButton, &QPushButton::clicked, this, &QuelmarWindow::saveComputationParameters);
    connect(ui->readButton, &QPushButton::clicked, this, &QuelmarWindow::readCriticalLengthData);
    connect(ui->computeButton, &QPushButton::clicked, this, &QuelmarWindow::computeLocally);
    connect(ui->computeRemoteButton, &QPushButton::clicked, this, &QuelmarWindow::computeRemotely);
    connect(ui->stopButton, &QPushButton::clicked, this, &QuelmarWindow::stopComputation);
    connect(ui->stopRemoteButton, &QPushButton::clicked, this, &QuelmarWindow::stopComputation);
}

ComputationOptions QuelmarWindow::readAndPrepareOptions()
{
    // The raw field values; prepareCompiutation() corrects them and rewrites any field it changes.
    ComputationOptions options{valueOf(ui->ivpAccuracyLineEdit), valueOf(ui->zeroMarginLineEdit),
                               valueOf(ui->maxLengthLineEdit), valueOf(ui->maxDetLineEdit)};
    prepareCompiutation(options.ivpAccuracy, options.zeroMargin, options.maxLength, options.maxDet);
    return options;
}

void QuelmarWindow::setComputationRunning(bool running, bool remote)
{
    QWidget* const changesSolutionSet[] = {ui->updateButton, ui->saveViewButton, ui->readViewButton, ui->readButton,
                                           ui->paramComboBox};
    for (QWidget* control : changesSolutionSet)
        control->setEnabled(!running);
    enableComputeButtons(!running);
    // The export shares the progress bar with the computation, and the critical lengths are incomplete.
    ui->exportFieldsAction->setEnabled(!running);
    ui->stopButton->setEnabled(running && !remote);
    ui->stopRemoteButton->setEnabled(running && remote);
}

void QuelmarWindow::showError(QString const& text)
{
    if (unattended)
        reports << QTextDocumentFragment::fromHtml(text).toPlainText().simplified();
    else
        QMessageBox::critical(this, ERROR_TITLE, text, QMessageBox::Ok);
}

void QuelmarWindow::showComputationProgress()
{
    // Called only while computeThread exists, from updateComputationStatus().
    int const state = computeThread->getState();
    if (state == ComputeThread::COMPUTING_LOCALLY)
        computationProgress->showPoints(computeThread->getPointsDone(), computeThread->getPointsToCompute());
    else if (state >= ComputeThread::CONNECTING && state <= ComputeThread::WAITING_FOR_FINAL_ACKNOWLEDGMENT)
        computationProgress->showStep(state - ComputeThread::CONNECTING + 1, REMOTE_STEPS);
}

bool QuelmarWindow::confirmStopAndQuit()
{
    QMessageBox box(QMessageBox::Question, QUIT_TITLE, QUIT_TEXT, QMessageBox::Yes | QMessageBox::Cancel, this);
    box.button(QMessageBox::Yes)->setText(QUIT_BUTTON_TEXT);
    box.setDefaultButton(QMessageBox::Cancel);
    // computationStopped() closes the question when the run ends meanwhile: it is moot then.
    quitQuestion = &box;
    int const answer = box.exec();
    quitQuestion = nullptr;
    // A run that ended while the box was open makes the answer false, even after Yes.
    return answer == QMessageBox::Yes && computeThread != nullptr;
}

HelixDialog* QuelmarWindow::firstSelectedHelix() const
{
    // helixDialogs is a set of pointers, so "first" follows pointer order and not the order the
    // viewers were made.
    for (HelixDialog* dialog : helixDialogs)
        if (dialog->isSelected())
            return dialog;
    return nullptr;
}

void QuelmarWindow::closeAllViewers()
{
    // A viewer's close() normally takes it out of its set through its closed signal; the erase
    // makes sure the loop ends even for one that refused to close.
    while (!solutionSetDialogs.empty()) {
        SolutionSetDialog* dialog = *solutionSetDialogs.begin();
        dialog->close();
        solutionSetDialogs.erase(dialog);
    }
    while (!helixDialogs.empty()) {
        HelixDialog* dialog = *helixDialogs.begin();
        dialog->close();
        helixDialogs.erase(dialog);
    }
}

QuelmarWindow::MeshShape QuelmarWindow::meshShape() const
{
    // The parametrization and mesh divisions that keepHelixViewers() compares with the new mesh.
    return {solutionSet.getParametrizType(), solutionSet.getHDiv(), solutionSet.getVDiv()};
}

void QuelmarWindow::keepHelixViewers(MeshShape const& old)
{
    int outside = 0;
    for (HelixDialog* dialog : helixDialogs) {
        // With the same parametrization the chosen parameters keep their meaning, so each viewer
        // moves to the nearest node of the new mesh.
        if (solutionSet.getParametrizType() == old.type) {
            double p1, p2;
            dialog->getChosenParameters(p1, p2);
            bool inside = true;
            dialog->setIndex(solutionSet.findNearestNode(p1, p2, inside));
            // findNearestNode() clears inside when the parameters lie outside the new ranges;
            // those viewers are counted for the note.
            outside += inside ? 0 : 1;
        } else {
            // Another parametrization's parameters mean something else: the viewer keeps its
            // place on the mesh, and that node becomes its choice.
            int const index = MeshPlace::carriedOver(dialog->getIndex(), old.hDiv, old.vDiv, solutionSet.getHDiv(),
                                                     solutionSet.getVDiv());
            updateHelix(dialog, index);
        }
    }
    if (outside == 1)
        statusNotes << QStringLiteral("A helix viewer's helix lies outside the new parameter ranges: it shows the "
                                      "nearest node.");
    else if (outside > 1)
        statusNotes << QStringLiteral("%1 helix viewers' helices lie outside the new parameter ranges: they show "
                                      "the nearest nodes.")
                           .arg(outside);
}

std::vector<QLineEdit*> QuelmarWindow::layoutRodFields() const
{
    // The eleven rod fields whose text is read; K12 and K21 are always 0, and K31 and K32 mirror
    // K13 and K23.
    return {ui->k1LineEdit,    ui->k2LineEdit,    ui->k3LineEdit,    ui->k13LineEdit,
            ui->k23LineEdit,   ui->uHat1LineEdit, ui->uHat2LineEdit, ui->uHat3LineEdit,
            ui->vHat1LineEdit, ui->vHat2LineEdit, ui->vHat3LineEdit};
}
