/*
 * An abstract Inventor shape that draws a rod, given as sample points with one orientation frame
 * each, as a tube mesh and a ribbon mesh. The setters only store parameters; generate drops the
 * old meshes and rebuilds both from the points, frames and current settings. It builds nothing
 * unless valid is set and there are at least two points with a matching frame count. Rendering,
 * primitive counting, bounding boxes and primitive generation all go through parts(), which pairs
 * each mesh with its show flag, and all of them do nothing while valid is false.
 */
#include <orvista/SoRod.h>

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

// Listed in the same order in which parts() adds the tube and ribbon meshes.
enum Part { TUBE, RIBBON };

} // namespace

SO_NODE_ABSTRACT_SOURCE(SoRod);

void SoRod::initClass()
{
    SO_NODE_INIT_ABSTRACT_CLASS(SoRod, SoMeshShape, "SoMeshShape");
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the library's constructor
SoRod::SoRod(double tubeRadius, double ribbonWidth, int slices, int subsegments, bool showTube, bool showRibbon,
             bool twoSidedRibbon)
    : tubeRadius(tubeRadius), ribbonWidth(ribbonWidth), slices(slices), subsegments(subsegments), showingTube(showTube),
      showingRibbon(showRibbon), twoSidedRibbon(twoSidedRibbon)
{
    SO_NODE_CONSTRUCTOR(SoRod);
}

SoRod::~SoRod()
{
    // Releases both meshes; clear is also what generate calls before it rebuilds them.
    clear();
}

double SoRod::getTubeRadius() const
{
    return tubeRadius;
}
// None of these setters rebuilds the meshes; a change shows up only after the next generate.
void SoRod::setTubeRadius(double radius)
{
    tubeRadius = radius;
}
double SoRod::getRibbonWidth() const
{
    return ribbonWidth;
}
void SoRod::setRibbonWidth(double width)
{
    ribbonWidth = width;
}
int SoRod::getSlices() const
{
    return slices;
}
void SoRod::setSlices(int slices)
{
    this->slices = slices;
}
int SoRod::getSubsegments() const
{
    return subsegments;
}
void SoRod::setSubsegments(int subsegments)
{
    // The count is kept at least 1, so 0 or a negative value becomes 1.
    this->subsegments = std::max(subsegments, 1);
}
bool SoRod::isShowingTube() const
{
    return showingTube;
}
void SoRod::showTube(bool show)
{
    showingTube = show;
}
bool SoRod::isShowingRibbon() const
{
    return showingRibbon;
}
void SoRod::showRibbon(bool show)
{
    showingRibbon = show;
}
bool SoRod::isTwoSidedRibbon() const
{
    return twoSidedRibbon;
}
void SoRod::setTwoSidedRibbon(bool twoSided)
{
    twoSidedRibbon = twoSided;
}
bool SoRod::isValid() const
{
    return valid;
}
BiarcTubeMesh* SoRod::getTubeMesh() const
{
    return tubeMesh.get();
}
BiarcRibbonMesh* SoRod::getRibbonMesh() const
{
    return ribbonMesh.get();
}

int SoRod::getPointsNum() const
{
    return static_cast<int>(points.size());
}

void SoRod::getFrame(Vector3<double>& point, Quaternion<double>& frame, int i) const
{
    // Without usable data, point and frame are left as the caller passed them.
    if (!valid || points.empty() || frames.size() < points.size())
        return;
    // The index is clamped to the points: with 5 points, i = -3 reads entry 0 and i = 9 reads
    // entry 4.
    std::size_t const k = static_cast<std::size_t>(std::clamp(i, 0, getPointsNum() - 1));
    point = points[k];
    frame = frames[k];
}

bool SoRod::isDataCorrect()
{
    // Besides at least two points and equal counts, the free check must pass within
    // FRAME_TOLERANCE.
    if (points.size() >= 2 && frames.size() == points.size() && ::isDataCorrect(points, frames, FRAME_TOLERANCE))
        return true;
    // Emptying both vectors means a later generate finds fewer than two points and builds nothing;
    // valid is not changed here.
    points.clear();
    frames.clear();
    return false;
}

void SoRod::generate()
{
    // Clearing first ensures that data failing the checks leaves no meshes from an earlier call.
    clear();
    if (!valid || points.size() < 2 || frames.size() != points.size())
        return;
    // The tube uses the points plus a director of only the first and last frames, while the ribbon
    // edges need every frame.
    tubeMesh = std::make_unique<BiarcTubeMesh>(points, director(frames.front(), 2), director(frames.back(), 2),
                                               tubeRadius, slices, subsegments, false, false);
    std::vector<Vector3<double>> edge0, edge1;
    generateRibbonData(ribbonWidth, points, frames, edge0, edge1);
    ribbonMesh = std::make_unique<BiarcRibbonMesh>(edge0, edge1, ribbonWidth, subsegments);
}

void SoRod::generateRibbonData(double width, std::vector<Vector3<double>> const& points,
                               std::vector<Quaternion<double>> const& frames, std::vector<Vector3<double>>& edge0,
                               std::vector<Vector3<double>>& edge1) const
{
    ribbonEdges(points, frames, width, twoSidedRibbon, edge0, edge1);
}

void SoRod::clear()
{
    tubeMesh.reset();
    ribbonMesh.reset();
}

RodParts SoRod::parts() const
{
    RodParts parts;
    // A hidden mesh is still added, with its flag false; both pointers are null until generate has
    // built them.
    parts.add(tubeMesh.get(), showingTube);
    parts.add(ribbonMesh.get(), showingRibbon);
    return parts;
}

void SoRod::GLRender(SoGLRenderAction* action)
{
    if (shouldGLRender(action) && valid)
        parts().render(action, {TUBE, RIBBON});
}

void SoRod::getPrimitiveCount(SoGetPrimitiveCountAction* action)
{
    if (shouldPrimitiveCount(action) && valid)
        action->addNumTriangles(parts().getPrimitiveCount(false));
}

void SoRod::computeBBox(SoAction*, SbBox3f& box, SbVec3f& centre)
{
    // The box starts empty, so an invalid rod reports no extent, and centre is written only when
    // the box has one.
    box.makeEmpty();
    if (valid)
        box = parts().getBBox();
    if (!box.isEmpty())
        centre = box.getCenter();
}

void SoRod::generatePrimitives(SoAction* action)
{
    if (valid)
        parts().generate(this, action, {TUBE, RIBBON});
}
