#ifndef ORVISTA_TESTS_VIEWERTESTSCENE_H
#define ORVISTA_TESTS_VIEWERTESTSCENE_H

#include "SoGeneralScene.h"

#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>

// A general scene with a 2 x 2 x 2 cube at the origin drawn by the unlit program in a flat colour,
// and a pick hook that counts picks and consumes them on request.
class ViewerTestScene : public SoGeneralScene
{
public:
    explicit ViewerTestScene(SbColor const& colour = SbColor(1.0f, 0.0f, 0.0f))
    {
        SoSeparator* cube = new SoSeparator;
        SoMaterial* material = new SoMaterial;
        material->diffuseColor = colour;
        cube->addChild(material);
        cube->addChild(new SoCube);
        addSolid(cube);
    }

    bool processPickEvent(SoPickedPoint const*) override
    {
        ++pickCount;
        return consumePicks;
    }

    bool consumePicks = false;
    int pickCount = 0;
};

#endif
