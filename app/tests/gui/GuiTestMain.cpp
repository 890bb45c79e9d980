// Entry point of the window tests: a Qt application with SoQt (and so Coin) initialised and the
// program's node classes registered, as at start-up, then GoogleTest.
#include "NodeClasses.h"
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
    registerNodeClasses();
    SoQtGeneralViewer::setDefaultAntialiasingLevel(4);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
