#pragma once

#include <orvista/SoMeshShape.h>

#include <mathora/Vector3.h>

#include <Inventor/SbVec3f.h>

#include <memory>

class RibbonMesh;
class TubeMesh;

// One equilibrium of the rod: the helix of constant strain u, integrated over the arc length from
// the origin with the identity frame and drawn as a tube around the centreline and a ribbon along the
// first director. Under an overall material binding the tube takes material 0 and the ribbon material 1.
class SoHelix : public SoMeshShape
{
    SO_NODE_HEADER(SoHelix);

public:
    // Registers the node type; once, after SoMeshShape.
    static void initClass();

    // Stores the values unchecked (only the setters clamp) and generates the meshes.
    SoHelix(double arcLength = 2.0, mathora::Vector3<double> const& u = mathora::Vector3<double>(1.0, 1.0, -0.5),
            double tubeRadius = 0.05, double ribbonWidth = 0.15, int arcLengthDiv = 200, int slices = 16,
            bool showTube = true, bool showRibbon = true);

    // Integrates the centreline and frames again and rebuilds both meshes. The setters do not call it.
    void generate();
    // Destroys both meshes; the node draws nothing until the next generate().
    void clear();

    void setU(mathora::Vector3<double> const& u);
    mathora::Vector3<double> getU() const;
    void setArcLength(double arcLength);
    double getArcLength() const;
    // Values below 4 become 4.
    void setArcLengthDiv(int n);
    int getArcLengthDiv() const;
    // Clamped to 4 ... 32.
    void setSlices(int n);
    int getSlices() const;
    void setTubeRadius(double radius);
    double getTubeRadius() const;
    void setRibbonWidth(double width);
    double getRibbonWidth() const;
    void setShowTube(bool show);
    bool isShowingTube();
    void setShowRibbon(bool show);
    bool isShowingRibbon();

    // Centre of the tube's bounding box.
    SbVec3f getCentre();

    // Shown meshes only; a mesh that does not exist is skipped.
    void GLRender(SoGLRenderAction* action) override;
    void getPrimitiveCount(SoGetPrimitiveCountAction* action) override;
    // Both meshes' boxes, whatever is shown; the centre is the tube's.
    void computeBBox(SoAction* action, SbBox3f& box, SbVec3f& center) override;
    void generatePrimitives(SoAction* action) override;

protected:
    ~SoHelix() override;

private:
    std::unique_ptr<TubeMesh> tube;
    std::unique_ptr<RibbonMesh> ribbon;
    double arcLength;
    mathora::Vector3<double> u;
    double tubeRadius;
    double ribbonWidth;
    int arcLengthDiv;
    int slices;
    bool showTube;
    bool showRibbon;
};
