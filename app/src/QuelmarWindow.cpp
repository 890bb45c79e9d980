/*
 * Main window logic. update() passes the form's rod, range and mesh fields to the solution set,
 * and setUiFromSolutionSet() writes back what the set kept. The option fields drive a
 * ComputeThread, either local or remote, that writes into solutionSet while a single-shot timer
 * polls its time and state. While computeThread is set, setComputationRunning() keeps the compute
 * buttons disabled, and computationStopped() joins and deletes the worker and re-enables them.
 * Computation files start with the four options and continue with the solution set's own data.
 */
#include "QuelmarWindow.h"

#include "ComputationOptions.h"
#include "ComputationStatusText.h"
#include "ComputeThread.h"
#include "FieldText.h"
#include "ParamStatusText.h"
#include "SoQtGeneralViewer.h"
#include "ui_QuelmarWindow.h"

#include <mathora/Matrix3.h>
#include <mathora/Vector3.h>

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>

#include <algorithm>
#include <fstream>
#include <iomanip>

namespace
{
QString const ERROR_TITLE = QStringLiteral("Error");
QString const MESH_ERROR_TEXT =
    QStringLiteral("Error during mesh geretarion<br />(some points do not satisfy the original equation)");
QString const SAVE_CAPTION = QStringLiteral("Choose file to save to");
QString const OPEN_CAPTION = QStringLiteral("Choose file to read from");
QString const START_DIRECTORY = QStringLiteral("./");
// Each status tick re-arms the single-shot timer with statusInterval, so polling lasts only while
// that value is positive.
int const STATUS_POLL_MS = 700;
// Width of each option in the first line of a computation file.
int const OPTION_WIDTH = 16;
// Digits after the point of the solution set's values in a computation file.
int const FILE_PRECISION = 8;

std::string localFileName(QString const& fileName)
{
    // Converts the dialog's name into the local 8-bit file-name encoding that std::fstream opens.
    return QFile::encodeName(fileName).toStdString();
}
}

QuelmarWindow::QuelmarWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui_QuelmarWindow)
    , paramLineEdits{}
{
    ui->setupUi(this);
    // Lists K row by row, including the k12 and k21 cells, which update() never reads; only their
    // enabled state and displayed 0 depend on the solution set.
    QLineEdit* const rodFields[NUM_PARAM_LINE_EDITS] = {
        ui->k1LineEdit, ui->k12LineEdit, ui->k13LineEdit,
        ui->k21LineEdit, ui->k2LineEdit, ui->k23LineEdit,
        ui->k31LineEdit, ui->k32LineEdit, ui->k3LineEdit,
        ui->uHat1LineEdit, ui->uHat2LineEdit, ui->uHat3LineEdit,
        ui->vHat1LineEdit, ui->vHat2LineEdit, ui->vHat3LineEdit};
    std::copy(rodFields, rodFields + NUM_PARAM_LINE_EDITS, paramLineEdits);
    // Single shot: updateComputationStatus() restarts the timer itself, so setting statusInterval
    // to 0 ends polling after the current tick.
    statusTimer.setSingleShot(true);
    connect(&statusTimer, &QTimer::timeout, this, &QuelmarWindow::updateComputationStatus);
}

QuelmarWindow::~QuelmarWindow()
{
    // The worker writes into the solution set that dies with the window: it has to end first.
    if (computeThread != nullptr) {
        // The worker is asked to stop and then joined, so the delete never meets a running thread.
        computeThread->finish();
        computeThread->wait();
        delete computeThread;
    }
}

void QuelmarWindow::show()
{
    setupUi();
    QMainWindow::show();
}

void QuelmarWindow::setupUi()
{
    // Item i of the combo box stands for ParametrizType i: the current index is set here from
    // getParametrizType(), and updateParametrization() casts it back.
    std::vector<std::string> const names = solutionSet.getUsedParametrizNames();
    setUiFromSolutionSet();
    ui->aaSpinBox->setValue(SoQtGeneralViewer::getDefaultAntialiasingLevel());

    ui->kLabel->setPixmap(QPixmap(QStringLiteral(":/images/K.png")));
    ui->uHatLabel->setPixmap(QPixmap(QStringLiteral(":/images/uHat.png")));
    ui->vHatLabel->setPixmap(QPixmap(QStringLiteral(":/images/vHat.png")));

    for (std::string const& name : names)
        ui->paramComboBox->addItem(QString::fromStdString(name));
    ui->paramComboBox->setCurrentIndex(solutionSet.getParametrizType());

    // Connected only after the items and the current index are set, because filling an empty box
    // changes its index and would otherwise trigger updateParametrization().
    connect(ui->paramComboBox, qOverload<int>(&QComboBox::currentIndexChanged),
            this, &QuelmarWindow::updateParametrization);
    connect(ui->updateButton, &QPushButton::clicked, this, &QuelmarWindow::update);

    showComputationDefaults();
    connectComputationButtons();
    // Runs last: it connects each numeric field once and normalises the text that
    // setUiFromSolutionSet() and showComputationDefaults() wrote.
    validateInput(true);
    // The smallest size the layouts allow.
    resize(1, 1);
}

void QuelmarWindow::update()
{
    // Everything is read before the fields are normalised, at full precision.
    mathora::Vector3<double> uHat(valueOf(ui->uHat1LineEdit), valueOf(ui->uHat2LineEdit), valueOf(ui->uHat3LineEdit));
    mathora::Vector3<double> vHat(valueOf(ui->vHat1LineEdit), valueOf(ui->vHat2LineEdit), valueOf(ui->vHat3LineEdit));
    double const k13 = valueOf(ui->k13LineEdit);
    double const k23 = valueOf(ui->k23LineEdit);
    // Only k13 and k23 feed the off-diagonal, so K is symmetric with entries (0,1) and (1,0) fixed
    // at 0, whatever the k12 and k21 fields hold.
    mathora::Matrix3<double> K(valueOf(ui->k1LineEdit), 0.0, k13,
                               0.0, valueOf(ui->k2LineEdit), k23,
                               k13, k23, valueOf(ui->k3LineEdit));
    double const par1Min = valueOf(ui->param1MinLineEdit);
    double const par1Max = valueOf(ui->param1MaxLineEdit);
    double const par2Min = valueOf(ui->param2MinLineEdit);
    double const par2Max = valueOf(ui->param2MaxLineEdit);

    validateInput(false);

    SolutionSet::ParamUpdateStatus const status = solutionSet.updateParameters(K, uHat, vHat);
    showParamError(status);
    // The rod counts as changed only when isCorrectAndChanged accepts the status, so a rejected
    // rod does not cause a regeneration by itself.
    bool const rodChanged = SolutionSet::isCorrectAndChanged(status.first);
    // Both setters run as separate statements rather than inside the || below, so ranges and mesh
    // are applied even when the rod already forces a regeneration.
    bool const rangesChanged = solutionSet.setParamRanges(par1Min, par1Max, par2Min, par2Max);
    bool const meshChanged = solutionSet.setMeshParameters(ui->meshHDivSpinBox->value(), ui->meshVDivSpinBox->value());

    bool const regenerated = rodChanged || rangesChanged || meshChanged;
    // One regeneration covers any mix of changes: a new rod plus a new mesh costs a single
    // computeData().
    if (regenerated)
        regenerate();
    // Runs even when nothing changed, so adjusted or rejected input is replaced by the values the
    // set kept.
    setUiFromSolutionSet();
    updateDialogs(regenerated);
}

void QuelmarWindow::updateParametrization()
{
    auto const type = static_cast<SolutionSet::ParametrizType>(ui->paramComboBox->currentIndex());
    // A type that isParametrizValid rejects, or the one already set, switches nothing; the form is
    // refreshed anyway, and updateDialogs learns that nothing was regenerated.
    bool const switched = SolutionSet::isParametrizValid(type) && type != solutionSet.getParametrizType();
    if (switched) {
        solutionSet.setParametrizType(type);
        regenerate();
    }
    setUiFromSolutionSet();
    updateDialogs(switched);
}

void QuelmarWindow::updateDialogs(bool /*solSetRegenerated*/)
{
    // No viewer can be opened yet, so there is nothing to rebuild or recolour.
}

void QuelmarWindow::showParamError(SolutionSet::ParamUpdateStatus paramUpdateStatus)
{
    QString const text = ParamStatusText::message(paramUpdateStatus);
    if (!text.isEmpty())
        showError(text);
}

void QuelmarWindow::validateInput(bool conn)
{
    QLineEdit* const generalFields[] = {
        ui->k1LineEdit, ui->k2LineEdit, ui->k3LineEdit, ui->k13LineEdit, ui->k23LineEdit,
        ui->uHat1LineEdit, ui->uHat2LineEdit, ui->uHat3LineEdit,
        ui->vHat1LineEdit, ui->vHat2LineEdit, ui->vHat3LineEdit,
        ui->param1MinLineEdit, ui->param1MaxLineEdit, ui->param2MinLineEdit, ui->param2MaxLineEdit,
        ui->maxLengthLineEdit};
    QLineEdit* const exponentFields[] = {ui->zeroMarginLineEdit, ui->maxDetLineEdit, ui->ivpAccuracyLineEdit};

    // conn is true only from setupUi(); passing it again would connect each field a second time
    // and normalise twice per edit.
    for (QLineEdit* field : generalFields) {
        if (conn)
            connectEditingFinished(field);
        field->setText(FieldText::normalizeGeneral(field->text()));
    }
    for (QLineEdit* field : exponentFields) {
        if (conn)
            connectEditingFinished(field);
        field->setText(FieldText::normalizeExponent(field->text()));
    }
    // K is symmetric: the lower corner mirrors the upper one.
    ui->k31LineEdit->setText(FieldText::normalizeGeneral(ui->k13LineEdit->text()));
    ui->k32LineEdit->setText(FieldText::normalizeGeneral(ui->k23LineEdit->text()));
}

void QuelmarWindow::validateInput()
{
    // The parameterless overload used as the editingFinished slot: it normalises without
    // connecting again.
    validateInput(false);
}

void QuelmarWindow::computeLocally()
{
    double ivpAccuracy, zeroMargin, maxLength, maxDet;
    // Options are read and corrected before anything else changes, and any corrected value is
    // written back to its field.
    readAndPrepareOptions(ivpAccuracy, zeroMargin, maxLength, maxDet);
    int const startPoint = 0;
    // Controls that change the solution set are disabled before the worker exists, because the
    // worker writes into solutionSet.
    setComputationRunning(true, false);
    computeThread = new ComputeThread(&solutionSet, startPoint, ui->overwriteBox->isChecked(),
                                      ivpAccuracy, zeroMargin, maxLength, maxDet);
    startCompiutation();
}

void QuelmarWindow::computeRemotely()
{
    int port = 0;
    // The port is checked first, so a bad port leaves the options, the controls and computeThread
    // untouched.
    if (!ComputationOptions::readPort(ui->portLineEdit->text(), port)) {
        showError(ComputationStatusText::PORT_ERROR);
        return;
    }
    // The server name is passed on as UTF-8 bytes.
    std::string const server = ui->serverLineEdit->text().toUtf8().toStdString();
    double ivpAccuracy, zeroMargin, maxLength, maxDet;
    readAndPrepareOptions(ivpAccuracy, zeroMargin, maxLength, maxDet);
    // remote = true enables stopRemoteButton instead of stopButton; both buttons call
    // stopComputation().
    setComputationRunning(true, true);
    computeThread = new ComputeThread(&solutionSet, server, port, ivpAccuracy, zeroMargin, maxLength, maxDet);
    startCompiutation();
}

void QuelmarWindow::prepareCompiutation(double& ivpAccuracy, double& zeroMargin, double& maxLength, double& maxDet)
{
    // Aggregate initialisation follows the member order ivpAccuracy, zeroMargin, maxLength,
    // maxDet, which matches the parameter order.
    ComputationOptions options{ivpAccuracy, zeroMargin, maxLength, maxDet};
    ComputationOptions::Corrections const corrected = options.correct();
    // Only replaced options are rewritten, so an accepted field keeps its text; an IVP accuracy of
    // 0.5 exceeds 0.1, and its field then shows the default.
    if (corrected.ivpAccuracy)
        ui->ivpAccuracyLineEdit->setText(FieldText::formatGeneral(options.ivpAccuracy));
    if (corrected.zeroMargin)
        ui->zeroMarginLineEdit->setText(FieldText::formatGeneral(options.zeroMargin));
    if (corrected.maxLength)
        ui->maxLengthLineEdit->setText(FieldText::formatGeneral(options.maxLength));
    if (corrected.maxDet)
        ui->maxDetLineEdit->setText(FieldText::formatGeneral(options.maxDet));
    // The caller's variables receive the corrected values, and these are what the ComputeThread is
    // built with.
    ivpAccuracy = options.ivpAccuracy;
    zeroMargin = options.zeroMargin;
    maxLength = options.maxLength;
    maxDet = options.maxDet;
}

void QuelmarWindow::startCompiutation()
{
    // finished() is emitted on the worker's thread; the connection queues it to this one.
    connect(computeThread, &QThread::finished, this, &QuelmarWindow::computationStopped);
    // InheritPriority runs the worker at the creating thread's priority.
    computeThread->start(QThread::InheritPriority);
    // Set before the timer starts, so every tick re-arms it until computationStopped() sets it to
    // 0.
    statusInterval = STATUS_POLL_MS;
    statusTimer.start(STATUS_POLL_MS);
}

void QuelmarWindow::updateComputationStatus()
{
    // Also runs once from computationStopped() while computeThread is still set, so the final time
    // and state are shown.
    if (computeThread != nullptr) {
        ui->compTimeLineEdit->setText(ComputationStatusText::elapsedTimeText(
            computeThread->getComputationTime(), computeThread->getFullTime()));
        QString const stateText = ComputationStatusText::stateText(computeThread->getState());
        // An empty state text keeps the message the status bar already shows.
        if (!stateText.isEmpty())
            ui->statusbar->showMessage(stateText);
    }
    if (statusInterval > 0)
        statusTimer.start(statusInterval);
}

void QuelmarWindow::stopComputation()
{
    if (computeThread == nullptr)
        return;
    // Blocks the GUI until the worker returns. The thread is not deleted here; its queued
    // finished() later reaches computationStopped(), which deletes it.
    computeThread->finish();
    computeThread->wait();
}

void QuelmarWindow::computationStopped()
{
    if (computeThread == nullptr)
        return;
    ui->compTimeLineEdit->setText(FieldText::formatGeneral(computeThread->getFullTime()));
    // Polling stops first, so the updateComputationStatus() call below refreshes once without
    // re-arming the timer.
    statusInterval = 0;
    QString const failure = ComputationStatusText::resultText(computeThread->getResult());
    if (!failure.isEmpty())
        showError(failure);
    updateComputationStatus();

    // finished() is emitted just before the thread ends, so it is joined before the delete.
    computeThread->wait();
    delete computeThread;
    // Cleared so that stopComputation(), the status poll and the destructor all see no worker.
    computeThread = nullptr;

    // With running false, both stop buttons are disabled whatever remote is.
    setComputationRunning(false, false);
    updateDialogs(false);
}

void QuelmarWindow::saveComputationParameters()
{
    QString const fileName = chooseFileToSave(SAVE_CAPTION);
    // A cancelled dialog returns an empty name, and nothing is written.
    if (fileName.isEmpty())
        return;
    // trunc replaces any existing file with this content.
    std::ofstream file(localFileName(fileName), std::ios::out | std::ios::trunc);
    validateInput(false);
    // The options as the fields show them; they are not corrected for a file.
    for (QLineEdit const* option : {ui->ivpAccuracyLineEdit, ui->zeroMarginLineEdit,
                                    ui->maxLengthLineEdit, ui->maxDetLineEdit})
        file << std::setw(OPTION_WIDTH) << valueOf(option);
    // Ends the option line and adds an empty line before the solution set's data.
    file << "\n" << std::endl;
    solutionSet.saveComputationParameters(file, FILE_PRECISION);
}

void QuelmarWindow::readCriticalLengthData()
{
    QString const fileName = chooseFileToOpen(OPEN_CAPTION);
    if (fileName.isEmpty())
        return;
    std::ifstream file(localFileName(fileName));
    // Reads the four options in the order saveComputationParameters() writes them.
    for (QLineEdit* option : {ui->ivpAccuracyLineEdit, ui->zeroMarginLineEdit,
                              ui->maxLengthLineEdit, ui->maxDetLineEdit}) {
        // Checked before each read. A file that did not open, or ended or failed early, reports
        // PS_DATA_NOT_READ and leaves the solution set untouched, though options already read stay
        // in their fields.
        if (!file.good()) {
            showParamError({SolutionSet::PS_DATA_NOT_READ, SolutionSet::HYPERBOLOID});
            return;
        }
        double value = 0.0;
        // A value that is no number leaves the field as it was; the next check reports it.
        if (file >> value)
            option->setText(FieldText::formatGeneral(value));
    }
    // The same stream continues past the options, so the solution set reads the rest of the file,
    // and its status is reported like a rod update.
    showParamError(solutionSet.readCriticalLengthData(file));
    setUiFromSolutionSet();
    // true: the read replaces the set's data, so its viewers must be rebuilt rather than
    // recoloured.
    updateDialogs(true);
}

QString QuelmarWindow::chooseFileToSave(QString const& caption)
{
    // The relative start directory makes the dialog open in the process's current directory.
    return QFileDialog::getSaveFileName(this, caption, START_DIRECTORY);
}

QString QuelmarWindow::chooseFileToOpen(QString const& caption)
{
    return QFileDialog::getOpenFileName(this, caption, START_DIRECTORY);
}

void QuelmarWindow::setUiFromSolutionSet()
{
    using FieldText::formatGeneral;
    mathora::Matrix3<double> const K = solutionSet.getK();
    // Matrix3 is stored column by column: K[c][r] is entry (r, c).
    ui->k1LineEdit->setText(formatGeneral(K[0][0]));
    ui->k2LineEdit->setText(formatGeneral(K[1][1]));
    ui->k3LineEdit->setText(formatGeneral(K[2][2]));
    // The (0,1) and (1,0) cells always show 0, matching the zeros that update() builds into K.
    ui->k12LineEdit->setText(formatGeneral(0.0));
    ui->k21LineEdit->setText(formatGeneral(0.0));
    // K[2][0] is entry (0,2), shown both in k13 and in its mirror k31.
    ui->k13LineEdit->setText(formatGeneral(K[2][0]));
    ui->k31LineEdit->setText(formatGeneral(K[2][0]));
    // K[2][1] is entry (1,2), shown in k23 and k32.
    ui->k23LineEdit->setText(formatGeneral(K[2][1]));
    ui->k32LineEdit->setText(formatGeneral(K[2][1]));

    mathora::Vector3<double> const uHat = solutionSet.getUHat();
    mathora::Vector3<double> const vHat = solutionSet.getVHat();
    QLineEdit* const uHatFields[] = {ui->uHat1LineEdit, ui->uHat2LineEdit, ui->uHat3LineEdit};
    QLineEdit* const vHatFields[] = {ui->vHat1LineEdit, ui->vHat2LineEdit, ui->vHat3LineEdit};
    for (int i = 0; i < 3; ++i) {
        uHatFields[i]->setText(formatGeneral(uHat[i]));
        vHatFields[i]->setText(formatGeneral(vHat[i]));
    }

    ui->param1MinLineEdit->setText(formatGeneral(solutionSet.getPar1Min()));
    ui->param1MaxLineEdit->setText(formatGeneral(solutionSet.getPar1Max()));
    ui->param2MinLineEdit->setText(formatGeneral(solutionSet.getPar2Min()));
    ui->param2MaxLineEdit->setText(formatGeneral(solutionSet.getPar2Max()));
    ui->meshHDivSpinBox->setValue(solutionSet.getHDiv());
    ui->meshVDivSpinBox->setValue(solutionSet.getVDiv());

    // One flag per rod field, in paramLineEdits order; all 15 entries are read.
    bool const* usedInputs = solutionSet.getUsedInputs();
    for (int i = 0; i < NUM_PARAM_LINE_EDITS; ++i)
        paramLineEdits[i]->setEnabled(usedInputs[i]);
}

void QuelmarWindow::showComputationDefaults()
{
    using FieldText::formatGeneral;
    // These are the values correct() falls back to, except the maximal determinant, which
    // correct() raises to 10 instead of resetting to DEFAULT_MAX_DET.
    ui->ivpAccuracyLineEdit->setText(formatGeneral(ComputeThread::DEFAULT_IVP_ACCURACY));
    ui->zeroMarginLineEdit->setText(formatGeneral(ComputeThread::DEFAULT_NON_ZERO));
    ui->maxLengthLineEdit->setText(formatGeneral(ComputeThread::DEFAULT_MAX_LENGTH));
    ui->maxDetLineEdit->setText(formatGeneral(ComputeThread::DEFAULT_MAX_DET));
    ui->serverLineEdit->setText(QString::fromStdString(ComputeThread::DEFAULT_SERVER));
    ui->portLineEdit->setText(QString::number(ComputeThread::DEFAULT_PORT));
}

void QuelmarWindow::regenerate()
{
    // Runs on the GUI thread, so the window stays unresponsive until the set is recomputed.
    solutionSet.computeData();
    if (solutionSet.isMeshCorrect()) {
        // The success message clears after 1000 ms; the failure message stays until it is
        // replaced.
        ui->statusbar->showMessage(QStringLiteral("Mesh regenerated"), 1000);
    } else {
        ui->statusbar->showMessage(QStringLiteral("Incorrect mesh"));
        showError(MESH_ERROR_TEXT);
    }
}

void QuelmarWindow::connectEditingFinished(QLineEdit* field)
{
    // qOverload<> selects the parameterless validateInput(), which matches the signal's empty
    // signature.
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
    // Both stop buttons end the worker the same way; setComputationRunning() enables only the one
    // that matches how the worker was started.
    connect(ui->stopButton, &QPushButton::clicked, this, &QuelmarWindow::stopComputation);
    connect(ui->stopRemoteButton, &QPushButton::clicked, this, &QuelmarWindow::stopComputation);
}

void QuelmarWindow::readAndPrepareOptions(double& ivpAccuracy, double& zeroMargin, double& maxLength, double& maxDet)
{
    ivpAccuracy = valueOf(ui->ivpAccuracyLineEdit);
    zeroMargin = valueOf(ui->zeroMarginLineEdit);
    maxLength = valueOf(ui->maxLengthLineEdit);
    maxDet = valueOf(ui->maxDetLineEdit);
    // Corrects the options in place and shows any replacement in the form.
    prepareCompiutation(ivpAccuracy, zeroMargin, maxLength, maxDet);
}

void QuelmarWindow::setComputationRunning(bool running, bool remote)
{
    // Every control that could start another worker or change the solution set while the worker
    // writes into it.
    QWidget* const changesSolutionSet[] = {
        ui->computeButton, ui->computeRemoteButton, ui->updateButton, ui->saveViewButton,
        ui->readViewButton, ui->readButton, ui->paramComboBox};
    for (QWidget* control : changesSolutionSet)
        control->setEnabled(!running);
    ui->stopButton->setEnabled(running && !remote);
    ui->stopRemoteButton->setEnabled(running && remote);
}

void QuelmarWindow::showError(QString const& text)
{
    // Modal: returns only after the box is closed.
    QMessageBox::critical(this, ERROR_TITLE, text, QMessageBox::Ok);
}
