/*
 * Builds and runs the helix viewer window. The constructor sets up the form, shows the point's
 * data, embeds a viewer for the helix scene in a framed area and applies the marker colour.
 * setupUi then wires the five drawing boxes so that each finished edit passes all of them to the
 * helix through update(). setIndex refreshes the data text and, while the critical-length flag is
 * set, the arc length; changeColour recolours the background, marker, ribbon and tube together.
 * saveView and readView move the window, camera and box values through one entry of a QSettings
 * array.
 */
#include "HelixDialog.h"

#include "ColourVector.h"
#include "ControlToolTips.h"

#include "ui_HelixDialog.h"

#include "HelixPointData.h"
#include "SoHelix.h"
#include "SoHelixScene.h"
#include <orvista/SoQtGeneralViewer.h>
#include "SolutionSet.h"
#include "ViewerLayoutFile.h"
#include "ViewerWindowState.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

using mathora::Vector3;

namespace {

double const INITIAL_ARC_LENGTH = 2.0;
int const INITIAL_ARC_LENGTH_DIV = 200;
int const INITIAL_SLICES = 16;
double const INITIAL_TUBE_RADIUS = 0.05;
double const INITIAL_RIBBON_WIDTH = 0.15;
// The tube is drawn in the marker colour's hue at this fraction of its brightness.
double const TUBE_VALUE_FACTOR = 0.6;
// Marker colours at least this light (0 ... 255) get black text, darker ones white.
int const LIGHT_COLOUR_THRESHOLD = 140;
// The frame of marker colour left around the 3D view.
int const VIEWER_FRAME_WIDTH = 3;

// Rec. 601 luma weights: pure red (255, 0, 0) gives 76, below 140, so white text; yellow (255,
// 255, 0) gives 225, so black text.
QColor foregroundFor(QColor const& background)
{
    int const luma = static_cast<int>(0.299 * background.red() + 0.587 * background.green()
                                      + 0.114 * background.blue());
    return luma < LIGHT_COLOUR_THRESHOLD ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

HelixDialog::HelixDialog(int index, QWidget* parent, SolutionSet* solutionSet)
    : SoQtGeneralViewerDialog(parent), index(index), selectedFlag(true), setCritical(true), solutionSet(solutionSet),
      ui(new Ui_HelixDialog), markerColour(Qt::red)
{
    ui->setupUi(this);
    ControlToolTips::applyToHelixViewer(this);
    // The form exists by now, so setIndex can fill the data text and the arc-length box before the
    // viewer is built.
    setIndex(index);

    QVBoxLayout* viewerLayout = new QVBoxLayout(ui->viewerWidget);
    // The margins leave a band of the area's own background, painted in the marker colour by
    // changeColour, around the 3D view.
    viewerLayout->setContentsMargins(VIEWER_FRAME_WIDTH, VIEWER_FRAME_WIDTH, VIEWER_FRAME_WIDTH, VIEWER_FRAME_WIDTH);
    viewer = new SoQtGeneralViewer(ui->viewerWidget, nullptr, TRUE);
    viewerLayout->addWidget(viewer->getWidget());
    helixScene.reset(new SoHelixScene);
    viewer->setSceneGraph(helixScene);
    viewer->show();

    changeColour(true);
    setupUi();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Helix Viewer");
}

HelixDialog::~HelixDialog()
{
    // Deleting the viewer in the body makes it go before the helixScene member, which is released
    // only after this body.
    delete viewer;
    viewer = nullptr;
}

void HelixDialog::setupUi()
{
    SoQtGeneralViewerDialog::setupUi();
    layout()->addWidget(statusBar);
    // All the splitter's space goes to the middle pane; the first and last panes start collapsed.
    ui->mainSplitter->setSizes({0, 1, 0});

    // A typed number takes effect when the edit is finished (Return, leaving the box), not at
    // every digit: each regeneration of a finely sampled helix takes seconds.
    for (QAbstractSpinBox* box :
         {static_cast<QAbstractSpinBox*>(ui->arclengthSpinBox), static_cast<QAbstractSpinBox*>(ui->arclengthDivSpinBox),
          static_cast<QAbstractSpinBox*>(ui->angleSlicesSpinBox), static_cast<QAbstractSpinBox*>(ui->tubeRadiusSpinBox),
          static_cast<QAbstractSpinBox*>(ui->ribbonWidthSpinBox)}) {
        box->setKeyboardTracking(false);
        // The string-based connection lets one slot serve the integer and the double boxes alike;
        // its text argument is ignored.
        connect(box, SIGNAL(valueChanged(QString)), this, SLOT(update(QString)));
    }
    connect(ui->colourChangeButton, &QPushButton::clicked, this, [this] { changeColour(); });
    connect(ui->setCriticalCheckBox, &QCheckBox::stateChanged, this, &HelixDialog::setSetCriticalLength);

    // These come after the connections, so each value that differs from the box's current one
    // reaches the helix through update().
    ui->arclengthSpinBox->setValue(INITIAL_ARC_LENGTH);
    ui->arclengthDivSpinBox->setValue(INITIAL_ARC_LENGTH_DIV);
    ui->angleSlicesSpinBox->setValue(INITIAL_SLICES);
    ui->tubeRadiusSpinBox->setValue(INITIAL_TUBE_RADIUS);
    ui->ribbonWidthSpinBox->setValue(INITIAL_RIBBON_WIDTH);
}

void HelixDialog::show()
{
    viewer->setupCamera(SbVec3f(-1.0f, 0.0f, 0.0f), SbVec3f(0.0f, 0.0f, 1.0f));
    viewer->viewAll();
    viewer->saveHomePosition();
    SoQtGeneralViewerDialog::show();
}

int HelixDialog::getIndex() const
{
    return index;
}

void HelixDialog::setChosenParameters(double p1, double p2)
{
    chosenP1 = p1;
    chosenP2 = p2;
}

void HelixDialog::getChosenParameters(double& p1, double& p2) const
{
    p1 = chosenP1;
    p2 = chosenP2;
}

void HelixDialog::setIndex(int newIndex)
{
    index = newIndex;
    // An index outside the mesh has no data to show; reading it would run past the field arrays.
    if (!solutionSet || index < 0 || index >= solutionSet->getNumPoints())
        return;
    HelixPointData const data = readHelixPointData(*solutionSet, index);
    // A NaN critical length, one not computed or read, leaves the arc length as it is.
    if (setCritical && !std::isnan(data.criticalLength))
        ui->arclengthSpinBox->setValue(data.criticalLength);
    dataText = formatHelixPointData(index, data);
    ui->dataTextEdit->document()->setPlainText(dataText);
}

SoQtGeneralViewer* HelixDialog::getViewer() const
{
    return viewer;
}

SoHelixScene* HelixDialog::getHelixScene() const
{
    return helixScene;
}

bool HelixDialog::isSelected() const
{
    return selectedFlag;
}

void HelixDialog::setSelected(bool isSelected)
{
    selectedFlag = isSelected;
}

void HelixDialog::setMarkerColour(QColor const& colour)
{
    markerColour = colour;
    changeColour(true);
}

void HelixDialog::update(QString const&)
{
    // All five boxes are read whichever one changed, so the helix always matches the whole form.
    SoHelix* helix = helixScene->getHelix();
    helix->setArcLength(ui->arclengthSpinBox->value());
    helix->setArcLengthDiv(ui->arclengthDivSpinBox->value());
    helix->setSlices(ui->angleSlicesSpinBox->value());
    helix->setTubeRadius(ui->tubeRadiusSpinBox->value());
    helix->setRibbonWidth(ui->ribbonWidthSpinBox->value());
    viewer->update();
}

void HelixDialog::changeColour(bool first)
{
    // A cancelled dialog returns an invalid colour, which keeps the current one.
    if (!first) {
        QColor const chosen = QColorDialog::getColor(markerColour, this, "Choose marker colour",
                                                     QColorDialog::DontUseNativeDialog);
        if (chosen.isValid())
            markerColour = chosen;
    }
    Vector3<double> const colour = ColourVector::of(markerColour);

    QPalette palette = ui->viewerWidget->palette();
    palette.setBrush(ui->viewerWidget->backgroundRole(), QBrush(markerColour));
    palette.setColor(ui->viewerWidget->foregroundRole(), foregroundFor(markerColour));
    ui->viewerWidget->setPalette(palette);
    ui->viewerWidget->setAutoFillBackground(true);

    helixScene->setMarkerColour(colour);
    helixScene->setRibbonColour(colour);
    // Same hue and saturation, but darker: a marker of value 1.0 gives a tube of value 0.6.
    QColor const tube = QColor::fromHsvF(markerColour.hsvHueF(), markerColour.hsvSaturationF(),
                                         TUBE_VALUE_FACTOR * markerColour.valueF(), 1.0);
    helixScene->setTubeColour(ColourVector::of(tube));
    emit selected(this);
}

void HelixDialog::setSetCriticalLength(int setCriticalLength)
{
    // stateChanged passes 2 for checked, so any non-zero state sets the flag; setIndex reads it at
    // the next point shown.
    setCritical = setCriticalLength != 0;
    update(QString());
}

void HelixDialog::closeEvent(QCloseEvent* event)
{
    emit closed(this);
    event->accept();
}

void HelixDialog::done(int result)
{
    emit closed(this);
    SoQtGeneralViewerDialog::done(result);
}

void HelixDialog::mouseReleaseEvent(QMouseEvent*)
{
    emit selected(this);
}

void HelixDialog::saveView(QSettings& settings, int i)
{
    // The caller has opened the array; this only selects the entry.
    settings.setArrayIndex(i);
    ViewerWindowState::of(*this, *viewer).write(settings);
    settings.setValue("index", index);
    settings.setValue("arcLength", ui->arclengthSpinBox->value());
    settings.setValue("arcLengthToCritical", ui->setCriticalCheckBox->isChecked());
    settings.setValue("arcLengthDiv", ui->arclengthDivSpinBox->value());
    settings.setValue("angleSlices", ui->angleSlicesSpinBox->value());
    settings.setValue("tubeRadius", ui->tubeRadiusSpinBox->value());
    settings.setValue("ribbonWidth", ui->ribbonWidthSpinBox->value());
    // name() writes #rrggbb, which the QColor constructor in readView reads back.
    settings.setValue("ballColour", markerColour.name());
}

void HelixDialog::readView(QSettings& settings, int i)
{
    settings.setArrayIndex(i);
    ViewerWindowState::read(settings).applyTo(*this, *viewer);
    // A missing key reads as 0, which setValue clamps to the box's minimum.
    ui->arclengthSpinBox->setValue(settings.value("arcLength").toDouble());
    ui->setCriticalCheckBox->setChecked(settings.value("arcLengthToCritical").toBool());
    ui->arclengthDivSpinBox->setValue(settings.value("arcLengthDiv").toInt());
    QSpinBox* slices = ui->angleSlicesSpinBox;
    // The stored value is read as a double and limited to the box's own bounds before it is set.
    slices->setValue(ViewerLayoutFile::truncatedInRange(settings.value("angleSlices").toDouble(), slices->minimum(),
                                                        slices->maximum()));
    ui->tubeRadiusSpinBox->setValue(settings.value("tubeRadius").toDouble());
    ui->ribbonWidthSpinBox->setValue(settings.value("ribbonWidth").toDouble());
    // setValue emits nothing for an unchanged value, so this call makes sure the helix gets the
    // read settings even when they equal the current ones.
    update(QString());

    // A missing or garbled colour name keeps the current colour.
    QColor const colour(settings.value("ballColour").toString());
    if (colour.isValid())
        markerColour = colour;
    changeColour(true);
}
