/*
 * Builds a helix viewer's scene node. One material holds two colour entries, the tube at 0 and the
 * ribbon at 1, and sits with an overall binding and the helix in the changing group. A separate
 * marker separator is built and kept but never added to this node's own graph. The colour setters
 * rewrite material entries in place, and update regenerates the helix before the general scene
 * update.
 */
#include "SoHelixScene.h"

#include "SoHelix.h"

#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSphere.h>

using mathora::Vector3;

namespace {

SbColor const TUBE_COLOUR(1.0f, 0.2f, 0.2f);
SbColor const RIBBON_COLOUR(0.2f, 0.2f, 1.0f);
SbColor const MARKER_COLOUR(1.0f, 0.0f, 0.0f);
SbColor const WHITE(1.0f, 1.0f, 1.0f);

SbColor toSbColor(Vector3<double> const& colour)
{
    // Each double component is narrowed to float without clamping, so values outside 0 to 1 pass
    // through unchanged.
    return SbColor(static_cast<float>(colour[0]), static_cast<float>(colour[1]), static_cast<float>(colour[2]));
}

// One material for each whole shape.
SoMaterialBinding* overallBinding()
{
    SoMaterialBinding* binding = new SoMaterialBinding;
    binding->value = SoMaterialBinding::OVERALL;
    return binding;
}

void setColour(SoMaterial* material, int entry, SbColor const& colour)
{
    // set1Value grows the field when entry lies past its end, so writing entry 1 of a fresh
    // material leaves it with two values. Specular colour is left untouched here.
    material->ambientColor.set1Value(entry, colour);
    material->diffuseColor.set1Value(entry, colour);
}

} // namespace

SO_NODE_SOURCE(SoHelixScene);

void SoHelixScene::initClass()
{
    SO_NODE_INIT_CLASS(SoHelixScene, SoGeneralScene, "SoGeneralScene");
}

SoHelixScene::SoHelixScene()
{
    SO_NODE_CONSTRUCTOR(SoHelixScene);

    // Kept as a pointer so that the tube and ribbon setters can rewrite its entries after
    // construction.
    material = new SoMaterial;
    setColour(material, 0, TUBE_COLOUR);
    setColour(material, 1, RIBBON_COLOUR);
    material->specularColor.set1Value(0, WHITE);
    material->specularColor.set1Value(1, WHITE);
    addChanging(material);
    addChanging(overallBinding());

    helix.reset(new SoHelix);
    addChanging(helix);

    createMarker();
}

SoHelixScene::~SoHelixScene() = default;

void SoHelixScene::createMarker()
{
    // The marker is held only through this reference. It is never a child of this scene, so it
    // stays alive exactly as long as the scene does.
    marker.reset(new SoSeparator);
    markerMaterial = new SoMaterial;
    setColour(markerMaterial, 0, MARKER_COLOUR);
    markerMaterial->specularColor.set1Value(0, WHITE);
    marker->addChild(markerMaterial);
    marker->addChild(overallBinding());
    SoSphere* sphere = new SoSphere;
    sphere->radius = 1.0f;
    marker->addChild(sphere);
}

SoHelix* SoHelixScene::getHelix() const
{
    return helix;
}

SoSeparator* SoHelixScene::getMarker() const
{
    return marker;
}

void SoHelixScene::update()
{
    helix->generate();
    // Replacing the helix with itself leaves the graph unchanged but signals a change. It must
    // come after generate so that the signal reflects the new geometry.
    changingGroup->replaceChild(helix, helix);
    SoGeneralScene::update();
}

void SoHelixScene::setTubeColour(Vector3<double> const& colour)
{
    setColour(material, 0, toSbColor(colour));
}

void SoHelixScene::setRibbonColour(Vector3<double> const& colour)
{
    setColour(material, 1, toSbColor(colour));
}

void SoHelixScene::setMarkerColour(Vector3<double> const& colour)
{
    setColour(markerMaterial, 0, toSbColor(colour));
}
