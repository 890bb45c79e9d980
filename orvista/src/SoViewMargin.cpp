/*
 * A node that leaves a free strip, right pixels wide, on the right of the rendered image. When
 * traversed by a render, callback or pick action, it narrows the current view volume so the
 * camera's whole view is drawn shrunk and shifted into the part left of the strip. placeInView
 * gives where the camera's view lands in the image, and narrowView inverts that mapping at the
 * image corners to choose the narrowed volume. For tiled offscreen rendering, it rebuilds the
 * volume of the whole image from the scene's camera and narrows only the tile's share of it.
 */
#include <orvista/SoViewMargin.h>

#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/SbViewVolume.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/elements/SoProjectionMatrixElement.h>
#include <Inventor/elements/SoViewVolumeElement.h>
#include <Inventor/elements/SoViewingMatrixElement.h>
#include <Inventor/elements/SoViewportRegionElement.h>
#include <Inventor/nodes/SoCamera.h>

#include <algorithm>

SO_NODE_SOURCE(SoViewMargin);

namespace {

// The first camera of the graph being traversed: the one that set the view.
SoCamera* findCamera(SoAction* action)
{
    SoPath const* path = action->getCurPath();
    // Returns null without a current path or a camera; narrowView then leaves a tiled view
    // unchanged.
    if (!path || path->getLength() == 0)
        return nullptr;
    SoSearchAction search;
    search.setType(SoCamera::getClassTypeId());
    search.setInterest(SoSearchAction::FIRST);
    search.apply(path->getHead());
    return search.getPath() ? static_cast<SoCamera*>(search.getPath()->getTail()) : nullptr;
}

} // namespace

void SoViewMargin::initClass()
{
    // These elements are enabled so that narrowView can set them under each of the three actions.
    SO_NODE_INIT_CLASS(SoViewMargin, SoNode, "Node");
    SO_ENABLE(SoGLRenderAction, SoViewVolumeElement);
    SO_ENABLE(SoGLRenderAction, SoProjectionMatrixElement);
    SO_ENABLE(SoGLRenderAction, SoViewingMatrixElement);
    SO_ENABLE(SoRayPickAction, SoViewVolumeElement);
    SO_ENABLE(SoCallbackAction, SoViewVolumeElement);
    SO_ENABLE(SoCallbackAction, SoProjectionMatrixElement);
    SO_ENABLE(SoCallbackAction, SoViewingMatrixElement);
}

SoViewMargin::SoViewMargin()
{
    SO_NODE_CONSTRUCTOR(SoViewMargin);
    // The default of 0 turns the narrowing off.
    SO_NODE_ADD_FIELD(right, (0.0f));
}

SoViewMargin::~SoViewMargin() = default;

SbVec2s SoViewMargin::imagePixels(SoAction* action)
{
    // While the shared offscreen renderer draws, the size of its whole image is used instead,
    // which can be larger than the viewport of the tile being drawn.
    SbVec2s size = SoViewportRegionElement::get(action->getState()).getViewportSizePixels();
    SoOffscreenRenderer const* shared = SoQtGeneralViewer::findOSRenderer();
    if (shared && action->isOfType(SoGLRenderAction::getClassTypeId()) && shared->getGLRenderAction() == action)
        size = shared->getViewportRegion().getViewportSizePixels();
    return size;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): margin, view size, then the place
void SoViewMargin::placeInView(float margin, int width, int height, float& u, float& v)
{
    // The camera fits its volume to the shorter side of the view; a narrower view may make that
    // shorter, which shrinks the picture by k.
    float const w = static_cast<float>(width);
    float const h = static_cast<float>(height);
    // Example: w=1000, h=500, margin 200 gives k=1, and u from 0..1 maps to -0.1..0.9, centring
    // the view in the 800 pixels left of the strip. With w=500, h=1000, margin 200, k=0.6: u maps
    // to 0..0.6 and v to 0.2..0.8.
    float const k = std::min(w - margin, h) / std::min(w, h);
    u = k * (u - 0.5f) + 0.5f - 0.5f * margin / w;
    v = k * (v - 0.5f) + 0.5f;
}

void SoViewMargin::GLRender(SoGLRenderAction* action)
{
    narrowView(action);
}

void SoViewMargin::callback(SoCallbackAction* action)
{
    narrowView(action);
}

void SoViewMargin::rayPick(SoRayPickAction* action)
{
    // The ray was cast through the camera's volume: cast again through the narrowed one.
    if (narrowView(action))
        action->computeWorldSpaceRay();
}

bool SoViewMargin::narrowView(SoAction* action)
{
    SoState* state = action->getState();
    SbVec2s const image = imagePixels(action);
    float const margin = right.getValue();
    // The margin must be positive (NaN fails too) and leave at least one pixel column: a
    // 100-pixel-wide image takes margins below 99.
    if (!(margin > 0.0f) || image[0] <= 1 || image[1] <= 0 || margin >= image[0] - 1)
        return false;
    SbViewVolume const current = SoViewVolumeElement::get(state);
    SbViewVolume whole = current;
    // The part of the whole image this drawing covers (a tile), in the whole view's units.
    float tileLeft = 0.0f, tileBottom = 0.0f, tileRight = 1.0f, tileTop = 1.0f;
    SbVec2s const viewport = SoViewportRegionElement::get(state).getViewportSizePixels();
    // A differing viewport means a tile whose current volume covers only part of the image; the
    // whole volume is rebuilt from the camera at the image aspect, scaled by 1/aspect when
    // portrait (aspect 0.5 doubles it). Then the tile's corners are projected into it to get the
    // tile bounds.
    if (viewport != image) {
        SoCamera* camera = findCamera(action);
        if (!camera)
            return false;
        float const aspect = static_cast<float>(image[0]) / static_cast<float>(image[1]);
        whole = camera->getViewVolume(aspect);
        if (aspect < 1.0f)
            whole.scale(1.0f / aspect);
        SbVec3f lowerLeft, upperRight;
        whole.projectToScreen(current.getPlanePoint(current.getNearDist(), SbVec2f(0.0f, 0.0f)), lowerLeft);
        whole.projectToScreen(current.getPlanePoint(current.getNearDist(), SbVec2f(1.0f, 1.0f)), upperRight);
        tileLeft = lowerLeft[0];
        tileBottom = lowerLeft[1];
        tileRight = upperRight[0];
        tileTop = upperRight[1];
    }
    // Which part of the camera's view lands on the drawn part: placeInView inverted at its corners.
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    // Placing the corners (0,0) and (1,1) gives where the camera view's edges fall; the lambdas
    // map image fractions back into that view. In the wide example u0=-0.1 and u1=0.9, so an
    // untiled image narrows to u 0.1..1.1, moving the scene left.
    placeInView(margin, image[0], image[1], u0, v0);
    placeInView(margin, image[0], image[1], u1, v1);
    auto unplaceU = [u0, u1](float u) { return (u - u0) / (u1 - u0); };
    auto unplaceV = [v0, v1](float v) { return (v - v0) / (v1 - v0); };
    SbViewVolume const narrowed = whole.narrow(unplaceU(tileLeft), unplaceV(tileBottom), unplaceU(tileRight),
                                               unplaceV(tileTop));
    SbMatrix affine, projection;
    narrowed.getMatrices(affine, projection);
    // The volume and both matrices are replaced together so later shapes, and the re-cast pick
    // ray, use the same narrowed view.
    SoViewVolumeElement::set(state, this, narrowed);
    SoProjectionMatrixElement::set(state, this, projection);
    SoViewingMatrixElement::set(state, this, affine);
    return true;
}
