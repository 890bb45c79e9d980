#pragma once

#include "GradientStops.h"
#include "IdleWait.h"
#include "RefreshPace.h"
#include "SolutionSet.h"
#include "SolutionSetPicks.h"

#include <orvista/ColourMapper.h>
#include <orvista/NodeRef.h>
#include <orvista/SoQtGeneralViewerDialog.h>

#include <QElapsedTimer>
#include <QMetaType>

#include <memory>
#include <vector>

class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSettings;
class QSignalMapper;
class QSlider;
class SoEvent;
class SoQtGeneralViewer;
class SoQtViewer;
class SoSolutionSetScene;
class Ui_SolutionSetDialog;

// The solution-set viewer window: the surface in a general viewer beside three option tabs
// (space coordinates, colour field and colour bar, view settings). It relays the scene's picks and
// marker moves to the main window and reports its closing.
class SolutionSetDialog : public SoQtGeneralViewerDialog, public SolutionSetPicks
{
    Q_OBJECT

public:
    // The solution set is borrowed and must outlive the window.
    explicit SolutionSetDialog(SolutionSet* solutionSet, QWidget* parent = nullptr);
    ~SolutionSetDialog() override;

    // Looks along -x with z up at the whole surface, makes that the home position and shows the
    // window.
    void show();
    SoQtGeneralViewer* getViewer() const;
    // The viewer's scene, or null when it is not a solution-set scene.
    SoSolutionSetScene* getSolutionSetScene() const;
    // "Solution set viewer (x, y, z; colour)" with the current field names.
    void updateTitle();
    // Emit pickedPoint and markerMoved; called by the scene.
    void pickPoint(int index) override;
    void moveMarker(SolutionSet::MoveDirection direction) override;
    // The field of the first checked colour-field button; ENERGY_DENSITY when none is checked.
    int currentColourField();
    // Called while a stability computation runs: when the surface is coloured by critical length,
    // recolours the nodes whose value arrived since the last call, paced so that recolouring and
    // redrawing a large surface take a small share of the GUI thread's time. The pace counts the
    // redraw that shows each refresh, so no refresh is made before the last one was drawn.
    // The surface is drawn as a draft (see Mesh::setDraft) from the first call on, until
    // endComputation.
    void followComputation();
    // Called when a stability computation has ended, before the final full recolour: a surface
    // that followed it goes on as a draft until the window is idle (drawDraftUntilIdle).
    void endComputation();
    // For a change of a very large surface that the user did not ask for at that moment (the end of
    // a computation, a regeneration): the surface is drawn as a draft until the user has left the
    // application idle for FULL_FRAME_QUIET_MS, then in full without any action, so that the costly
    // full redraw does not hold up input given meanwhile. The end of a move of the view also draws
    // it in full. A surface that a draft draws whole is drawn in full at once.
    void drawDraftUntilIdle();
    static constexpr int FULL_FRAME_QUIET_MS = 500;
    // Shows the mesh's axis fields, scales and extents in the coordinates tab (without reacting).
    void updateCoordDataUi();
    // The colour of points without a value (NaN, and values <= 0 under the log scale); recolours.
    void setNanColour(QColor const& colour);
    // The colour of +infinity (a critical length of a helix stable at any length); recolours.
    void setInfinityColour(QColor const& colour);
    // Told by the main window after an Update or a computation changed the data: with
    // "Rescale after every update and computation" ticked, the colour range takes the data range.
    void dataChanged();
    // Write or read this window's entry of the viewer array at index.
    void saveView(QSettings& settings, int index);
    void readView(QSettings& settings, int index);

signals:
    void closed(SolutionSetDialog* dialog);
    void markerMoved(SolutionSet::MoveDirection direction);
    void pickedPoint(int index);

protected slots:
    // Applies all three axes' fields and scales, re-plots and refreshes the tab and the title.
    void updateCoords();
    void transparencyChanged(int transparency);
    // Applies the view tab's radii and visibilities to the scene.
    void updateAdditional();
    // Keeps the colour bar's sliders and edits in range and order, sets the colour mapper from
    // them and recolours. which: slider k+1 moved (k+1), edit k edited (-(k+1)), or 0.
    void updateGradient(int which = 0);
    void closeEvent(QCloseEvent* event) override;
    // Colours the map from the chosen preset, with its stops spread evenly again.
    void loadColourMap();
    // Maps in log space (when the range allows it), the stops keeping their data values.
    void changeLogScale();
    void chooseNanColour();
    void chooseInfinityColour();
    // The colour range becomes the shown field's range of finite values (unchanged without any).
    void rescaleToData();
    void changeLegendVisible();

public slots:
    // Ending the dialog (Escape, or the main window closing it) deletes it without a close event:
    // it reports its end here as well.
    void done(int result) override;

private:
    // The viewer's event callback: the axes' colour after the background's.
    static void followBackground(void* dialog, SoQtGeneralViewer* viewer, SoEvent const* event);
    // The viewer's interaction callbacks: a very large surface is drawn as a draft while the user
    // moves the view, so that each frame, and the input behind it, waits for a fraction of a full
    // redraw; the still frame after the move is drawn in full.
    static void startInteraction(void* dialog, SoQtViewer* viewer);
    static void finishInteraction(void* dialog, SoQtViewer* viewer);
    // Draft while the view moves, a computation's refreshes come in or the full frame waits for
    // the window to be idle.
    void updateDraft();
    // Tells the refresh pace what drawing the refresh waiting for it cost, once it was drawn.
    void countRefreshDrawing();
    double clockSeconds() const;
    void setupUi();
    void setupCoordsTab();
    void setupColourTab(QString const& sliderStyleSheet);
    void setupViewTab();
    void setupGradientStops(QString const& sliderStyleSheet);
    void showGradient(std::vector<int> const& positions, std::vector<double> const& values);
    // The change that updateGradient's argument stands for.
    GradientStops::Change gradientChange(int which) const;
    // The stop edits' texts as numbers (text that is not a number reads as 0).
    std::vector<double> typedStopValues() const;
    void showDataRange(int field);
    void showColourRange(double lo, double hi);
    // The colour range as typed, into lo and hi, when both ends are finite numbers and min is at most
    // max. Otherwise false, lo and hi untouched, and the fields say why in place: the range is
    // committed as a pair, so typing one end never moves the other.
    bool readColourRange(double& lo, double& hi);
    void setupColourMapOptions();
    // Puts the sliders evenly along the bar; the values follow them.
    void spreadStopsEvenly();
    // Puts the sliders at the bar positions of the stops' values (after a change of scale).
    void placeSlidersAtValues();
    void showLogScaleState();
    void selectColourMap(QString const& name);
    QColor askColour(mathora::Vector3<double> const& current, char const* caption);
    // Shows a colour of values outside the map on its button and recolours.
    void showSpecialColour(QPushButton* button, QColor const& colour);

    std::unique_ptr<Ui_SolutionSetDialog> ui;
    SolutionSet* solutionSet;
    QComboBox* coordComboBoxes[3];
    QLineEdit* scaleLineEdits[3];
    QLabel* minValLabels[3];
    QLabel* maxValLabels[3];
    std::vector<QRadioButton*> colourFieldButtons;
    ColourMapper colourMapper;
    std::vector<QSlider*> gradientSliders;
    std::vector<QLineEdit*> gradientLineEdits;
    QSignalMapper* signalMapper;
    // The preset last loaded, saved with the view.
    QString colourMapName;
    // Released after the viewer that shows it.
    NodeRef<SoSolutionSetScene> scene;
    RefreshPace computationRefresh;
    bool interacting = false;
    bool followingComputation = false;
    QElapsedTimer refreshClock;
    // The viewer's redraw count when the last refresh was made.
    long redrawsBeforeRefresh = 0;
    IdleWait fullFrameWait;
};

Q_DECLARE_METATYPE(SolutionSet::MoveDirection)
