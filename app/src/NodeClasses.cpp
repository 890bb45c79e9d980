#include "NodeClasses.h"

#include "SoGeneralScene.h"
#include "SoMeshShape.h"
#include "SoQtGeneralViewer.h"
#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"

void registerNodeClasses()
{
    SoMeshShape::initClass();
    SoSolutionSet::initClass();
    SoGeneralScene::initClass();
    SoSolutionSetScene::initClass();
    SoQtGeneralViewer::initClass();
}
