#pragma once

#include <orvista/ColourMapper.h>
#include <orvista/OrvistaExport.h>

#include <Inventor/nodes/SoAnnotation.h>
#include <Inventor/nodes/SoSubNode.h>

#include <QString>

#include <vector>

class SoOrthographicCamera;
class SoSeparator;
class SoTranslation;

// A colour legend drawn over the view in screen space, at the right edge: a vertical colour bar of a
// colour mapper's map with the title above it, the range's ends and a few round values beside it,
// and a swatch of the NaN colour below it, on a light panel. It brings its own camera, so it looks
// the same in any viewer and in off-screen renders; its size follows the height of the view, so
// text keeps its proportions at any image size. It takes no part in bounding boxes, picks, callback
// traversals or primitive counts, and searches find the node but nothing inside it: a viewer given
// a scene looks for a camera in it and would take the legend's. Children: camera, anchor
// translation, content.
class ORVISTA_EXPORT SoColourLegend : public SoAnnotation
{
    SO_NODE_HEADER(SoColourLegend);

public:
    // Registers the node type; once, after Coin is initialised.
    static void initClass();

    SoColourLegend();

    // Shows the map of a copy of the mapper (range, stops, colours, log scale, NaN colour) under
    // the title.
    void setMap(ColourMapper const& mapper, QString const& title);
    ColourMapper const& getMapper() const;
    QString getTitle() const;

    // Where the bar lies in a view of the given size in pixels: its left, top, right and bottom
    // pixel (y from the top), and the top and bottom of the NaN swatch.
    struct PixelBox
    {
        int left, top, right, bottom;
        int swatchTop, swatchBottom;
    };
    static PixelBox barPixels(int width, int height);

    void GLRenderBelowPath(SoGLRenderAction* action) override;
    void GLRenderInPath(SoGLRenderAction* action) override;
    void getBoundingBox(SoGetBoundingBoxAction* action) override;
    void rayPick(SoRayPickAction* action) override;
    void callback(SoCallbackAction* action) override;
    void getPrimitiveCount(SoGetPrimitiveCountAction* action) override;
    void search(SoSearchAction* action) override;

protected:
    ~SoColourLegend() override;

private:
    // Sets the camera and the anchor for the shape of the view being rendered.
    void fitToViewport(SoGLRenderAction* action);
    void rebuild();
    SoSeparator* createPanel(SoSeparator* texts) const;
    SoSeparator* createBar() const;
    SoSeparator* createSwatch() const;
    SoSeparator* createTexts() const;
    SoSeparator* createTickMarks() const;
    // Values labelled beside the bar: the range's ends and round values not too near them.
    std::vector<double> labelledValues() const;
    // The height of a value on the bar.
    float barY(double value) const;

    ColourMapper mapper;
    QString title;
    SoOrthographicCamera* camera;
    SoTranslation* anchor;
    SoSeparator* content;
};
