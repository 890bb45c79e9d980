/*
 * Shows a two-strand rod as six meshes: a tube and a ribbon along the average centre line, and a
 * tube and a ribbon along each strand. Each strand is offset by strandXPos along d1 and by plus or
 * minus strandYPos along d2 of its own frames. Settings are plain fields. generate() rebuilds
 * every mesh from the stored points and frames when valid is set and all six vectors share one
 * size of at least 2. Rendering, counting, bounds and primitive generation go through a RodParts
 * built from the current meshes.
 */
#include <orvista/SoBirod.h>

#include <orvista/BiarcRibbonMesh.h>
#include <orvista/BiarcTubeMesh.h>
#include <orvista/RodData.h>
#include "RodFrames.h"
#include "RodParts.h"

#include <Inventor/actions/SoGetPrimitiveCountAction.h>

#include <algorithm>

using mathora::Quaternion;
using mathora::Vector3;

namespace {

// The parts in material order.
enum Part { AVG_TUBE, AVG_RIBBON, TUBE_1, RIBBON_1, TUBE_2, RIBBON_2 };

// Point i + xPos d1 + yPos d2 of the frame i, for every point.
void offsetPositions(std::vector<Vector3<double>> const& points, std::vector<Quaternion<double>> const& frames,
                     double xPos, double yPos, std::vector<Vector3<double>>& positions)
{
    // frames must be at least as long as points, since frames[i] is read for every i.
    positions.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        positions[i] = points[i] + director(frames[i], 0) * xPos + director(frames[i], 1) * yPos;
}

} // namespace

SO_NODE_ABSTRACT_SOURCE(SoBirod);

void SoBirod::initClass()
{
    SO_NODE_INIT_ABSTRACT_CLASS(SoBirod, SoMeshShape, "SoMeshShape");
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the library's constructor
SoBirod::SoBirod(double avgTubeRadius, double tubesRadius, double avgRibbonWidth, double ribbonsWidth,
                 double strandXPos, double strandYPos, int slices, int subsegments, bool showAvgTube, bool showTubes,
                 bool showAvgRibbon, bool showRibbons, bool twoSidedRibbon)
    : avgTubeRadius(avgTubeRadius), tubesRadius(tubesRadius), avgRibbonWidth(avgRibbonWidth),
      ribbonsWidth(ribbonsWidth), strandXPos(strandXPos), strandYPos(strandYPos), slices(slices),
      subsegments(subsegments), showingAvgTube(showAvgTube), showingTubes(showTubes), showingAvgRibbon(showAvgRibbon),
      showingRibbons(showRibbons), twoSidedRibbon(twoSidedRibbon)
{
    SO_NODE_CONSTRUCTOR(SoBirod);
}

SoBirod::~SoBirod()
{
    // Releases the meshes; the data vectors are destroyed with the object.
    clear();
}

double SoBirod::getAvgTubeRadius() const
{
    return avgTubeRadius;
}
// Like every setter here, this only stores the value; the meshes change on the next generate().
void SoBirod::setAvgTubeRadius(double radius)
{
    avgTubeRadius = radius;
}
double SoBirod::getTubesRadius() const
{
    return tubesRadius;
}
void SoBirod::setTubesRadius(double radius)
{
    tubesRadius = radius;
}
double SoBirod::getAvgRibbonWidth() const
{
    return avgRibbonWidth;
}
void SoBirod::setAvgRibbonWidth(double width)
{
    avgRibbonWidth = width;
}
double SoBirod::getRibbonsWidth() const
{
    return ribbonsWidth;
}
void SoBirod::setRibbonsWidth(double width)
{
    ribbonsWidth = width;
}
double SoBirod::getStrandXPos() const
{
    return strandXPos;
}
void SoBirod::setStrandXPos(double x)
{
    strandXPos = x;
}
double SoBirod::getStrandYPos() const
{
    return strandYPos;
}
void SoBirod::setStrandYPos(double y)
{
    strandYPos = y;
}
int SoBirod::getSlices() const
{
    return slices;
}
void SoBirod::setSlices(int slices)
{
    this->slices = slices;
}
int SoBirod::getSubsegments() const
{
    return subsegments;
}
void SoBirod::setSubsegments(int subsegments)
{
    // Fewer than one subsegment becomes one.
    this->subsegments = std::max(subsegments, 1);
}
bool SoBirod::isShowingAvgTube() const
{
    return showingAvgTube;
}
void SoBirod::showAvgTube(bool show)
{
    showingAvgTube = show;
}
bool SoBirod::isShowingTubes() const
{
    return showingTubes;
}
void SoBirod::showTubes(bool show)
{
    showingTubes = show;
}
bool SoBirod::isShowingAvgRibbon() const
{
    return showingAvgRibbon;
}
void SoBirod::showAvgRibbon(bool show)
{
    showingAvgRibbon = show;
}
bool SoBirod::isShowingRibbons() const
{
    return showingRibbons;
}
void SoBirod::showRibbons(bool show)
{
    showingRibbons = show;
}
bool SoBirod::isTwoSidedRibbon() const
{
    return twoSidedRibbon;
}
void SoBirod::setTwoSidedRibbon(bool twoSided)
{
    twoSidedRibbon = twoSided;
}
bool SoBirod::isValid() const
{
    return valid;
}
// The mesh getters return null before generate(), after clear(), or when generate() stopped early.
BiarcTubeMesh* SoBirod::getAvgTubeMesh() const
{
    return avgTubeMesh.get();
}
BiarcTubeMesh* SoBirod::getTube1Mesh() const
{
    return tube1Mesh.get();
}
BiarcTubeMesh* SoBirod::getTube2Mesh() const
{
    return tube2Mesh.get();
}
BiarcRibbonMesh* SoBirod::getAvgRibbonMesh() const
{
    return avgRibbonMesh.get();
}
BiarcRibbonMesh* SoBirod::getRibbon1Mesh() const
{
    return ribbon1Mesh.get();
}
BiarcRibbonMesh* SoBirod::getRibbon2Mesh() const
{
    return ribbon2Mesh.get();
}

int SoBirod::getPointsNum() const
{
    return static_cast<int>(avgPoints.size());
}

void SoBirod::getFrames(Vector3<double>& point1, Quaternion<double>& frame1, Vector3<double>& point2,
                        Quaternion<double>& frame2, int i) const
{
    // The positions exist only once generate() has run on valid data.
    if (!valid || strand1Positions.empty() || strand2Positions.size() != strand1Positions.size())
        return;
    // Out-of-range indices clamp to the ends: -3 reads point 0, and a too-large index reads the
    // last point.
    std::size_t const k = static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(strand1Positions.size()) - 1));
    point1 = strand1Positions[k];
    frame1 = strand1Frames[k];
    point2 = strand2Positions[k];
    frame2 = strand2Frames[k];
}

void SoBirod::getAvgFrame(Vector3<double>& point, Quaternion<double>& frame, int i) const
{
    // The outputs are left untouched when there is nothing to read.
    if (!valid || avgPoints.empty())
        return;
    std::size_t const k = static_cast<std::size_t>(std::clamp(i, 0, getPointsNum() - 1));
    point = avgPoints[k];
    frame = avgFrames[k];
}

bool SoBirod::hasConsistentData() const
{
    std::size_t const n = avgPoints.size();
    return n >= 2 && avgFrames.size() == n && strand1Points.size() == n && strand1Frames.size() == n
           && strand2Points.size() == n && strand2Frames.size() == n;
}

bool SoBirod::isDataCorrect()
{
    // The :: prefix reaches the free checker, which this member's own name would otherwise hide.
    if (hasConsistentData() && ::isDataCorrect(avgPoints, avgFrames, FRAME_TOLERANCE)
        && ::isDataCorrect(strand1Points, strand1Frames, FRAME_TOLERANCE)
        && ::isDataCorrect(strand2Points, strand2Frames, FRAME_TOLERANCE))
        return true;
    // On any failure, every data vector, including the derived positions, is emptied, so a later
    // generate() builds nothing.
    clearData();
    return false;
}

void SoBirod::clearData()
{
    avgPoints.clear();
    avgFrames.clear();
    strand1Points.clear();
    strand1Positions.clear();
    strand1Frames.clear();
    strand2Points.clear();
    strand2Positions.clear();
    strand2Frames.clear();
}

void SoBirod::updateStrandPositions()
{
    offsetPositions(strand1Points, strand1Frames, strandXPos, strandYPos, strand1Positions);
    // Strand 2 gets -strandYPos, so the two strands sit on opposite sides along d2 of their
    // frames.
    offsetPositions(strand2Points, strand2Frames, strandXPos, -strandYPos, strand2Positions);
}

void SoBirod::generate()
{
    clear();
    // Running clear() first means a failed check leaves no meshes from an earlier call.
    if (!valid || !hasConsistentData())
        return;
    updateStrandPositions();
    // Only the average tube receives end directions, taken as d3 of its first and last frames; the
    // strand tubes get none.
    avgTubeMesh = std::make_unique<BiarcTubeMesh>(avgPoints, director(avgFrames.front(), 2),
                                                  director(avgFrames.back(), 2), avgTubeRadius, slices, subsegments,
                                                  false, false);
    tube1Mesh = std::make_unique<BiarcTubeMesh>(strand1Positions, tubesRadius, slices, subsegments, false, false);
    tube2Mesh = std::make_unique<BiarcTubeMesh>(strand2Positions, tubesRadius, slices, subsegments, false, false);
    // edge0 and edge1 are reused, since ribbonEdges resizes and overwrites them on each call.
    std::vector<Vector3<double>> edge0, edge1;
    generateRibbonData(avgRibbonWidth, avgPoints, avgFrames, edge0, edge1);
    avgRibbonMesh = std::make_unique<BiarcRibbonMesh>(edge0, edge1, avgRibbonWidth, subsegments);
    // Strand ribbons follow the offset positions rather than the raw strand points.
    generateRibbonData(ribbonsWidth, strand1Positions, strand1Frames, edge0, edge1);
    ribbon1Mesh = std::make_unique<BiarcRibbonMesh>(edge0, edge1, ribbonsWidth, subsegments);
    generateRibbonData(ribbonsWidth, strand2Positions, strand2Frames, edge0, edge1);
    ribbon2Mesh = std::make_unique<BiarcRibbonMesh>(edge0, edge1, ribbonsWidth, subsegments);
}

void SoBirod::generateRibbonData(double width, std::vector<Vector3<double>> const& points,
                                 std::vector<Quaternion<double>> const& frames, std::vector<Vector3<double>>& edge0,
                                 std::vector<Vector3<double>>& edge1) const
{
    ribbonEdges(points, frames, width, twoSidedRibbon, edge0, edge1);
}

void SoBirod::clear()
{
    for (std::unique_ptr<BiarcTubeMesh>* tube : {&avgTubeMesh, &tube1Mesh, &tube2Mesh})
        tube->reset();
    for (std::unique_ptr<BiarcRibbonMesh>* ribbon : {&avgRibbonMesh, &ribbon1Mesh, &ribbon2Mesh})
        ribbon->reset();
}

RodParts SoBirod::parts() const
{
    RodParts parts;
    // The add order sets the list indices and the material order named by Part.
    parts.add(avgTubeMesh.get(), showingAvgTube);
    parts.add(avgRibbonMesh.get(), showingAvgRibbon);
    parts.add(tube1Mesh.get(), showingTubes);
    parts.add(ribbon1Mesh.get(), showingRibbons);
    parts.add(tube2Mesh.get(), showingTubes);
    parts.add(ribbon2Mesh.get(), showingRibbons);
    return parts;
}

void SoBirod::GLRender(SoGLRenderAction* action)
{
    // Ribbons are drawn after all tubes, an order that differs from the material order.
    if (shouldGLRender(action) && valid)
        parts().render(action, {AVG_TUBE, AVG_RIBBON, TUBE_1, TUBE_2, RIBBON_1, RIBBON_2});
}

void SoBirod::getPrimitiveCount(SoGetPrimitiveCountAction* action)
{
    if (shouldPrimitiveCount(action) && valid)
        action->addNumTriangles(parts().getPrimitiveCount(true));
}

void SoBirod::computeBBox(SoAction*, SbBox3f& box, SbVec3f& centre)
{
    // The box stays empty when invalid or without meshes, and the centre is then left unchanged.
    box.makeEmpty();
    if (valid)
        box = parts().getBBox();
    if (!box.isEmpty())
        centre = box.getCenter();
}

void SoBirod::generatePrimitives(SoAction* action)
{
    // Primitives come in the same order as GLRender draws them.
    if (valid)
        parts().generate(this, action, {AVG_TUBE, AVG_RIBBON, TUBE_1, TUBE_2, RIBBON_1, RIBBON_2});
}
