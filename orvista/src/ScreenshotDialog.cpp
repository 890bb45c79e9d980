/*
 * Runs an application-modal dialog for choosing where and at what size to save a screenshot. The
 * file name, an optional index and the extension combine into a final name shown in a label. The
 * image size is either typed in or follows the GL view size times a multiplier. Widget signals
 * keep the label and the size fields current, and getFinalPath joins the chosen directory with the
 * label's text.
 */
#include <orvista/ScreenshotDialog.h>

#include "ui_ScreenshotDialog.h"

#include <QDir>
#include <QFileDialog>

#include <algorithm>

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): width, then height
ScreenshotDialog::ScreenshotDialog(QWidget* parent, int glWidth, int glHeight)
    : QDialog(parent), ui(new Ui_ScreenshotDialog), glWidth(glWidth), glHeight(glHeight)
{
    // setupUi must run before the connections, because they refer to the widgets it creates.
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);

    connect(ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->dirButton, &QPushButton::clicked, this, &ScreenshotDialog::updateDir);
    connect(ui->filenameLineEdit, &QLineEdit::textChanged, this, &ScreenshotDialog::updateFinalName);
    connect(ui->indexSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &ScreenshotDialog::updateFinalName);
    connect(ui->indexCheckBox, &QCheckBox::stateChanged, this, &ScreenshotDialog::updateFinalName);
    connect(ui->extComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ScreenshotDialog::updateFinalName);
    connect(ui->multDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &ScreenshotDialog::updateSize);
    connect(ui->multCheckBox, &QCheckBox::stateChanged, this, &ScreenshotDialog::updateSize);

    // Fills the name label once for the initial widget values, which were set before any
    // connection existed.
    ScreenshotDialog::updateFinalName();
}

ScreenshotDialog::~ScreenshotDialog() = default;

QString ScreenshotDialog::getDir() const
{
    // The text passes through Latin-1, so characters outside that set come back replaced.
    return QString::fromLatin1(ui->dirLineEdit->text().toLatin1());
}

bool ScreenshotDialog::isIndexUsed() const
{
    return ui->indexCheckBox->isChecked();
}

int ScreenshotDialog::getIndex() const
{
    return ui->indexSpinBox->value();
}

void ScreenshotDialog::setIndex(int index)
{
    ui->indexSpinBox->setValue(index);
    updateFinalName();
}

QString ScreenshotDialog::getExtension() const
{
    return ui->extComboBox->currentText();
}

void ScreenshotDialog::setExtensions(QStringList const& extensions, QString const& current)
{
    ui->extComboBox->clear();
    ui->extComboBox->addItems(extensions);
    // If current is not in the list, the selection stays where addItems left it: the first
    // extension, or none for an empty list.
    int const currentIndex = extensions.indexOf(current);
    if (currentIndex >= 0)
        ui->extComboBox->setCurrentIndex(currentIndex);
    updateFinalName();
}

void ScreenshotDialog::setGLSize(int width, int height)
{
    glWidth = width;
    glHeight = height;
    // The size fields change only when the multiplier box is checked.
    updateSize();
}

void ScreenshotDialog::getImageSize(int& width, int& height) const
{
    width = ui->widthSpinBox->value();
    height = ui->heightSpinBox->value();
}

void ScreenshotDialog::setImageSize(int width, int height)
{
    // Sizes below 1 become 1.
    ui->widthSpinBox->setValue(std::max(1, width));
    ui->heightSpinBox->setValue(std::max(1, height));
}

QString ScreenshotDialog::getFinalPath() const
{
    // Uses the label rather than the name field, so the path includes the index and the extension.
    return QDir(getDir()).absoluteFilePath(ui->finalNameLabel->text());
}

void ScreenshotDialog::updateDir()
{
    QString const dir = QFileDialog::getExistingDirectory(this, "Choose screenshot directory", ui->dirLineEdit->text(),
                                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // A cancelled chooser returns an empty string, and the current directory is kept.
    if (!dir.isEmpty())
        ui->dirLineEdit->setText(dir);
}

void ScreenshotDialog::updateFinalName()
{
    QString name = ui->filenameLineEdit->text();
    // Also called by the constructor, where this class's own getters are meant.
    bool const indexUsed = isIndexUsed(); // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall)
    ui->indexSpinBox->setEnabled(indexUsed);
    // For example, name shot, index 7 and extension png give shot7.png; with the index unchecked
    // they give shot.png.
    if (indexUsed)
        name += QString::number(getIndex());                  // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall)
    ui->finalNameLabel->setText(name + "." + getExtension()); // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall)
}

void ScreenshotDialog::updateSize()
{
    bool const multipleUsed = ui->multCheckBox->isChecked();
    ui->multDoubleSpinBox->setEnabled(multipleUsed);
    if (!multipleUsed)
        return;
    double const multiple = ui->multDoubleSpinBox->value();
    // The cast truncates: an 801-pixel view times 1.5 gives 1201.
    ui->widthSpinBox->setValue(static_cast<int>(glWidth * multiple));
    ui->heightSpinBox->setValue(static_cast<int>(glHeight * multiple));
}
