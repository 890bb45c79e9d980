/*
 * Moves one viewer window's place, background colour and camera between the live widgets and the
 * window's entry in a layout file. of() takes a snapshot of the widget and viewer, and applyTo()
 * puts it back. write() and read() store and load the same fields under fixed keys, in whatever
 * group or array entry the caller has opened. The geometry goes through ViewerLayoutFile, so
 * viewer entries share the main window's geometry keys and fallback rules.
 */
#include "ViewerWindowState.h"

#include "FieldText.h"

#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/nodes/SoCamera.h>

#include <QSettings>
#include <QWidget>

namespace {

char const* const BACKGROUND_KEYS[3] = {"backgroundColorR", "backgroundColorG", "backgroundColorB"};
char const* const CAMERA_POSITION_KEYS[3] = {"camPosX", "camPosY", "camPosZ"};
char const* const CAMERA_AXIS_KEYS[3] = {"camOrAxX", "camOrAxY", "camOrAxZ"};
char const* const CAMERA_ANGLE_KEY = "camOrAngle";

// Key c takes component c, as a formatted text; readNumbers pairs keys and components in the same
// way.
void writeNumbers(QSettings& settings, char const* const (&keys)[3], float const (&numbers)[3])
{
    for (int c = 0; c < 3; ++c)
        settings.setValue(keys[c], FieldText::formatGeneral(numbers[c]));
}

void readNumbers(QSettings const& settings, char const* const (&keys)[3], float (&numbers)[3])
{
    for (int c = 0; c < 3; ++c)
        numbers[c] = settings.value(keys[c]).toFloat();
}

} // namespace

ViewerWindowState ViewerWindowState::of(QWidget const& window, SoQtGeneralViewer const& viewer)
{
    ViewerWindowState state;
    // For a top-level widget, x() and y() are the frame's position, while width() and height() are
    // the client size, as ViewerLayoutFile expects.
    state.geometry = {window.x(), window.y(), window.width(), window.height()};
    SbColor const& background = viewer.getBackgroundColor();
    for (int c = 0; c < 3; ++c)
        state.background[c] = background[c];
    if (SoCamera const* camera = viewer.getCamera()) {
        SbVec3f const position = camera->position.getValue();
        SbVec3f axis;
        // The rotation is split into an axis and an angle in radians; applyTo rebuilds it from the
        // same two values.
        camera->orientation.getValue().getValue(axis, state.cameraAngle);
        for (int c = 0; c < 3; ++c) {
            state.cameraPosition[c] = position[c];
            state.cameraAxis[c] = axis[c];
        }
    }
    return state;
}

void ViewerWindowState::applyTo(QWidget& window, SoQtGeneralViewer& viewer) const
{
    ViewerLayoutFile::placeOnScreen(window, geometry.posX, geometry.posY, geometry.width, geometry.height);
    viewer.setBackgroundColor(SbColor(background));
    // A viewer without a camera takes only the window's place and the background from the state.
    if (SoCamera* camera = viewer.getCamera()) {
        camera->position.setValue(SbVec3f(cameraPosition));
        camera->orientation.setValue(SbRotation(SbVec3f(cameraAxis), cameraAngle));
    }
}

void ViewerWindowState::write(QSettings& settings) const
{
    ViewerLayoutFile::writeGeometry(settings, geometry);
    writeNumbers(settings, BACKGROUND_KEYS, background);
    writeNumbers(settings, CAMERA_POSITION_KEYS, cameraPosition);
    writeNumbers(settings, CAMERA_AXIS_KEYS, cameraAxis);
    settings.setValue(CAMERA_ANGLE_KEY, FieldText::formatGeneral(cameraAngle));
}

ViewerWindowState ViewerWindowState::read(QSettings const& settings)
{
    ViewerWindowState state;
    state.geometry = ViewerLayoutFile::readGeometry(settings);
    readNumbers(settings, BACKGROUND_KEYS, state.background);
    readNumbers(settings, CAMERA_POSITION_KEYS, state.cameraPosition);
    readNumbers(settings, CAMERA_AXIS_KEYS, state.cameraAxis);
    state.cameraAngle = settings.value(CAMERA_ANGLE_KEY).toFloat();
    return state;
}
