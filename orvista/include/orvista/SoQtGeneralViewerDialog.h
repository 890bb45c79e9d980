#pragma once

#include <orvista/OrvistaExport.h>

#include <Inventor/SbLinear.h>

#include <QDialog>

#include <memory>

class QKeyEvent;
class QLineEdit;
class QStatusBar;
class SoEvent;
class SoNodeSensor;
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
    // Shows the viewer's current zoom in the field; also after camera changes that pass no event
    // through the viewer ("view all", keys that end event handling early), once Coin's delayed
    // sensors have run.
    virtual void update3DZoom();
    // Applies the field's value when it is a number, then shows the current zoom in every case.
    virtual void setCameraZoom();

protected:
    // Escape leaves the field being edited for the 3D view, as in other applications' tool windows;
    // it never closes the window, whose camera and settings would go with it. Closing stays on the
    // window's close button.
    void keyPressEvent(QKeyEvent* event) override;

    SoQtGeneralViewer* viewer;
    QStatusBar* statusBar;
    QLineEdit* zoomLineEdit;

private:
    // Keeps the camera sensor on the viewer's current camera (a camera type change replaces it).
    void followCamera();

    std::unique_ptr<SoNodeSensor> cameraSensor;
};

// Viewer callbacks that refresh the zoom field of the dialog given as user data.
ORVISTA_EXPORT void updateZoom3DEventCB(void* dialog, SoQtGeneralViewer* viewer, SoEvent const* event);
ORVISTA_EXPORT void updateZoom3DResizeCB(void* dialog, SoQtGeneralViewer* viewer, SbVec2s const& size);
