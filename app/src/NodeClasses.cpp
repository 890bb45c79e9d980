#include "NodeClasses.h"

#include "SoArrow.h"
#include "SoGeneralScene.h"
#include "SoMeshShape.h"
#include "SoQtGeneralViewer.h"

void registerNodeClasses()
{
    SoArrow::initClass();
    SoMeshShape::initClass();
    SoGeneralScene::initClass();
    SoQtGeneralViewer::initClass();
}
