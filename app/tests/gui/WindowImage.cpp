#include "WindowImage.h"

#include <orvista/SoQtGeneralViewer.h>

#include <QGLWidget>
#include <QPainter>

QImage windowImage(QWidget* window, SoQtGeneralViewer* viewer)
{
    QImage picture = window->grab().toImage();
    // Qt cannot render a GL widget into a pixmap: its pixels come from the GL buffer itself.
    QGLWidget* view = static_cast<QGLWidget*>(viewer->getGLWidget());
    QPainter painter(&picture);
    painter.drawImage(view->mapTo(window, QPoint(0, 0)), view->grabFrameBuffer());
    return picture;
}
