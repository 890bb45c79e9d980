// Entry point of the window tests: a Qt application with SoQt (and so Coin) initialised, the
// program's node classes registered and off-screen rendering in Qt's GL contexts, as the program
// renders its screenshots, then GoogleTest.
#include "NodeClasses.h"
#include <orvista/OffscreenGLContext.h>
#include <orvista/OffscreenTileSize.h>
#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/Qt/SoQt.h>

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setDefaultOffscreenTileSize();
    QApplication application(argc, argv);
    SoQt::init(argc, argv, "quelmar_gui_tests");
    OffscreenGLContext::install();
    registerNodeClasses();
    SoQtGeneralViewer::setDefaultAntialiasingLevel(4);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
