#pragma once

#include <orvista/OrvistaExport.h>
#include <orvista/SoMeshShape.h>

#include <mathora/Quaternion.h>
#include <mathora/Vector3.h>

#include <Inventor/nodes/SoSubNode.h>

#include <memory>
#include <vector>

class BiarcRibbonMesh;
class BiarcTubeMesh;
class RodParts;

// A framed rod drawn from discrete data: centre-line points, each with a unit quaternion whose
// rotation matrix holds the directors d1, d2, d3 as columns. The rod is a smooth biarc tube along the
// points and a biarc ribbon spanned by d2. Subclasses fill points and frames, set valid from
// isDataCorrect() and call generate(). Under OVERALL material binding the tube takes material 0 and
// the ribbon material 1 (0 when the material has one entry); otherwise one material per row, the
// ribbon's after the tube's.
class ORVISTA_EXPORT SoRod : public SoMeshShape
{
    SO_NODE_ABSTRACT_HEADER(SoRod);

public:
    static void initClass();

    double getTubeRadius() const;
    void setTubeRadius(double radius);
    double getRibbonWidth() const;
    void setRibbonWidth(double width);
    int getSlices() const;
    void setSlices(int slices);
    int getSubsegments() const;
    // At least 1.
    void setSubsegments(int subsegments);
    bool isShowingTube() const;
    void showTube(bool show);
    bool isShowingRibbon() const;
    void showRibbon(bool show);
    // Ribbon centred on the centre line instead of starting on it.
    bool isTwoSidedRibbon() const;
    void setTwoSidedRibbon(bool twoSided);
    bool isValid() const;
    // Null until generated from valid data.
    BiarcTubeMesh* getTubeMesh() const;
    BiarcRibbonMesh* getRibbonMesh() const;
    int getPointsNum() const;
    // Point and frame i, i clamped to the data; nothing when the rod is not valid.
    void getFrame(mathora::Vector3<double>& point, mathora::Quaternion<double>& frame, int i) const;

protected:
    SoRod(double tubeRadius, double ribbonWidth, int slices, int subsegments, bool showTube, bool showRibbon,
          bool twoSidedRibbon);
    ~SoRod() override = 0;

    // True for at least two points with as many frames, all unit quaternions within 0.01; otherwise
    // empties points and frames.
    bool isDataCorrect();
    // Rebuilds both meshes from valid data; without valid data the rod has no meshes.
    void generate();
    // The ribbon's edges along the points, spanned by each frame's d2.
    void generateRibbonData(double width, std::vector<mathora::Vector3<double>> const& points,
                            std::vector<mathora::Quaternion<double>> const& frames,
                            std::vector<mathora::Vector3<double>>& edge0,
                            std::vector<mathora::Vector3<double>>& edge1) const;
    // Deletes both meshes.
    void clear();

    void GLRender(SoGLRenderAction* action) override;
    void getPrimitiveCount(SoGetPrimitiveCountAction* action) override;
    void computeBBox(SoAction* action, SbBox3f& box, SbVec3f& centre) override;
    void generatePrimitives(SoAction* action) override;

    double tubeRadius;
    double ribbonWidth;
    int slices;
    int subsegments;
    std::vector<mathora::Vector3<double>> points;
    std::vector<mathora::Quaternion<double>> frames;
    std::unique_ptr<BiarcTubeMesh> tubeMesh;
    std::unique_ptr<BiarcRibbonMesh> ribbonMesh;
    bool showingTube;
    bool showingRibbon;
    bool twoSidedRibbon;
    bool valid = false;

private:
    RodParts parts() const;
};
