#ifndef ORVISTA_SOQTGENERALVIEWERDIALOG_H
#define ORVISTA_SOQTGENERALVIEWERDIALOG_H

#include <orvista/OrvistaExport.h>

#include <Inventor/SbLinear.h>

#include <QDialog>

class QLineEdit;
class QStatusBar;
class SoEvent;
class SoQtGeneralViewer;

// Base of the viewer windows: holds a general viewer, a status bar and a "Zoom" field that
// follows the viewer's zoom and sets it when the user types a value.
class ORVISTA_EXPORT SoQtGeneralViewerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SoQtGeneralViewerDialog(QWidget* parent = nullptr);
    ~SoQtGeneralViewerDialog() override = 0;

    // Adds the zoom field to the status bar and follows the viewer's events and resizes.
    // Called by the subclass after it has created viewer; does nothing while viewer is null.
    void setupUi();

public slots:
    // Shows the viewer's current zoom in the field.
    virtual void update3DZoom();
    // Applies the field's value when it is a number, then shows the current zoom in every case.
    virtual void setCameraZoom();

protected:
    SoQtGeneralViewer* viewer;
    QStatusBar* statusBar;
    QLineEdit* zoomLineEdit;
};

// Viewer callbacks that refresh the zoom field of the dialog given as user data.
ORVISTA_EXPORT void updateZoom3DEventCB(void* dialog, SoQtGeneralViewer* viewer, SoEvent const* event);
ORVISTA_EXPORT void updateZoom3DResizeCB(void* dialog, SoQtGeneralViewer* viewer, SbVec2s const& size);

#endif
