#pragma once

#include <orvista/OrvistaExport.h>

#include <Inventor/SbVec2s.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/nodes/SoNode.h>
#include <Inventor/nodes/SoSubNode.h>

class SoAction;

// Keeps a band at the right edge of the view free for what is drawn there (a colour legend): the
// nodes after it in the scene are drawn as the camera shows them in a view narrower by the band,
// placed at the view's left edge, so that "view all" and every camera move fit the scene into the
// area left of the band. It changes the view volume and projection set by the camera (picks
// follow them); an image drawn tile by tile is narrowed as a whole. A band of 0, or one that
// leaves no room, changes nothing. The view's camera is taken to map its volume onto the view as
// Coin's ADJUST_CAMERA does.
class ORVISTA_EXPORT SoViewMargin : public SoNode
{
    SO_NODE_HEADER(SoViewMargin);

public:
    // Registers the node type; once, after Coin is initialised.
    static void initClass();

    SoViewMargin();

    // The band's width in pixels.
    SoSFFloat right;

    void GLRender(SoGLRenderAction* action) override;
    void rayPick(SoRayPickAction* action) override;
    void callback(SoCallbackAction* action) override;

    // The size in pixels of the image an action draws: its viewport's, or the whole image's when
    // the viewers' shared off-screen renderer draws it tile by tile (each tile is a viewport).
    static SbVec2s imagePixels(SoAction* action);

    // Where a point the camera shows at normalised place (u, v) of the whole view (0 ... 1 from the
    // left and bottom) appears with a band of margin pixels in a view of width x height pixels.
    static void placeInView(float margin, int width, int height, float& u, float& v);

protected:
    ~SoViewMargin() override;

private:
    // Narrows the view volume and the projection in the action's state; false when nothing
    // changed.
    bool narrowView(SoAction* action);
};
