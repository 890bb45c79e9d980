#pragma once
// A picture of a window as the test itself drew it: never a grab of the shared X screen, where the
// windows of other test processes may lie on top.
#include <QImage>

class QWidget;
class SoQtGeneralViewer;

// The window's widgets rendered by Qt, with the viewer's 3D view read from the viewer's own GL
// buffer and laid in where the view sits. Call the viewer's render() first.
QImage windowImage(QWidget* window, SoQtGeneralViewer* viewer);
