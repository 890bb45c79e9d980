// Entry point of the library's tests: a Qt application with SoQt (and so Coin) initialised and the
// library's node classes registered, as the application does at start-up, then GoogleTest.
#include "SoArrow.h"
#include "SoFrame.h"
#include "SoGeneralScene.h"
#include "SoMarker.h"
#include "SoMeshShape.h"

#include <Inventor/Qt/SoQt.h>

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    SoQt::init(argc, argv, "orvista_tests");
    SoArrow::initClass();
    SoFrame::initClass();
    SoMarker::initClass();
    SoMeshShape::initClass();
    SoGeneralScene::initClass();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
