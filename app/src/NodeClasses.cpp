#include "NodeClasses.h"

#include "SoArrow.h"
#include "SoGeneralScene.h"
#include "SoHelix.h"
#include "SoHelixScene.h"
#include "SoMeshShape.h"
#include "SoQtGeneralViewer.h"
#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"

// Calls initClass on each shape node class, then on each scene class, then on the viewer class,
// registering all their types in one place.
void registerNodeClasses()
{
    SoArrow::initClass();
    SoMeshShape::initClass();
    SoHelix::initClass();
    SoSolutionSet::initClass();
    SoGeneralScene::initClass();
    SoHelixScene::initClass();
    SoSolutionSetScene::initClass();
    SoQtGeneralViewer::initClass();
}
