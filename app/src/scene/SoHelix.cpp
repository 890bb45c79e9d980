/*
 * Builds the Coin shape node for one helix equilibrium. sampleHelix integrates the strain u over
 * the arc length, and its samples feed a TubeMesh around the centreline and a RibbonMesh along the
 * first directors. The setters only store values, and some of them clamp; the new values take
 * effect at the next generate(), which replaces both meshes. Rendering, the primitive count and
 * primitive generation each go to whichever meshes exist and are shown, while the bounding box
 * uses every mesh that exists.
 */
#include "SoHelix.h"

#include "HelixSamples.h"
#include <orvista/RibbonMesh.h>
#include <orvista/TubeMesh.h>

#include <Inventor/SbBox3f.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetPrimitiveCountAction.h>
#include <Inventor/bundles/SoMaterialBundle.h>

#include <algorithm>

using mathora::Vector3;

namespace {

// setArcLengthDiv enforces this lower bound; the constructor stores its argument without checking
// it.
int const MIN_ARC_LENGTH_DIV = 4;
int const MIN_SLICES = 4;
int const MAX_SLICES = 32;

} // namespace

SO_NODE_SOURCE(SoHelix);

void SoHelix::initClass()
{
    SO_NODE_INIT_CLASS(SoHelix, SoMeshShape, "SoMeshShape");
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the node's constructor
SoHelix::SoHelix(double arcLength, Vector3<double> const& u, double tubeRadius, double ribbonWidth, int arcLengthDiv,
                 int slices, bool showTube, bool showRibbon)
    : arcLength(arcLength), u(u), tubeRadius(tubeRadius), ribbonWidth(ribbonWidth), arcLengthDiv(arcLengthDiv),
      slices(slices), showTube(showTube), showRibbon(showRibbon)
{
    SO_NODE_CONSTRUCTOR(SoHelix);
    generate();
}

SoHelix::~SoHelix()
{
    clear();
}

void SoHelix::generate()
{
    // The samples are taken before clear(), so if sampleHelix throws, the node keeps its previous
    // meshes.
    HelixSamples const samples = sampleHelix(u, arcLength, arcLengthDiv);
    clear();
    tube = std::make_unique<TubeMesh>(samples.positions, samples.frames, tubeRadius, slices, false, false);
    ribbon = std::make_unique<RibbonMesh>(samples.positions, samples.firstDirectors, ribbonWidth);
}

void SoHelix::clear()
{
    tube.reset();
    ribbon.reset();
}

void SoHelix::setU(Vector3<double> const& newU)
{
    u = newU;
}

Vector3<double> SoHelix::getU() const
{
    return u;
}

void SoHelix::setArcLength(double newArcLength)
{
    arcLength = newArcLength;
}

double SoHelix::getArcLength() const
{
    return arcLength;
}

void SoHelix::setArcLengthDiv(int n)
{
    arcLengthDiv = std::max(n, MIN_ARC_LENGTH_DIV);
}

int SoHelix::getArcLengthDiv() const
{
    return arcLengthDiv;
}

void SoHelix::setSlices(int n)
{
    slices = std::clamp(n, MIN_SLICES, MAX_SLICES);
}

int SoHelix::getSlices() const
{
    return slices;
}

void SoHelix::setTubeRadius(double radius)
{
    tubeRadius = radius;
}

double SoHelix::getTubeRadius() const
{
    return tubeRadius;
}

void SoHelix::setRibbonWidth(double width)
{
    ribbonWidth = width;
}

double SoHelix::getRibbonWidth() const
{
    return ribbonWidth;
}

void SoHelix::setShowTube(bool show)
{
    showTube = show;
}

bool SoHelix::isShowingTube()
{
    return showTube;
}

void SoHelix::setShowRibbon(bool show)
{
    showRibbon = show;
}

bool SoHelix::isShowingRibbon()
{
    return showRibbon;
}

SbVec3f SoHelix::getCentre()
{
    return tube ? tube->getCentre() : SbVec3f(0.0f, 0.0f, 0.0f);
}

void SoHelix::GLRender(SoGLRenderAction* action)
{
    if (!shouldGLRender(action))
        return;
    SoMaterialBundle bundle(action);
    // The first material is sent once; each mesh's render call then gets its own index, 0 for the
    // tube and 1 for the ribbon.
    bundle.sendFirst();
    if (showTube && tube)
        tube->render(action, 0);
    if (showRibbon && ribbon)
        ribbon->render(action, 1);
}

void SoHelix::getPrimitiveCount(SoGetPrimitiveCountAction* action)
{
    if (!shouldPrimitiveCount(action))
        return;
    int triangles = 0;
    if (showTube && tube) {
        int const w = tube->getWidth();
        int const h = tube->getHeight();
        // The count comes from the tube's width and height: for example, 16 and 201 give 2·(3216 +
        // 16) − 3 = 6461.
        triangles += 2 * (w * h + w) - 3;
    }
    if (showRibbon && ribbon)
        triangles += 2 * ribbon->getHeight();
    action->addNumTriangles(triangles);
}

void SoHelix::computeBBox(SoAction*, SbBox3f& box, SbVec3f& center)
{
    // makeEmpty comes first because extendBy only grows the box; with neither mesh present the box
    // stays empty and the centre is the origin.
    box.makeEmpty();
    if (tube)
        box.extendBy(tube->getBBox());
    if (ribbon)
        box.extendBy(ribbon->getBBox());
    center = getCentre();
}

void SoHelix::generatePrimitives(SoAction* action)
{
    if (showTube && tube)
        tube->generate(this, action);
    if (showRibbon && ribbon)
        ribbon->generate(this, action);
}
