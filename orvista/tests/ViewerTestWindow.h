#pragma once

#include <orvista/SoQtGeneralViewer.h>
#include "ViewerTestScene.h"

#include <Inventor/nodes/SoCamera.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

// A shown window holding a general viewer on a ViewerTestScene, with helpers that talk to the
// viewer the way a user does: Qt key and mouse events sent to its GL widget.
class ViewerTestWindow
{
public:
    explicit ViewerTestWindow(int width = 400, int height = 300,
                              ViewerTestScene::Look look = ViewerTestScene::Look::Flat)
    {
        if (SoQtGeneralViewer::getClassTypeId() == SoType::badType())
            SoQtGeneralViewer::initClass();
        window.resize(width, height);
        QVBoxLayout* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        viewer = new SoQtGeneralViewer(&window);
        layout->addWidget(viewer->getWidget());
        scene = new ViewerTestScene(look);
        scene->ref();
        viewer->setSceneGraph(scene);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            ADD_FAILURE() << "viewer window not exposed";
        redraw();
    }

    ~ViewerTestWindow()
    {
        delete viewer;
        scene->unref();
    }

    // Without a window manager the first frame is lost: draw again once the window is mapped.
    void redraw()
    {
        QApplication::processEvents();
        viewer->render();
        QApplication::processEvents();
    }

    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(viewer->getGLWidget(), key, modifiers);
    }

    // Clicks at an offset in pixels from the centre of the GL area (x right, y up).
    void clickAtOffset(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int dx, int dy)
    {
        QWidget* gl = viewer->getGLWidget();
        QTest::mouseClick(gl, button, modifiers, QPoint(gl->width() / 2 + dx, gl->height() / 2 - dy));
    }

    SoCamera* camera() const { return viewer->getCamera(); }

    SbVec3f viewDirection() const { return cameraFrameVector(SbVec3f(0.0f, 0.0f, -1.0f)); }
    SbVec3f upVector() const { return cameraFrameVector(SbVec3f(0.0f, 1.0f, 0.0f)); }

    SbVec3f cameraFrameVector(SbVec3f const& local) const
    {
        SbVec3f world;
        camera()->orientation.getValue().multVec(local, world);
        return world;
    }

    SbVec3f focalPoint() const
    {
        return camera()->position.getValue() + viewDirection() * camera()->focalDistance.getValue();
    }

    // Normalised screen position (0 ... 1, y up) of a world point in the viewer's current view.
    SbVec3f screenPosition(SbVec3f const& point) const
    {
        float const aspect = viewer->getViewportRegion().getViewportAspectRatio();
        SbVec3f screen;
        camera()->getViewVolume(aspect).projectToScreen(point, screen);
        return screen;
    }

    QWidget window;
    SoQtGeneralViewer* viewer;
    ViewerTestScene* scene;
};
