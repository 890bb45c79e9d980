#pragma once

#include "ViewerLayoutFile.h"

class QSettings;
class QWidget;
class SoQtGeneralViewer;

// The keys that both kinds of viewer write into their entry of a layout file and read back: the
// window's position and size ("posX", "posY", "width", "height"), the 3D view's background colour
// ("backgroundColorR", "G", "B") and the camera's position ("camPosX", "Y", "Z") and orientation
// as an axis and an angle ("camOrAxX", "Y", "Z", "camOrAngle"). The view's numbers are written as
// texts with 6 significant digits. A key that is missing or holds no number reads as 0, as does a
// window key beyond the int range; a view number beyond the float range reads as an infinity.
struct ViewerWindowState
{
    ViewerLayoutFile::WindowGeometry geometry;
    float background[3] = {0.0f, 0.0f, 0.0f};
    float cameraPosition[3] = {0.0f, 0.0f, 0.0f};
    float cameraAxis[3] = {0.0f, 0.0f, 1.0f};
    float cameraAngle = 0.0f;

    // The window's place and size and its viewer's background and camera; a viewer without a camera
    // gives a camera at the origin, unrotated.
    static ViewerWindowState of(QWidget const& window, SoQtGeneralViewer const& viewer);
    // Places the window on the screen (see ViewerLayoutFile::placeOnScreen) and sets the viewer's
    // background and, when it has one, its camera.
    void applyTo(QWidget& window, SoQtGeneralViewer& viewer) const;

    // Into and from the settings' current group or array entry.
    void write(QSettings& settings) const;
    static ViewerWindowState read(QSettings const& settings);
};
