/*
 * Shows the zoom of the viewer's camera in an editable status-bar field and keeps the field and
 * the camera in step. Once a viewer is set, setupUi builds the field, registers post-event and
 * resize callbacks on the viewer and attaches a node sensor to the current camera; each of these
 * calls update3DZoom to refresh the text. update3DZoom also calls followCamera, so the sensor
 * moves over when the viewer gets a new camera. Pressing Return applies the typed value through
 * setCameraZoom, and Escape hands focus back to the viewer instead of closing the dialog.
 */
#include <orvista/SoQtGeneralViewerDialog.h>

#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/nodes/SoCamera.h>
#include <Inventor/sensors/SoNodeSensor.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

namespace {

int const ZOOM_FIELD_WIDTH = 80;

QString formatZoom(double zoom)
{
    // Six significant digits: 1.23456789 shows as "1.23457", and very large or small values switch
    // to exponent form.
    return QString::number(zoom, 'g', 6);
}

void cameraChangedCB(void* dialog, SoSensor*)
{
    static_cast<SoQtGeneralViewerDialog*>(dialog)->update3DZoom();
}

} // namespace

SoQtGeneralViewerDialog::SoQtGeneralViewerDialog(QWidget* parent)
    : QDialog(parent), viewer(nullptr), statusBar(new QStatusBar(this)), zoomLineEdit(nullptr)
{
}

SoQtGeneralViewerDialog::~SoQtGeneralViewerDialog() = default;

void SoQtGeneralViewerDialog::followCamera()
{
    // The sensor is created on first use with this dialog as its data, and re-attached only when
    // the camera changed; a null camera leaves it detached.
    SoCamera* camera = viewer ? viewer->getCamera() : nullptr;
    if (!cameraSensor)
        cameraSensor.reset(new SoNodeSensor(cameraChangedCB, this));
    if (cameraSensor->getAttachedNode() == camera)
        return;
    cameraSensor->detach();
    if (camera)
        cameraSensor->attach(camera);
}

void SoQtGeneralViewerDialog::setupUi()
{
    // Without a viewer zoomLineEdit stays null, which turns update3DZoom and setCameraZoom into
    // no-ops.
    if (!viewer)
        return;
    QWidget* zoomWidget = new QWidget(statusBar);
    QHBoxLayout* layout = new QHBoxLayout(zoomWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Zoom"), zoomWidget));
    zoomLineEdit = new QLineEdit(formatZoom(viewer->getCameraZoom()), zoomWidget);
    zoomLineEdit->setMaximumWidth(ZOOM_FIELD_WIDTH);
    zoomLineEdit->setToolTip(QStringLiteral("Zoom of the view's camera; type a number and press Return"));
    layout->addWidget(zoomLineEdit);
    connect(zoomLineEdit, &QLineEdit::returnPressed, this, &SoQtGeneralViewerDialog::setCameraZoom);
    statusBar->addPermanentWidget(zoomWidget);

    viewer->addPostEventProcessCB(updateZoom3DEventCB, this);
    viewer->addResizeCB(updateZoom3DResizeCB, this);
    followCamera();
}

void SoQtGeneralViewerDialog::update3DZoom()
{
    if (!viewer || !zoomLineEdit)
        return;
    zoomLineEdit->setText(formatZoom(viewer->getCameraZoom()));
    followCamera();
}

void SoQtGeneralViewerDialog::setCameraZoom()
{
    if (!viewer || !zoomLineEdit)
        return;
    bool parsed = false;
    // Text that does not parse leaves the camera as it was, and the refresh below then overwrites
    // the text with the current zoom.
    double const zoom = zoomLineEdit->text().toDouble(&parsed);
    if (parsed)
        viewer->setCameraZoom(zoom);
    update3DZoom();
}

void updateZoom3DEventCB(void* dialog, SoQtGeneralViewer*, SoEvent const*)
{
    if (dialog)
        static_cast<SoQtGeneralViewerDialog*>(dialog)->update3DZoom();
}

void updateZoom3DResizeCB(void* dialog, SoQtGeneralViewer*, SbVec2s const&)
{
    if (dialog)
        static_cast<SoQtGeneralViewerDialog*>(dialog)->update3DZoom();
}

void SoQtGeneralViewerDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Escape is consumed here rather than passed to QDialog, so the dialog stays open.
    if (viewer != nullptr)
        viewer->getGLWidget()->setFocus(Qt::ShortcutFocusReason);
    else if (QWidget* focused = focusWidget())
        focused->clearFocus();
    event->accept();
}
