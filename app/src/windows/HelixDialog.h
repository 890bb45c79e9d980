#pragma once

#include "HelixMarker.h"

#include <orvista/NodeRef.h>
#include <orvista/SoQtGeneralViewerDialog.h>

#include <QColor>
#include <QString>

#include <memory>

class QCloseEvent;
class QMouseEvent;
class QSettings;
class SoHelixScene;
class SoQtGeneralViewer;
class SolutionSet;
class Ui_HelixDialog;

// The helix viewer window: the equilibrium helix of one point of the solution set as a tube and a
// ribbon, the helix's drawing settings, the point's data as text, and a marker colour that identifies
// the viewer in every solution-set viewer, in its ribbon and tube and in its viewer area's background.
class HelixDialog : public SoQtGeneralViewerDialog, public HelixMarker
{
    Q_OBJECT

public:
    // Shows point index of the solution set (borrowed; null shows no data). Deletes itself when closed.
    HelixDialog(int index, QWidget* parent, SolutionSet* solutionSet);
    ~HelixDialog() override;

    // Points the camera along -x with z up, fits the helix into the view, keeps that as the home
    // position and makes the window visible.
    void show();

    int getIndex() const override;
    // Shows point index: its data text and, when asked for and known, its critical length as arc length.
    // The caller passes a valid data index.
    void setIndex(int index);
    SoQtGeneralViewer* getViewer() const;
    // The parameters (p1, p2) of the helix the user chose for this viewer. They outlast changes of
    // the mesh and the ranges, after which the viewer shows the node nearest to them.
    void setChosenParameters(double p1, double p2);
    void getChosenParameters(double& p1, double& p2) const;
    SoHelixScene* getHelixScene() const override;
    bool isSelected() const override;
    // Stores the flag only; the markers follow when the main window rebuilds them.
    void setSelected(bool selected);
    // Applies a marker colour without asking, as a chosen one; emits selected.
    void setMarkerColour(QColor const& colour);

    // This viewer's entry index of the open "helixViewers" array: geometry, camera and helix settings.
    void saveView(QSettings& settings, int index);
    void readView(QSettings& settings, int index);

signals:
    void selected(HelixDialog* dialog);
    void closed(HelixDialog* dialog);

protected slots:
    // Passes the boxes' values to the helix and redraws it; the text is not used.
    void update(QString const& text);
    // Asks for a new marker colour (unless first) and applies the colour everywhere; then emits selected.
    void changeColour(bool first = false);
    void setSetCriticalLength(int setCriticalLength);
    // Emits closed before the window goes away.
    void closeEvent(QCloseEvent* event) override;

public slots:
    // Ending the dialog (Escape, or the main window closing it) deletes it without a close event:
    // it reports its end here as well.
    void done(int result) override;

protected:
    // Asks to become the selected viewer.
    void mouseReleaseEvent(QMouseEvent* event) override;

    // The base dialog's set-up, the splitter, the connections and the helix settings' initial values.
    void setupUi();

    int index;
    double chosenP1 = 0.0;
    double chosenP2 = 0.0;
    bool selectedFlag;
    bool setCritical;
    SolutionSet* solutionSet;
    std::unique_ptr<Ui_HelixDialog> ui;
    // Released after the viewer that shows it.
    NodeRef<SoHelixScene> helixScene;
    QColor markerColour;
    QString dataText;
};
