#pragma once

#include <orvista/SoGeneralScene.h>

#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>

// A general scene with a red 2 x 2 x 2 cube at the origin, drawn flat by the unlit program or
// shaded by the lit one, and a pick hook that counts picks and consumes them on request.
class ViewerTestScene : public SoGeneralScene
{
public:
    enum class Look { Flat, Lit };

    explicit ViewerTestScene(Look look = Look::Flat)
    {
        SoSeparator* cube = new SoSeparator;
        SoMaterial* material = new SoMaterial;
        material->diffuseColor = SbColor(1.0f, 0.0f, 0.0f);
        cube->addChild(material);
        cube->addChild(new SoCube);
        if (look == Look::Flat)
            addSolid(cube);
        else
            addShaded(cube);
    }

    bool processPickEvent(SoPickedPoint const*) override
    {
        ++pickCount;
        return consumePicks;
    }

    bool consumePicks = false;
    int pickCount = 0;
};
