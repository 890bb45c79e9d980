/*
 * Shows a solution set in a 3-D viewer, with tabs that choose the data fields giving x, y and z,
 * the field and colour map that colour the surface, and the extra items drawn. Widget signals lead
 * to updateCoords for the mesh, to updateGradient for the colour range and stops, or to
 * updateAdditional for the view items. The colour range and stops are kept in the colourMapper the
 * scene also uses. During a computation, followComputation recolours at a pace set by
 * computationRefresh. The scene draws a draft while the user moves the view, while a computation
 * is followed, and during the quiet wait after one. saveView and readView write and read one entry
 * of a settings array.
 */
#include "SolutionSetDialog.h"

#include "ColourVector.h"
#include "ComputeThread.h"
#include "ControlToolTips.h"
#include "FieldMark.h"
#include "FieldRange.h"
#include "FieldText.h"
#include "GradientStops.h"
#include "NumberFieldCheck.h"
#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"
#include "SolutionSetMesh.h"
#include "ViewerLayoutFile.h"
#include "ViewerWindowState.h"
#include "ui_SolutionSetDialog.h"

#include <orvista/ColourMapPreset.h>
#include <orvista/SoQtGeneralViewer.h>

#include <QCloseEvent>
#include <QColorDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalMapper>
#include <QSlider>
#include <QStatusBar>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <utility>

using mathora::Vector3;

namespace {

// Sliders run from 0 to this, so a stop's position is in thousandths of the bar.
int const GRADIENT_SLIDER_MAX = 1000;
int const GRADIENT_SLIDER_MIN_WIDTH = 100;
int const GRADIENT_EDIT_WIDTH = 60;
// Colour-field buttons fill a grid this many columns wide: field 5 goes to row 5 / 4 = 1, column 5
// % 4 = 1.
int const COLOUR_FIELD_COLUMNS = 4;
QString const AXIS_NAMES[3] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
// Share of the GUI thread's time that following a computation may take.
double const COMPUTATION_REFRESH_SHARE = 0.05;
// A Qt resource path; if it cannot be read, readTextResource gives an empty style sheet.
char const* const SLIDER_STYLE_SHEET = ":/ui/colourSlider.css";
// Neutral grey: apart from the white uHat sphere and from white and black backgrounds.
QColor const DEFAULT_NAN_COLOUR(128, 128, 128);
// A new viewer's colour map and background: white keeps the dark and the light ends of every map
// visible (a layout keeps its own background).
char const* const NEW_VIEWER_COLOUR_MAP = "viridis";
SbColor const NEW_VIEWER_BACKGROUND(1.0f, 1.0f, 1.0f);
char const* const NAN_COLOUR_CAPTION = "NaN colour";
char const* const INFINITY_COLOUR_CAPTION = "+inf colour";
char const* const LOG_SCALE_NOTE = "Needs a colour range above 0 (min > 0)";
// Layout-file keys; saveView and readView must use the same ones for a saved view to read back.
char const* const COORD_KEYS[3] = {"xCoord", "yCoord", "zCoord"};
char const* const SCALE_KEYS[3] = {"xScale", "yScale", "zScale"};
char const* const COLOUR_MAP_KEY = "colourMap";
char const* const LOG_SCALE_KEY = "logScale";
char const* const LEGEND_KEY = "legendVisible";
char const* const NAN_COLOUR_KEY = "nanColour";
char const* const INFINITY_COLOUR_KEY = "infinityColour";
char const* const AUTO_RESCALE_KEY = "autoRescale";

// The width a field has in the form, kept while it grows for long numbers.
char const* const FORM_WIDTH = "formWidth";
// The status bar's note on nodes left out of the surface.
char const* const HOLES_MESSAGE = "%1 nodes with an infinite space coordinate are left out of the surface";
// Shown for a field whose data range has no finite value.
char const* const NO_VALUES = "no values";

char const* const AXES_VISIBLE_KEY = "axesVisible";
char const* const RELATIVE_SIZES_KEY = "relativeSizes";

// Light grey on a dark background, dark grey on a light one.
SbColor contrastingGrey(SbColor const& background)
{
    // Weights red, green and blue by their share of perceived brightness, on channels from 0 to 1.
    // White gives 1, so the axes turn dark grey 0.2; black gives 0, so they turn light grey 0.85.
    float const luminance = 0.2126f * background[0] + 0.7152f * background[1] + 0.0722f * background[2];
    float const grey = luminance < 0.5f ? 0.85f : 0.2f;
    return SbColor(grey, grey, grey);
}

QString formatNumber(double value)
{
    // Every number the dialog shows goes through this one formatter, so labels and edits agree.
    return FieldText::formatGeneral(value);
}

// A number's text in a label or an edit, which grows from its width in the form as far as the text
// needs: a number is never shown clipped (a clipped -3.26668e+09 reads as -326668).
template <class Field>
void showInFull(Field* field, QString const& text)
{
    field->setText(text);
    // The first call records the width the form gave. Later calls grow from that width, so a field
    // shrinks back when a shorter number follows.
    if (!field->property(FORM_WIDTH).isValid())
        field->setProperty(FORM_WIDTH, field->minimumWidth());
    // Frame, margins and the cursor of an edit.
    int const chrome = field->inherits("QLineEdit") ? 14 : 2;
    int const needed = field->fontMetrics().horizontalAdvance(text) + chrome;
    // For example, a form width of 60 and a text needing 90 pixels give 90; a later text needing
    // 40 gives 60 again.
    int const width = std::max(field->property(FORM_WIDTH).toInt(), needed);
    field->setMinimumWidth(width);
    // A field the form limits keeps exactly that width; one the form leaves free stays free.
    if (field->maximumWidth() < QWIDGETSIZE_MAX)
        field->setMaximumWidth(width);
}

// Text that is not a number reads as 0.
double readNumber(QLineEdit const* edit)
{
    return edit->text().toDouble();
}

// Whether the field's text passes its number check (see NumberFieldCheck); marks it otherwise.
bool isAccepted(QLineEdit const* edit)
{
    NumberFieldCheck* check = NumberFieldCheck::of(edit);
    // A field with no check attached counts as accepted.
    return check == nullptr || check->check();
}

QString fieldName(int field)
{
    // An index the solution set does not accept as a data field gives an empty name, and
    // DATA_FIELD_NAMES is not read.
    if (!SolutionSet::isDataFieldCorrect(static_cast<SolutionSet::DataField>(field)))
        return QString();
    return QString::fromStdString(SolutionSet::DATA_FIELD_NAMES[field]);
}

QString readTextResource(char const* path)
{
    QFile file(path);
    // An unreadable resource gives an empty text.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

SolutionSetDialog::SolutionSetDialog(SolutionSet* solutionSet, QWidget* parent)
    : SoQtGeneralViewerDialog(parent), ui(new Ui_SolutionSetDialog), solutionSet(solutionSet), signalMapper(nullptr),
      computationRefresh(COMPUTATION_REFRESH_SHARE), fullFrameWait(FULL_FRAME_QUIET_MS)
{
    // Started first, because clockSeconds() measures refresh costs and due times from this moment.
    refreshClock.start();
    ui->setupUi(this);
    // One mapper turns every gradient slider and edit signal into an int for updateGradient:
    // slider k maps to k and edit k to -k (see setupGradientStops).
    signalMapper = new QSignalMapper(this);
    QVBoxLayout* viewerLayout = new QVBoxLayout(ui->viewerWidget);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    viewer = new SoQtGeneralViewer(ui->viewerWidget);
    viewer->setBackgroundColor(NEW_VIEWER_BACKGROUND);
    viewerLayout->addWidget(viewer->getWidget());
    // The scene is given the address of colourMapper, which the colour tab then changes in place.
    scene.reset(new SoSolutionSetScene(solutionSet, &colourMapper, this));
    viewer->setSceneGraph(scene);
    viewer->show();
    updateTitle();
    // setupUi reads the scene's field, sizes and visibility, so it must run after the scene is
    // made.
    setupUi();
    // The dialog is deleted when closed, and its destructor then deletes the viewer.
    setAttribute(Qt::WA_DeleteOnClose);
    // Key B changes the background under the axes; they keep contrasting with it.
    viewer->addPostEventProcessCB(&followBackground, this);
    viewer->addStartCallback(&startInteraction, this);
    viewer->addFinishCallback(&finishInteraction, this);
    // When the quiet wait after a computation ends, updateDraft finds fullFrameWait no longer
    // waiting and turns the draft off.
    connect(&fullFrameWait, &IdleWait::idle, this, &SolutionSetDialog::updateDraft);
}

SolutionSetDialog::~SolutionSetDialog()
{
    delete viewer;
    viewer = nullptr;
}

void SolutionSetDialog::show()
{
    // Looks along -x with z up and fits the whole scene. It then stores that view as home, so the
    // home position returns to this first view.
    viewer->setupCamera(SbVec3f(-1.0f, 0.0f, 0.0f), SbVec3f(0.0f, 0.0f, 1.0f));
    viewer->viewAll();
    viewer->saveHomePosition();
    QDialog::show();
}

void SolutionSetDialog::followBackground(void* dialog, SoQtGeneralViewer* viewer, SoEvent const*)
{
    // Runs after each event the viewer handles, so the axes take the grey that contrasts with
    // whatever background is set at that moment.
    static_cast<SolutionSetDialog*>(dialog)->scene->setAxesColour(contrastingGrey(viewer->getBackgroundColor()));
}

void SolutionSetDialog::startInteraction(void* dialog, SoQtViewer*)
{
    // The scene is drawn as a draft for as long as the user moves the view.
    static_cast<SolutionSetDialog*>(dialog)->interacting = true;
    static_cast<SolutionSetDialog*>(dialog)->updateDraft();
}

void SolutionSetDialog::finishInteraction(void* dialog, SoQtViewer*)
{
    static_cast<SolutionSetDialog*>(dialog)->interacting = false;
    // The still frame after a move is drawn in full, as the user expects to see what they moved.
    static_cast<SolutionSetDialog*>(dialog)->fullFrameWait.cancel();
    static_cast<SolutionSetDialog*>(dialog)->updateDraft();
}

void SolutionSetDialog::updateDraft()
{
    // The draft stays on while any of three things holds: the user is moving the view, a
    // computation is being followed, or the quiet wait after one is still running.
    scene->setDraft(interacting || followingComputation || fullFrameWait.isWaiting());
}

SoQtGeneralViewer* SolutionSetDialog::getViewer() const
{
    return viewer;
}

SoSolutionSetScene* SolutionSetDialog::getSolutionSetScene() const
{
    // Null when the viewer is gone or shows some other kind of scene. The type check is what lets
    // the static_cast below assume SoSolutionSetScene.
    SoGeneralScene* general = viewer ? viewer->getGeneralScene() : nullptr;
    if (!general || !general->isOfType(SoSolutionSetScene::getClassTypeId()))
        return nullptr;
    return static_cast<SoSolutionSetScene*>(general);
}

// ---------------------------------------------------------------------------------------------
// Set-up

void SolutionSetDialog::setupUi()
{
    // Read once and shared by every gradient slider made in setupGradientStops.
    QString const sliderStyleSheet = readTextResource(SLIDER_STYLE_SHEET);
    SoQtGeneralViewerDialog::setupUi();
    ui->dialogLayout->addWidget(statusBar);
    // The splitter's first pane starts at zero size, and the second takes all the room.
    ui->mainSplitter->setSizes({0, 1});
    setupCoordsTab();
    // Fills the coordinate widgets from the mesh; setupCoordsTab must have stored them in the
    // member arrays first.
    updateCoordDataUi();
    ControlToolTips::applyToSolutionSetViewer(this);
    // Checked from the mesh's scales on: a refused scale is never overwritten.
    for (int c = 0; c < 3; ++c)
        new NumberFieldCheck(scaleLineEdits[c], AXIS_NAMES[c] + QStringLiteral(" scale"), -DBL_MAX, DBL_MAX);
    setupColourTab(sliderStyleSheet);
    connect(ui->transparencySlider, &QSlider::valueChanged, this, &SolutionSetDialog::transparencyChanged);
    setupViewTab();
    // Again for the colour tab's buttons and stops, made above.
    ControlToolTips::applyToSolutionSetViewer(this);
    // Applies the first range and stops as if slider 1 had moved. This also sets the bar's style
    // sheet and the scene's material.
    updateGradient(1);
}

void SolutionSetDialog::setupCoordsTab()
{
    // Local arrays let one loop copy the ui's per-axis widgets into the member arrays by axis
    // index 0, 1 and 2.
    QComboBox* const combos[3] = {ui->xComboBox, ui->yComboBox, ui->zComboBox};
    QLineEdit* const scales[3] = {ui->xScaleLineEdit, ui->yScaleLineEdit, ui->zScaleLineEdit};
    QLabel* const minima[3] = {ui->xMinValLabel, ui->yMinValLabel, ui->zMinValLabel};
    QLabel* const maxima[3] = {ui->xMaxValLabel, ui->yMaxValLabel, ui->zMaxValLabel};
    QStringList names;
    // Combo item i is data field i, so updateCoords casts currentIndex() straight to a DataField.
    for (int field = 0; field < SolutionSet::NUM_DATA_FIELDS; ++field)
        names << fieldName(field);
    for (int c = 0; c < 3; ++c) {
        coordComboBoxes[c] = combos[c];
        scaleLineEdits[c] = scales[c];
        minValLabels[c] = minima[c];
        maxValLabels[c] = maxima[c];
        combos[c]->addItems(names);
        // Choosing a field or pressing Return in a scale both rebuild the coordinates.
        // updateCoordDataUi blocks the combo's signals when it sets them, so it does not call back
        // here.
        connect(combos[c], QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SolutionSetDialog::updateCoords);
        connect(scales[c], &QLineEdit::returnPressed, this, &SolutionSetDialog::updateCoords);
    }
}

void SolutionSetDialog::setupColourTab(QString const& sliderStyleSheet)
{
    for (int field = 0; field < SolutionSet::NUM_DATA_FIELDS; ++field) {
        QRadioButton* button = new QRadioButton(fieldName(field), ui->colourFieldGroupBox);
        colourFieldButtons.push_back(button);
        ui->colourFieldLayout->addWidget(button, field / COLOUR_FIELD_COLUMNS, field % COLOUR_FIELD_COLUMNS);
        // A field chosen passes 0, so no single stop counts as changed.
        connect(button, &QRadioButton::clicked, this, [this] { updateGradient(0); });
    }
    // The scene's current field picks the starting button. An out-of-range field leaves none
    // checked, and currentColourField then falls back to energy density.
    int const shownField = scene->getMaterialDataField();
    if (shownField >= 0 && shownField < static_cast<int>(colourFieldButtons.size()))
        colourFieldButtons[shownField]->setChecked(true);

    // The shown field's finite data range; 0 to the default maximal length for a field without
    // values yet.
    FieldRange const range = solutionSet ? FieldRange::of(*solutionSet, static_cast<SolutionSet::DataField>(shownField))
                                         : FieldRange();
    // A field with one value (min equal to max) or no finite value gives no usable range, so 0 to
    // the default maximal length is used.
    if (range.found && range.max > range.min)
        colourMapper.setMapping(range.min, range.max);
    else
        colourMapper.setMapping(0.0, ComputeThread::DEFAULT_MAX_LENGTH);
    ui->minColorMapLineEdit->setText(formatNumber(colourMapper.getMin()));
    ui->maxColorMapLineEdit->setText(formatNumber(colourMapper.getMax()));

    // The stops' first values are taken from the range just set.
    setupGradientStops(sliderStyleSheet);
#if QT_VERSION >= QT_VERSION_CHECK(5, 15, 0)
    connect(signalMapper, &QSignalMapper::mappedInt, this, &SolutionSetDialog::updateGradient);
#else
    connect(signalMapper, QOverload<int>::of(&QSignalMapper::mapped), this, &SolutionSetDialog::updateGradient);
#endif
    // Finishing either limit's edit passes 0, so no single stop counts as changed.
    connect(ui->maxColorMapLineEdit, &QLineEdit::editingFinished, this, [this] { updateGradient(0); });
    connect(ui->minColorMapLineEdit, &QLineEdit::editingFinished, this, [this] { updateGradient(0); });
    // A limit these checks refuse is kept out of the colour range by readColourRange.
    new NumberFieldCheck(ui->minColorMapLineEdit, QStringLiteral("min"), -DBL_MAX, DBL_MAX);
    new NumberFieldCheck(ui->maxColorMapLineEdit, QStringLiteral("max"), -DBL_MAX, DBL_MAX);
    setupColourMapOptions();
}

void SolutionSetDialog::setupColourMapOptions()
{
    // Each item carries the preset's name as data, which findData uses to select a preset by name.
    for (ColourMapPreset const& preset : ColourMapPreset::all())
        ui->colourMapComboBox->addItem(preset.title, preset.name);
    // A new viewer: the perceptually uniform Viridis, following the data.
    ColourMapPreset const& preset = *ColourMapPreset::find(NEW_VIEWER_COLOUR_MAP);
    colourMapName = preset.name;
    ui->colourMapComboBox->setCurrentIndex(ui->colourMapComboBox->findData(preset.name));
    colourMapper.setColourTable(preset.colours);
    // Both boxes start ticked. New data then rescales the colours (dataChanged), and a newly
    // chosen field takes its data range (showDataRange).
    ui->autoRescaleCheckBox->setChecked(true);
    ui->updateMinMaxCheckBox->setChecked(true);
    setNanColour(DEFAULT_NAN_COLOUR);
    setInfinityColour(ColourVector::toQColor(ColourMapper::DEFAULT_INFINITY_COLOUR));
    connect(ui->loadColourMapButton, &QPushButton::clicked, this, &SolutionSetDialog::loadColourMap);
    // A preset chosen applies at once.
    connect(ui->colourMapComboBox, QOverload<int>::of(&QComboBox::activated), this, &SolutionSetDialog::loadColourMap);
    connect(ui->logScaleCheckBox, &QCheckBox::clicked, this, &SolutionSetDialog::changeLogScale);
    connect(ui->nanColourButton, &QPushButton::clicked, this, &SolutionSetDialog::chooseNanColour);
    connect(ui->infinityColourButton, &QPushButton::clicked, this, &SolutionSetDialog::chooseInfinityColour);
    connect(ui->rescaleButton, &QPushButton::clicked, this, &SolutionSetDialog::rescaleToData);
    connect(ui->legendCheckBox, &QCheckBox::clicked, this, &SolutionSetDialog::changeLegendVisible);
}

// One slider over the bar and one edit beside it per interior colour stop, spread evenly.
void SolutionSetDialog::setupGradientStops(QString const& sliderStyleSheet)
{
    // The first and last colour steps sit at the bar's ends and get no slider, so n counts only
    // the interior ones: a table of 10 steps gives 8 sliders.
    int const n = static_cast<int>(colourMapper.getNumSteps()) - 2;
    std::vector<int> const positions = GradientStops::evenPositions(n, GRADIENT_SLIDER_MAX);
    std::vector<double> const values = GradientStops::valuesAt(colourMapper, positions, GRADIENT_SLIDER_MAX);
    // k starts at 1, so the mapper ids k and -k are never 0, which updateGradient reads as no
    // single stop changed.
    for (int k = 1; k <= n; ++k) {
        QSlider* slider = new QSlider(Qt::Horizontal);
        slider->setMinimumWidth(GRADIENT_SLIDER_MIN_WIDTH);
        slider->setStyleSheet(sliderStyleSheet);
        slider->setMaximum(GRADIENT_SLIDER_MAX);
        slider->setValue(positions[k - 1]);
        ui->gradientLayout->addWidget(slider);
        gradientSliders.push_back(slider);
        // Both moving and releasing a slider reach updateGradient with id k; finishing an edit
        // reaches it with id -k.
        connect(slider, &QSlider::valueChanged, signalMapper, QOverload<>::of(&QSignalMapper::map));
        connect(slider, &QSlider::sliderReleased, signalMapper, QOverload<>::of(&QSignalMapper::map));
        signalMapper->setMapping(slider, k);

        QLineEdit* edit = new QLineEdit;
        edit->setFixedWidth(GRADIENT_EDIT_WIDTH);
        edit->setText(formatNumber(values[k - 1]));
        ui->gradientLineEditLayout->addWidget(edit);
        gradientLineEdits.push_back(edit);
        connect(edit, &QLineEdit::editingFinished, signalMapper, QOverload<>::of(&QSignalMapper::map));
        signalMapper->setMapping(edit, -k);
        // A stop value this check refuses keeps its text (see showGradient) and is left out of the
        // typed values in updateGradient.
        new NumberFieldCheck(edit, QStringLiteral("colour stop %1").arg(k), -DBL_MAX, DBL_MAX);
    }
}

void SolutionSetDialog::setupViewTab()
{
    // The spin boxes are set before their signals are connected, so these first values do not call
    // updateAdditional.
    ui->markerRadiusSpinBox->setValue(scene->getMarkerRadius());
    ui->lineRadiusSpinBox->setValue(scene->getLineRadius());
    auto const spinChanged = QOverload<double>::of(&QDoubleSpinBox::valueChanged);
    connect(ui->markerRadiusSpinBox, spinChanged, this, &SolutionSetDialog::updateAdditional);
    connect(ui->lineRadiusSpinBox, spinChanged, this, &SolutionSetDialog::updateAdditional);
    ui->zeroCheckBox->setChecked(scene->isCentreVisible());
    ui->uHatCheckBox->setChecked(scene->isUHatVisible());
    ui->markersCheckBox->setChecked(scene->areMarkersVisible());
    ui->axesCheckBox->setChecked(scene->areAxesVisible());
    // A new viewer sizes its markers and lines relative to the surface (the box starts ticked).
    scene->setRelativeSizes(ui->relativeSizesCheckBox->isChecked());
    // Applies the sizing mode to the extra items once, since no box has been clicked yet.
    scene->updateAdditionals();
    for (QCheckBox* box :
         {ui->zeroCheckBox, ui->uHatCheckBox, ui->markersCheckBox, ui->axesCheckBox, ui->relativeSizesCheckBox})
        connect(box, &QCheckBox::clicked, this, &SolutionSetDialog::updateAdditional);
}

// ---------------------------------------------------------------------------------------------
// Coordinates and title

void SolutionSetDialog::updateCoords()
{
    // A scene without a solution set or mesh still redraws and still refreshes the labels and
    // title.
    SolutionSetMesh* mesh = scene->getSolutionSet() ? scene->getSolutionSet()->getSolutionSetMesh() : nullptr;
    if (mesh) {
        SolutionSet::DataField fields[3];
        double scales[3];
        for (int c = 0; c < 3; ++c) {
            // Combo index i is data field i, as the items were added in field order.
            fields[c] = static_cast<SolutionSet::DataField>(coordComboBoxes[c]->currentIndex());
            // A refused scale leaves the axis as it is.
            scales[c] = isAccepted(scaleLineEdits[c]) ? readNumber(scaleLineEdits[c]) : mesh->getScale(c);
        }
        mesh->setCoordsData(fields[0], scales[0], fields[1], scales[1], fields[2], scales[2], false);
    }
    scene->update();
    updateCoordDataUi();
    updateTitle();
}

void SolutionSetDialog::followComputation()
{
    // Only a scene coloured by critical length is refreshed while a computation runs.
    if (scene->getMaterialDataField() != SolutionSet::CRITICAL_LENGTH)
        return;
    // The drawing of the last refresh is counted first. While it waits for its drawing, isDue
    // reports nothing due.
    countRefreshDrawing();
    double const now = clockSeconds();
    // With share 0.05, a refresh plus its drawing costing 20 ms keeps the next refresh off for 19
    // × 20 = 380 ms.
    if (!computationRefresh.isDue(now))
        return;
    // Set before the material update, so the scene is in draft mode when it next draws.
    followingComputation = true;
    updateDraft();
    // When nothing changed, no refresh is recorded, so the next call finds one due again.
    if (scene->updateChangedMaterial() > 0) {
        // The redraw that shows this refresh comes later, from the event loop: its cost is counted
        // once it is done, so that the pace follows the draft actually drawn.
        redrawsBeforeRefresh = viewer->getRedrawCount();
        // The cost so far is only the material update, timed from now; drawn() adds the redraw's
        // seconds later.
        computationRefresh.refreshedBeforeDrawing(now, clockSeconds() - now);
    }
}

void SolutionSetDialog::countRefreshDrawing()
{
    // A redraw count that differs from the one stored at the refresh means the viewer has drawn
    // since then. The last redraw's seconds are taken as that drawing's cost.
    if (computationRefresh.isWaitingForDrawing() && viewer->getRedrawCount() != redrawsBeforeRefresh)
        computationRefresh.drawn(viewer->getLastRedrawSeconds());
}

double SolutionSetDialog::clockSeconds() const
{
    // Nanoseconds since construction, as seconds: 1.5e9 ns gives 1.5.
    return refreshClock.nsecsElapsed() / 1e9;
}

void SolutionSetDialog::endComputation()
{
    // Read before clearing, because it tells whether a computation was being followed.
    bool const followed = followingComputation;
    followingComputation = false;
    // Makes the first refresh of the next computation due at once.
    computationRefresh.restart();
    if (followed)
        drawDraftUntilIdle();
    else
        updateDraft();
}

void SolutionSetDialog::drawDraftUntilIdle()
{
    SolutionSetMesh const* mesh = scene->getSolutionSet() ? scene->getSolutionSet()->getSolutionSetMesh() : nullptr;
    // With a draft stride above 1, the draft stays until fullFrameWait emits idle, which calls
    // updateDraft. Otherwise the wait is cancelled and the full frame follows at once.
    if (mesh && mesh->getDraftStride() > 1)
        fullFrameWait.start();
    else
        fullFrameWait.cancel();
    updateDraft();
}

void SolutionSetDialog::updateCoordDataUi()
{
    SolutionSetMesh* mesh = scene->getSolutionSet() ? scene->getSolutionSet()->getSolutionSetMesh() : nullptr;
    if (!mesh)
        return;
    SbBox3f const box = mesh->getBBox();
    for (int c = 0; c < 3; ++c) {
        // Signals are blocked so that setting the combo does not call updateCoords, which calls
        // this method again. The earlier blocked state is restored afterwards.
        bool const comboBlocked = coordComboBoxes[c]->blockSignals(true);
        coordComboBoxes[c]->setCurrentIndex(mesh->getCoord(c));
        coordComboBoxes[c]->blockSignals(comboBlocked);
        // Shows the mesh's bounding box per axis, in full however long the number is.
        showInFull(minValLabels[c], formatNumber(box.getMin()[c]));
        showInFull(maxValLabels[c], formatNumber(box.getMax()[c]));
        // A refused scale stays as typed, for the user to mend.
        if (isAccepted(scaleLineEdits[c])) {
            bool const editBlocked = scaleLineEdits[c]->blockSignals(true);
            scaleLineEdits[c]->setText(formatNumber(mesh->getScale(c)));
            scaleLineEdits[c]->blockSignals(editBlocked);
        }
    }
    // When no node is left out, any earlier note is cleared.
    int const holes = mesh->getHoleCount();
    if (holes > 0)
        statusBar->showMessage(QString(HOLES_MESSAGE).arg(holes));
    else
        statusBar->clearMessage();
}

void SolutionSetDialog::updateTitle()
{
    SolutionSetMesh* mesh = scene->getSolutionSet() ? scene->getSolutionSet()->getSolutionSetMesh() : nullptr;
    // With no mesh, the title names the default coordinates.
    SolutionSet::DataField axes[3] = {SolutionSetMesh::DEF_COORDS[0], SolutionSetMesh::DEF_COORDS[1],
                                      SolutionSetMesh::DEF_COORDS[2]};
    if (mesh)
        for (int c = 0; c < 3; ++c)
            axes[c] = mesh->getCoord(c);
    setWindowTitle("Solution set viewer (" + fieldName(axes[0]) + ", " + fieldName(axes[1]) + ", " + fieldName(axes[2])
                   + "; " + fieldName(scene->getMaterialDataField()) + ")");
}

// ---------------------------------------------------------------------------------------------
// View tab and scene events

void SolutionSetDialog::transparencyChanged(int transparency)
{
    scene->setTransparency(transparency);
}

void SolutionSetDialog::updateAdditional()
{
    // Every view setting is pushed from the widgets on each call, so it does not matter which box
    // changed.
    scene->setCentreVisible(ui->zeroCheckBox->isChecked());
    scene->setUHatVisible(ui->uHatCheckBox->isChecked());
    scene->setMarkersVisible(ui->markersCheckBox->isChecked());
    scene->setAxesVisible(ui->axesCheckBox->isChecked());
    scene->setRelativeSizes(ui->relativeSizesCheckBox->isChecked());
    scene->setAxesColour(contrastingGrey(viewer->getBackgroundColor()));
    scene->setMarkerRadius(ui->markerRadiusSpinBox->value());
    scene->setLineRadius(ui->lineRadiusSpinBox->value());
    scene->updateAdditionals();
    scene->updateMarkers();
}

void SolutionSetDialog::pickPoint(int index)
{
    emit pickedPoint(index);
}

void SolutionSetDialog::moveMarker(SolutionSet::MoveDirection direction)
{
    emit markerMoved(direction);
}

void SolutionSetDialog::closeEvent(QCloseEvent* event)
{
    emit closed(this);
    event->accept();
}

void SolutionSetDialog::done(int result)
{
    emit closed(this);
    SoQtGeneralViewerDialog::done(result);
}

// ---------------------------------------------------------------------------------------------
// Colour field and colour bar

int SolutionSetDialog::currentColourField()
{
    // The first checked button wins; with none checked, energy density is used.
    for (std::size_t field = 0; field < colourFieldButtons.size(); ++field)
        if (colourFieldButtons[field]->isChecked())
            return static_cast<int>(field);
    return SolutionSet::ENERGY_DENSITY;
}

void SolutionSetDialog::updateGradient(int which)
{
    // Without interior stops nothing is placed, and the range, bar and material are not updated
    // either.
    int const n = static_cast<int>(gradientSliders.size());
    if (n <= 0)
        return;
    // Slider positions and accepted stop values are read before showDataRange may rewrite the
    // limits. A refused value stays empty (nullopt).
    std::vector<int> positions(n);
    std::vector<std::optional<double>> typed(n);
    for (int k = 0; k < n; ++k) {
        positions[k] = gradientSliders[k]->value();
        if (isAccepted(gradientLineEdits[k]))
            typed[k] = readNumber(gradientLineEdits[k]);
    }
    int const field = currentColourField();
    // May put the field's data range into the limit edits, which readColourRange reads next.
    showDataRange(field);

    // Starts from the mapper's current range. readColourRange replaces it only when both limits
    // are accepted and min is at most max.
    double lo = colourMapper.getMin();
    double hi = colourMapper.getMax();
    readColourRange(lo, hi);
    // Typed limits stay as typed, in full.
    showInFull(ui->minColorMapLineEdit, ui->minColorMapLineEdit->text());
    showInFull(ui->maxColorMapLineEdit, ui->maxColorMapLineEdit->text());

    // The new stops come from the slider positions, the typed values and the stop that changed.
    // The bar's style sheet is read from colourMapper after this step.
    GradientStops::Stops const stops = GradientStops::apply(colourMapper, lo, hi, positions, typed,
                                                            gradientChange(which), GRADIENT_SLIDER_MAX);
    showGradient(stops.positions, stops.values);
    showLogScaleState();
    ui->gradientFrame->setStyleSheet(colourMapper.getStyleSheet());
    scene->updateMaterial(static_cast<SolutionSet::DataField>(field));
    updateTitle();
}

GradientStops::Change SolutionSetDialog::gradientChange(int which) const
{
    int const n = static_cast<int>(gradientSliders.size());
    // Slider 3 gives index 2. An id above n is clamped to the last slider.
    if (which > 0)
        return {GradientStops::Change::SLIDER, std::min(which, n) - 1};
    // Edit 3 (id -3) gives index 2.
    if (which < 0)
        return {GradientStops::Change::VALUE, -which - 1};
    // Id 0 gives the default Change: no single stop.
    return {};
}

bool SolutionSetDialog::readColourRange(double& lo, double& hi)
{
    QLineEdit* minEdit = ui->minColorMapLineEdit;
    QLineEdit* maxEdit = ui->maxColorMapLineEdit;
    // Both checked, so that each shows its own refusal.
    bool const minAccepted = isAccepted(minEdit);
    bool const maxAccepted = isAccepted(maxEdit);
    if (!minAccepted || !maxAccepted)
        return false;
    double const typedLo = readNumber(minEdit);
    double const typedHi = readNumber(maxEdit);
    // A min equal to max passes. For example, min 5 and max 2 mark both edits with the reason, and
    // lo and hi keep the values passed in.
    if (typedHi < typedLo) {
        QString const reason = QStringLiteral("min %1 lies above max %2: the colour range stays %3 ... %4 until "
                                              "min is at most max")
                                   .arg(formatNumber(typedLo), formatNumber(typedHi), formatNumber(lo),
                                        formatNumber(hi));
        FieldMark::refuse(minEdit, reason);
        FieldMark::refuse(maxEdit, reason);
        return false;
    }
    lo = typedLo;
    hi = typedHi;
    return true;
}

// Shows the field's data range; with the box ticked, a newly chosen field also takes it as the
// colour range.
// The range counts finite values only; a field without any shows NaN and keeps the colour range.
void SolutionSetDialog::showDataRange(int field)
{
    if (!solutionSet)
        return;
    FieldRange const range = FieldRange::of(*solutionSet, static_cast<SolutionSet::DataField>(field));
    showInFull(ui->minDataLabel, range.found ? formatNumber(range.min) : QString(NO_VALUES));
    showInFull(ui->maxDataLabel, range.found ? formatNumber(range.max) : QString(NO_VALUES));
    // Only a field other than the scene's current one takes its range. Showing the same field
    // again, as dataChanged does, leaves the typed limits alone.
    if (range.found && ui->updateMinMaxCheckBox->isChecked() && field != scene->getMaterialDataField())
        showColourRange(range.min, range.max);
}

void SolutionSetDialog::showColourRange(double lo, double hi)
{
    showInFull(ui->minColorMapLineEdit, formatNumber(lo));
    showInFull(ui->maxColorMapLineEdit, formatNumber(hi));
}

// Sets sliders and edits without letting them call updateGradient again.
void SolutionSetDialog::showGradient(std::vector<int> const& positions, std::vector<double> const& values)
{
    // Each widget's earlier blocked state goes into one vector, sliders first and then edits, and
    // is restored below in the same order.
    std::vector<bool> blocked;
    for (QSlider* slider : gradientSliders)
        blocked.push_back(slider->blockSignals(true));
    for (QLineEdit* edit : gradientLineEdits)
        blocked.push_back(edit->blockSignals(true));
    for (std::size_t k = 0; k < gradientSliders.size(); ++k) {
        // positions and values need one entry per slider.
        gradientSliders[k]->setValue(positions[k]);
        // A refused stop value stays as typed, for the user to mend.
        if (isAccepted(gradientLineEdits[k]))
            showInFull(gradientLineEdits[k], formatNumber(values[k]));
    }
    std::size_t b = 0;
    for (QSlider* slider : gradientSliders)
        slider->blockSignals(blocked[b++]);
    for (QLineEdit* edit : gradientLineEdits)
        edit->blockSignals(blocked[b++]);
}

void SolutionSetDialog::loadColourMap()
{
    std::vector<ColourMapPreset> const& presets = ColourMapPreset::all();
    int const chosen = ui->colourMapComboBox->currentIndex();
    // -1 (nothing chosen) or an index beyond the presets changes nothing. Combo item i is preset
    // i, as setupColourMapOptions added them in that order.
    if (chosen < 0 || chosen >= static_cast<int>(presets.size()))
        return;
    colourMapName = presets[chosen].name;
    colourMapper.setColourTable(presets[chosen].colours);
    spreadStopsEvenly();
}

void SolutionSetDialog::spreadStopsEvenly()
{
    if (gradientSliders.empty())
        return;
    // Sliders move to even positions while the edits keep their typed values until updateGradient
    // recomputes them.
    showGradient(GradientStops::evenPositions(static_cast<int>(gradientSliders.size()), GRADIENT_SLIDER_MAX),
                 typedStopValues());
    // The values follow the evenly spread sliders.
    updateGradient(1);
}

void SolutionSetDialog::selectColourMap(QString const& name)
{
    int const index = ui->colourMapComboBox->findData(name);
    // An unknown name gives index -1, which is taken as the first preset.
    ui->colourMapComboBox->setCurrentIndex(std::max(0, index));
    loadColourMap();
}

void SolutionSetDialog::changeLogScale()
{
    colourMapper.setLogScale(ui->logScaleCheckBox->isChecked());
    // Ticked, the stops spread evenly in log space, so that the map spans the whole bar; unticked,
    // they keep their values.
    if (colourMapper.isLogScale()) {
        spreadStopsEvenly();
        return;
    }
    // Unticked: sliders move to where the typed values fall on the bar. The range and stops are
    // then applied with no single stop changed.
    placeSlidersAtValues();
    updateGradient(0);
}

void SolutionSetDialog::placeSlidersAtValues()
{
    std::vector<double> const values = typedStopValues();
    showGradient(GradientStops::positionsOf(colourMapper, values, GRADIENT_SLIDER_MAX), values);
}

std::vector<double> SolutionSetDialog::typedStopValues() const
{
    std::vector<double> values;
    for (QLineEdit const* edit : gradientLineEdits)
        values.push_back(readNumber(edit));
    return values;
}

void SolutionSetDialog::showLogScaleState()
{
    // When the mapper cannot use a log scale, the box is greyed out and the note says why. The
    // box's tick is left as it is.
    bool const possible = colourMapper.canUseLogScale();
    ui->logScaleCheckBox->setEnabled(possible);
    ui->logScaleNoteLabel->setText(possible ? QString() : LOG_SCALE_NOTE);
}

void SolutionSetDialog::chooseNanColour()
{
    QColor const chosen = askColour(colourMapper.getNanColour(), NAN_COLOUR_CAPTION);
    if (chosen.isValid())
        setNanColour(chosen);
}

void SolutionSetDialog::chooseInfinityColour()
{
    QColor const chosen = askColour(colourMapper.getInfinityColour(), INFINITY_COLOUR_CAPTION);
    if (chosen.isValid())
        setInfinityColour(chosen);
}

QColor SolutionSetDialog::askColour(Vector3<double> const& current, char const* caption)
{
    // When the user cancels, an invalid colour comes back, and the callers then keep the old one.
    return QColorDialog::getColor(ColourVector::toQColor(current), this, caption);
}

void SolutionSetDialog::setNanColour(QColor const& colour)
{
    colourMapper.setNanColour(ColourVector::of(colour));
    showSpecialColour(ui->nanColourButton, colour);
}

void SolutionSetDialog::setInfinityColour(QColor const& colour)
{
    colourMapper.setInfinityColour(ColourVector::of(colour));
    showSpecialColour(ui->infinityColourButton, colour);
}

void SolutionSetDialog::showSpecialColour(QPushButton* button, QColor const& colour)
{
    Vector3<double> const shown = ColourVector::of(colour);
    // The button shows the colour with a readable foreground on it, and the scene then recolours
    // by the current field.
    ColourMapper::updateWidgetColour(button, shown, ColourMapper::getForeground(shown), true);
    scene->updateMaterial(static_cast<SolutionSet::DataField>(currentColourField()));
}

void SolutionSetDialog::rescaleToData()
{
    if (!solutionSet)
        return;
    FieldRange const range = FieldRange::of(*solutionSet, static_cast<SolutionSet::DataField>(currentColourField()));
    // A field with no finite value keeps the colour range unchanged.
    if (!range.found)
        return;
    // The range goes into the edits and reaches the mapper through updateGradient.
    showColourRange(range.min, range.max);
    updateGradient(0);
}

void SolutionSetDialog::dataChanged()
{
    // Critical lengths as a space coordinate move the nodes they arrive at.
    SolutionSetMesh* mesh = scene->getSolutionSet() ? scene->getSolutionSet()->getSolutionSetMesh() : nullptr;
    bool placedByLengths = false;
    // placedByLengths is true when any axis takes critical lengths.
    for (int c = 0; mesh && c < 3; ++c)
        placedByLengths = placedByLengths || mesh->getCoord(c) == SolutionSet::CRITICAL_LENGTH;
    if (placedByLengths)
        updateCoords();
    else
        updateCoordDataUi();
    // The data labels follow every change of the data, whether or not the colour range does.
    showDataRange(currentColourField());
    // With the box ticked, the colour range follows the new data.
    if (ui->autoRescaleCheckBox->isChecked())
        rescaleToData();
}

void SolutionSetDialog::changeLegendVisible()
{
    scene->setLegendVisible(ui->legendCheckBox->isChecked());
}

// ---------------------------------------------------------------------------------------------
// View files

void SolutionSetDialog::saveView(QSettings& settings, int index)
{
    // setArrayIndex works only between QSettings' beginWriteArray or beginReadArray and endArray,
    // which the caller must provide.
    settings.setArrayIndex(index);
    ViewerWindowState::of(*this, *viewer).write(settings);
    settings.setValue("camZoom", viewer->getCameraZoom());
    for (int c = 0; c < 3; ++c)
        settings.setValue(COORD_KEYS[c], coordComboBoxes[c]->currentIndex());
    for (int c = 0; c < 3; ++c)
        settings.setValue(SCALE_KEYS[c], readNumber(scaleLineEdits[c]));
    settings.setValue("updateMinMax", ui->updateMinMaxCheckBox->isChecked());
    settings.setValue("colourField", currentColourField());
    settings.setValue("minColour", readNumber(ui->minColorMapLineEdit));
    settings.setValue("maxColour", readNumber(ui->maxColorMapLineEdit));
    QString markerKey = "colourMarker";
    // The key grows by one digit each step: colourMarker0, colourMarker01, colourMarker012.
    // readView builds the same keys.
    for (std::size_t k = 0; k < gradientLineEdits.size(); ++k) {
        markerKey += QString::number(k);
        settings.setValue(markerKey, readNumber(gradientLineEdits[k]));
    }
    settings.setValue("transparency", ui->transparencySlider->value());
    settings.setValue("markerRadius", ui->markerRadiusSpinBox->value());
    settings.setValue("lineRadius", ui->lineRadiusSpinBox->value());
    settings.setValue("uHatVisible", ui->uHatCheckBox->isChecked());
    settings.setValue("zeroVisible", ui->zeroCheckBox->isChecked());
    settings.setValue("markersVisible", ui->markersCheckBox->isChecked());
    settings.setValue(COLOUR_MAP_KEY, colourMapName);
    settings.setValue(LOG_SCALE_KEY, ui->logScaleCheckBox->isChecked());
    settings.setValue(LEGEND_KEY, ui->legendCheckBox->isChecked());
    Vector3<double> const nanColour = colourMapper.getNanColour();
    // Colours are saved as #rrggbb names, which readView parses back with QColor.
    settings.setValue(NAN_COLOUR_KEY, ColourVector::toQColor(nanColour).name());
    settings.setValue(INFINITY_COLOUR_KEY, ColourVector::toQColor(colourMapper.getInfinityColour()).name());
    settings.setValue(AUTO_RESCALE_KEY, ui->autoRescaleCheckBox->isChecked());
    settings.setValue(AXES_VISIBLE_KEY, ui->axesCheckBox->isChecked());
    settings.setValue(RELATIVE_SIZES_KEY, ui->relativeSizesCheckBox->isChecked());
}

void SolutionSetDialog::readView(QSettings& settings, int index)
{
    settings.setArrayIndex(index);
    ViewerWindowState::read(settings).applyTo(*this, *viewer);
    viewer->setCameraZoom(settings.value("camZoom").toDouble());

    for (int c = 0; c < 3; ++c) {
        // Setting a combo already calls updateCoords with partly read values. The call below
        // applies all three fields and scales together.
        coordComboBoxes[c]->setCurrentIndex(settings.value(COORD_KEYS[c]).toInt());
        scaleLineEdits[c]->setText(settings.value(SCALE_KEYS[c]).toString());
    }
    ui->updateMinMaxCheckBox->setChecked(settings.value("updateMinMax").toBool());
    updateCoords();

    int const colourField = settings.value("colourField").toInt();
    // An out-of-range field leaves the buttons as they were.
    if (colourField >= 0 && colourField < static_cast<int>(colourFieldButtons.size()))
        colourFieldButtons[colourField]->setChecked(true);
    // Map and scale before the range and the stops, which are read in data units. A file without
    // these keys gets the rainbow on a linear scale, as before they existed.
    selectColourMap(settings.value(COLOUR_MAP_KEY, ColourMapPreset::standard().name).toString());
    // setChecked does not emit clicked, so changeLogScale does not run and the stops are not
    // respread. The mapper is told directly instead.
    ui->logScaleCheckBox->setChecked(settings.value(LOG_SCALE_KEY, false).toBool());
    colourMapper.setLogScale(ui->logScaleCheckBox->isChecked());
    // setText does not emit editingFinished; updateGradient below applies the limits before the
    // stop values are read.
    ui->minColorMapLineEdit->setText(settings.value("minColour").toString());
    ui->maxColorMapLineEdit->setText(settings.value("maxColour").toString());
    updateGradient(0);

    // After value k the identifier -k is passed on: 0 for the first value, then the edit before.
    QString markerKey = "colourMarker";
    for (std::size_t k = 0; k < gradientLineEdits.size(); ++k) {
        markerKey += QString::number(k);
        gradientLineEdits[k]->setText(settings.value(markerKey).toString());
        updateGradient(-static_cast<int>(k));
    }

    QSlider* transparency = ui->transparencySlider;
    transparency->setValue(ViewerLayoutFile::truncatedInRange(settings.value("transparency").toDouble(),
                                                              transparency->minimum(), transparency->maximum()));
    ui->markerRadiusSpinBox->setValue(settings.value("markerRadius").toDouble());
    ui->lineRadiusSpinBox->setValue(settings.value("lineRadius").toDouble());
    ui->uHatCheckBox->setChecked(settings.value("uHatVisible").toBool());
    ui->zeroCheckBox->setChecked(settings.value("zeroVisible").toBool());
    ui->markersCheckBox->setChecked(settings.value("markersVisible").toBool());
    ui->axesCheckBox->setChecked(settings.value(AXES_VISIBLE_KEY, false).toBool());
    // Files from before relative sizes hold scene lengths: they keep them.
    ui->relativeSizesCheckBox->setChecked(settings.value(RELATIVE_SIZES_KEY, false).toBool());
    // Pushes all the view boxes and sizes to the scene at once, since setChecked does not emit the
    // clicked signal they are connected to.
    updateAdditional();

    ui->legendCheckBox->setChecked(settings.value(LEGEND_KEY, true).toBool());
    // Called by hand for the same reason: setChecked does not emit clicked.
    changeLegendVisible();
    QColor const nanColour(settings.value(NAN_COLOUR_KEY).toString());
    // A missing or unreadable colour name gives an invalid QColor, so the default colour is used.
    setNanColour(nanColour.isValid() ? nanColour : DEFAULT_NAN_COLOUR);
    QColor const infinityColour(settings.value(INFINITY_COLOUR_KEY).toString());
    setInfinityColour(infinityColour.isValid() ? infinityColour
                                               : ColourVector::toQColor(ColourMapper::DEFAULT_INFINITY_COLOUR));
    // A file without this key turns automatic rescaling off.
    ui->autoRescaleCheckBox->setChecked(settings.value(AUTO_RESCALE_KEY, false).toBool());
}
