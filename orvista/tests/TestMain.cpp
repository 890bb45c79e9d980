// Entry point of the library's tests: a Qt application with SoQt (and so Coin) initialised, the
// library's node classes registered as the application does at start-up, and off-screen rendering
// in Qt's GL contexts as the viewer's screenshots do it, then GoogleTest.
#include <orvista/OffscreenGLContext.h>
#include <orvista/OffscreenTileSize.h>
#include <orvista/SoArrow.h>
#include <orvista/SoAxes.h>
#include <orvista/SoBirod.h>
#include <orvista/SoColourLegend.h>
#include <orvista/SoViewMargin.h>
#include <orvista/SoDNA.h>
#include <orvista/SoFrame.h>
#include <orvista/SoGeneralScene.h>
#include <orvista/SoMarker.h>
#include <orvista/SoMeshShape.h>
#include <orvista/SoNucleobase.h>
#include <orvista/SoRod.h>

#include <Inventor/Qt/SoQt.h>

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setDefaultOffscreenTileSize();
    QApplication application(argc, argv);
    SoQt::init(argc, argv, "orvista_tests");
    OffscreenGLContext::install();
    SoArrow::initClass();
    SoAxes::initClass();
    SoFrame::initClass();
    SoMarker::initClass();
    SoMeshShape::initClass();
    SoGeneralScene::initClass();
    SoRod::initClass();
    SoBirod::initClass();
    SoNucleobase::initClass();
    SoDNA::initClass();
    SoColourLegend::initClass();
    SoViewMargin::initClass();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
