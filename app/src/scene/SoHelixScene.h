#pragma once

#include <orvista/NodeRef.h>
#include <orvista/SoGeneralScene.h>

#include <mathora/Vector3.h>

class SoHelix;
class SoMaterial;

// The scene of a helix viewer: one helix, its tube in material entry 0 and its ribbon in entry 1.
// It also owns the viewer's marker node (a sphere of radius 1 in the marker colour), which it never
// draws itself: every solution-set scene places that same node at the helix's point.
class SoHelixScene : public SoGeneralScene
{
    SO_NODE_HEADER(SoHelixScene);

public:
    // Registers the node type; once, after SoGeneralScene.
    static void initClass();

    // A default helix with a red tube (1, 0.2, 0.2) and a blue ribbon (0.2, 0.2, 1), and a red marker.
    SoHelixScene();

    SoHelix* getHelix() const;
    // The marker separator: its material, an overall binding and a unit sphere.
    SoSeparator* getMarker() const;

    // Regenerates the helix and notifies the scene graph of the change.
    void update() override;
    // Entry 0 (tube) or 1 (ribbon) of the ambient and diffuse colours.
    virtual void setTubeColour(mathora::Vector3<double> const& colour);
    virtual void setRibbonColour(mathora::Vector3<double> const& colour);

    // The marker's ambient and diffuse colour; every scene showing the marker follows on its next redraw.
    void setMarkerColour(mathora::Vector3<double> const& colour);

protected:
    ~SoHelixScene() override;

    // Builds and references the marker node; called once by the constructor.
    void createMarker();

private:
    NodeRef<SoHelix> helix;
    SoMaterial* material = nullptr;
    NodeRef<SoSeparator> marker;
    SoMaterial* markerMaterial = nullptr;
};
