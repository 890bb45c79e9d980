#include "NodeClasses.h"

#include "SoArrow.h"
#include "SoGeneralScene.h"
#include "SoHelix.h"
#include "SoHelixScene.h"
#include "SoMeshShape.h"
#include "SoQtGeneralViewer.h"

void registerNodeClasses()
{
    SoArrow::initClass();
    SoMeshShape::initClass();
    SoHelix::initClass();
    SoGeneralScene::initClass();
    SoHelixScene::initClass();
    SoQtGeneralViewer::initClass();
}
