/*
 * Calls each custom scene-node and viewer class's initClass from one function, so that Coin knows
 * every type before any node of it is created.
 */
#include "NodeClasses.h"

#include <orvista/SoArrow.h>
#include <orvista/SoColourLegend.h>
#include <orvista/SoViewMargin.h>
#include <orvista/SoAxes.h>
#include <orvista/SoGeneralScene.h>
#include "SoHelix.h"
#include "SoHelixScene.h"
#include <orvista/SoMeshShape.h>
#include <orvista/SoQtGeneralViewer.h>
#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"

void registerNodeClasses()
{
    SoArrow::initClass();
    SoAxes::initClass();
    // SoMeshShape has to be registered before SoHelix, because SoHelix's initClass names it as its
    // parent type.
    SoMeshShape::initClass();
    SoHelix::initClass();
    SoSolutionSet::initClass();
    SoGeneralScene::initClass();
    SoHelixScene::initClass();
    SoColourLegend::initClass();
    SoViewMargin::initClass();
    SoSolutionSetScene::initClass();
    SoQtGeneralViewer::initClass();
}
