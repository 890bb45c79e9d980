#include "NodeClasses.h"

#include "SoGeneralScene.h"
#include "SoMeshShape.h"
#include "SoQtGeneralViewer.h"

void registerNodeClasses()
{
    SoMeshShape::initClass();
    SoGeneralScene::initClass();
    SoQtGeneralViewer::initClass();
}
