// Entry point of the library's tests: a Qt application with SoQt (and so Coin) initialised, the
// library's node classes registered as the application does at start-up, and off-screen rendering
// in Qt's GL contexts as the viewer's screenshots do it, then GoogleTest.
#include "SoArrow.h"
#include "SoBirod.h"
#include "SoDNA.h"
#include "SoFrame.h"
#include "SoGeneralScene.h"
#include "SoMarker.h"
#include "SoMeshShape.h"
#include "OffscreenGLContext.h"
#include "SoNucleobase.h"
#include "SoRod.h"

#include <Inventor/Qt/SoQt.h>

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    SoQt::init(argc, argv, "orvista_tests");
    OffscreenGLContext::install();
    SoArrow::initClass();
    SoFrame::initClass();
    SoMarker::initClass();
    SoMeshShape::initClass();
    SoGeneralScene::initClass();
    SoRod::initClass();
    SoBirod::initClass();
    SoNucleobase::initClass();
    SoDNA::initClass();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
