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

// A two-strand rod drawn from discrete data: an average rod and two strands, each a sequence of
// points with unit-quaternion frames (directors d1, d2, d3 as rotation matrix columns). Each strand
// is drawn offset from its points by strandXPos d1 and by +strandYPos d2 (strand 1) or -strandYPos d2
// (strand 2). Every rod gets a biarc tube and a biarc ribbon spanned by d2. Subclasses fill the data,
// set valid from isDataCorrect() and call generate(). Materials, in order: average tube, average
// ribbon, tube 1, ribbon 1, tube 2, ribbon 2 (one each under OVERALL binding, the parts past the
// material's last entry sharing it; otherwise one per row).
class ORVISTA_EXPORT SoBirod : public SoMeshShape
{
    SO_NODE_ABSTRACT_HEADER(SoBirod);

public:
    static void initClass();

    double getAvgTubeRadius() const;
    void setAvgTubeRadius(double radius);
    double getTubesRadius() const;
    void setTubesRadius(double radius);
    double getAvgRibbonWidth() const;
    void setAvgRibbonWidth(double width);
    double getRibbonsWidth() const;
    void setRibbonsWidth(double width);
    double getStrandXPos() const;
    void setStrandXPos(double x);
    double getStrandYPos() const;
    void setStrandYPos(double y);
    int getSlices() const;
    void setSlices(int slices);
    int getSubsegments() const;
    // At least 1.
    void setSubsegments(int subsegments);
    bool isShowingAvgTube() const;
    void showAvgTube(bool show);
    bool isShowingTubes() const;
    void showTubes(bool show);
    bool isShowingAvgRibbon() const;
    void showAvgRibbon(bool show);
    bool isShowingRibbons() const;
    void showRibbons(bool show);
    // Ribbons centred on their lines instead of starting on them.
    bool isTwoSidedRibbon() const;
    void setTwoSidedRibbon(bool twoSided);
    bool isValid() const;
    // Null until generated from valid data.
    BiarcTubeMesh* getAvgTubeMesh() const;
    BiarcTubeMesh* getTube1Mesh() const;
    BiarcTubeMesh* getTube2Mesh() const;
    BiarcRibbonMesh* getAvgRibbonMesh() const;
    BiarcRibbonMesh* getRibbon1Mesh() const;
    BiarcRibbonMesh* getRibbon2Mesh() const;
    // The number of average points.
    int getPointsNum() const;
    // The drawn (offset) strand positions and the strand frames at i, i clamped to the data; nothing
    // before the birod is generated from valid data.
    void getFrames(mathora::Vector3<double>& point1, mathora::Quaternion<double>& frame1,
                   mathora::Vector3<double>& point2, mathora::Quaternion<double>& frame2, int i) const;
    // The average point and frame at i, i clamped to the data; nothing when not valid.
    void getAvgFrame(mathora::Vector3<double>& point, mathora::Quaternion<double>& frame, int i) const;

protected:
    SoBirod(double avgTubeRadius, double tubesRadius, double avgRibbonWidth, double ribbonsWidth, double strandXPos,
            double strandYPos, int slices, int subsegments, bool showAvgTube, bool showTubes, bool showAvgRibbon,
            bool showRibbons, bool twoSidedRibbon);
    ~SoBirod() override = 0;

    // True for at least two average points with as many average frames and as many points and frames
    // on each strand, all unit quaternions within 0.01; otherwise empties all data.
    bool isDataCorrect();
    // The drawn strand positions from the strand points and frames.
    void updateStrandPositions();
    // Rebuilds the six meshes from valid data; without valid data the birod has no meshes.
    void generate();
    // The ribbon's edges along the points, spanned by each frame's d2.
    void generateRibbonData(double width, std::vector<mathora::Vector3<double>> const& points,
                            std::vector<mathora::Quaternion<double>> const& frames,
                            std::vector<mathora::Vector3<double>>& edge0,
                            std::vector<mathora::Vector3<double>>& edge1) const;
    // Deletes the six meshes.
    void clear();

    void GLRender(SoGLRenderAction* action) override;
    void getPrimitiveCount(SoGetPrimitiveCountAction* action) override;
    void computeBBox(SoAction* action, SbBox3f& box, SbVec3f& centre) override;
    void generatePrimitives(SoAction* action) override;

    double avgTubeRadius;
    double tubesRadius;
    double avgRibbonWidth;
    double ribbonsWidth;
    double strandXPos;
    double strandYPos;
    int slices;
    int subsegments;
    std::vector<mathora::Vector3<double>> avgPoints;
    std::vector<mathora::Quaternion<double>> avgFrames;
    std::vector<mathora::Vector3<double>> strand1Points;
    std::vector<mathora::Vector3<double>> strand1Positions;
    std::vector<mathora::Quaternion<double>> strand1Frames;
    std::vector<mathora::Vector3<double>> strand2Points;
    std::vector<mathora::Vector3<double>> strand2Positions;
    std::vector<mathora::Quaternion<double>> strand2Frames;
    std::unique_ptr<BiarcTubeMesh> avgTubeMesh;
    std::unique_ptr<BiarcTubeMesh> tube1Mesh;
    std::unique_ptr<BiarcTubeMesh> tube2Mesh;
    std::unique_ptr<BiarcRibbonMesh> avgRibbonMesh;
    std::unique_ptr<BiarcRibbonMesh> ribbon1Mesh;
    std::unique_ptr<BiarcRibbonMesh> ribbon2Mesh;
    bool showingAvgTube;
    bool showingTubes;
    bool showingAvgRibbon;
    bool showingRibbons;
    bool twoSidedRibbon;
    bool valid = false;

private:
    RodParts parts() const;
    // At least two average points, with as many average frames and strand points and frames.
    bool hasConsistentData() const;
    void clearData();
};
