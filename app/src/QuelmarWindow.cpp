#include "QuelmarWindow.h"

#include "ComputeThread.h"
#include "FieldText.h"
#include "ParamStatusText.h"
#include "SoQtGeneralViewer.h"
#include "ui_QuelmarWindow.h"

#include <mathora/Matrix3.h>
#include <mathora/Vector3.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>

#include <algorithm>

namespace
{
QString const ERROR_TITLE = QStringLiteral("Error");
QString const MESH_ERROR_TEXT =
    QStringLiteral("Error during mesh geretarion<br />(some points do not satisfy the original equation)");
}

QuelmarWindow::QuelmarWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui_QuelmarWindow)
    , paramLineEdits{}
{
    ui->setupUi(this);
    QLineEdit* const rodFields[NUM_PARAM_LINE_EDITS] = {
        ui->k1LineEdit, ui->k12LineEdit, ui->k13LineEdit,
        ui->k21LineEdit, ui->k2LineEdit, ui->k23LineEdit,
        ui->k31LineEdit, ui->k32LineEdit, ui->k3LineEdit,
        ui->uHat1LineEdit, ui->uHat2LineEdit, ui->uHat3LineEdit,
        ui->vHat1LineEdit, ui->vHat2LineEdit, ui->vHat3LineEdit};
    std::copy(rodFields, rodFields + NUM_PARAM_LINE_EDITS, paramLineEdits);
}

QuelmarWindow::~QuelmarWindow() = default;

void QuelmarWindow::show()
{
    setupUi();
    QMainWindow::show();
}

void QuelmarWindow::setupUi()
{
    std::vector<std::string> const names = solutionSet.getUsedParametrizNames();
    setUiFromSolutionSet();
    ui->aaSpinBox->setValue(SoQtGeneralViewer::getDefaultAntialiasingLevel());

    ui->kLabel->setPixmap(QPixmap(QStringLiteral(":/images/K.png")));
    ui->uHatLabel->setPixmap(QPixmap(QStringLiteral(":/images/uHat.png")));
    ui->vHatLabel->setPixmap(QPixmap(QStringLiteral(":/images/vHat.png")));

    for (std::string const& name : names)
        ui->paramComboBox->addItem(QString::fromStdString(name));
    ui->paramComboBox->setCurrentIndex(solutionSet.getParametrizType());

    connect(ui->paramComboBox, qOverload<int>(&QComboBox::currentIndexChanged),
            this, &QuelmarWindow::updateParametrization);
    connect(ui->updateButton, &QPushButton::clicked, this, &QuelmarWindow::update);

    showComputationDefaults();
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
    bool const rodChanged = SolutionSet::isCorrectAndChanged(status.first);
    bool const rangesChanged = solutionSet.setParamRanges(par1Min, par1Max, par2Min, par2Max);
    bool const meshChanged = solutionSet.setMeshParameters(ui->meshHDivSpinBox->value(), ui->meshVDivSpinBox->value());

    bool const regenerated = rodChanged || rangesChanged || meshChanged;
    if (regenerated)
        regenerate();
    setUiFromSolutionSet();
    updateDialogs(regenerated);
}

void QuelmarWindow::updateParametrization()
{
    auto const type = static_cast<SolutionSet::ParametrizType>(ui->paramComboBox->currentIndex());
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
        QMessageBox::critical(this, ERROR_TITLE, text, QMessageBox::Ok);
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
    validateInput(false);
}

void QuelmarWindow::setUiFromSolutionSet()
{
    using FieldText::formatGeneral;
    mathora::Matrix3<double> const K = solutionSet.getK();
    // Matrix3 is stored column by column: K[c][r] is entry (r, c).
    ui->k1LineEdit->setText(formatGeneral(K[0][0]));
    ui->k2LineEdit->setText(formatGeneral(K[1][1]));
    ui->k3LineEdit->setText(formatGeneral(K[2][2]));
    ui->k12LineEdit->setText(formatGeneral(0.0));
    ui->k21LineEdit->setText(formatGeneral(0.0));
    ui->k13LineEdit->setText(formatGeneral(K[2][0]));
    ui->k31LineEdit->setText(formatGeneral(K[2][0]));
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

    bool const* usedInputs = solutionSet.getUsedInputs();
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
}

void QuelmarWindow::regenerate()
{
    solutionSet.computeData();
    if (solutionSet.isMeshCorrect()) {
        ui->statusbar->showMessage(QStringLiteral("Mesh regenerated"), 1000);
    } else {
        ui->statusbar->showMessage(QStringLiteral("Incorrect mesh"));
        QMessageBox::critical(this, ERROR_TITLE, MESH_ERROR_TEXT, QMessageBox::Ok);
    }
}

void QuelmarWindow::connectEditingFinished(QLineEdit* field)
{
    connect(field, &QLineEdit::editingFinished, this, qOverload<>(&QuelmarWindow::validateInput));
}

double QuelmarWindow::valueOf(QLineEdit const* field) const
{
    return FieldText::parseNumber(field->text());
}
