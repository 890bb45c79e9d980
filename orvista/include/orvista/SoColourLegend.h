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

// A colour legend drawn in screen space at the right edge of the view: a vertical colour bar of a
// colour mapper's map with the title above it, the range's ends and a few round values beside it
// (every number in full, a ">=" before a high end that is a lower bound), and below it a swatch
// of the infinity colour ("+inf") and one of the NaN colour ("no value"), on a light panel. Text
// has a fixed point size (LABEL_POINTS at 96 pixels per inch, times the point scale), so a figure
// and the window read alike at any image size; the bar takes half the view's height. It brings its
// own camera, so it looks the same in any viewer and in off-screen renders. getWidthPixels() is the
// band it needs at the right edge (see SoViewMargin). It takes no part in bounding boxes, picks,
// callback traversals or primitive counts, and searches find the node but nothing inside it: a
// viewer given a scene looks for a camera in it and would take the legend's. Children: camera,
// anchor translation, content.
class ORVISTA_EXPORT SoColourLegend : public SoAnnotation
{
    SO_NODE_HEADER(SoColourLegend);

public:
    // Registers the node type; once, after Coin is initialised.
    static void initClass();

    SoColourLegend();

    static constexpr float LABEL_POINTS = 10.0f;
    static constexpr float PIXELS_PER_POINT = 96.0f / 72.0f;

    // Shows the map of a copy of the mapper (range, stops, colours, log scale, NaN and infinity
    // colours) under the title; highEndIsLowerBound marks the high end's value with ">=".
    void setMap(ColourMapper const& mapper, QString const& title, bool highEndIsLowerBound = false);
    ColourMapper const& getMapper() const;
    QString getTitle() const;
    // The texts beside the bar, from the low end up, as the last view drawn showed them (every
    // one the tallest bar shows before any was drawn).
    std::vector<QString> getLabels() const;
    // Every point size and line width times scale (2 for a 300-dpi figure of a 150-dpi view).
    void setPointScale(float scale);
    float getPointScale() const;
    // The band the legend takes at the right edge of a view, with a gap before the data.
    float getWidthPixels() const;

    // Where the bar lies in a view of the given size in pixels: its left, top, right and bottom
    // pixel (y from the top), and the top and bottom of the swatches of +infinity and NaN.
    struct PixelBox
    {
        int left, top, right, bottom;
        int infinityTop, infinityBottom;
        int swatchTop, swatchBottom;
    };
    static PixelBox barPixels(int width, int height, float pointScale = 1.0f);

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
    // Where the parts lie, in pixels from the view's right edge (x) and middle (y, up).
    struct Layout;
    static Layout layoutFor(int height, float pointScale);

    // Sets the camera and the anchor for the shape of the view being rendered, and rebuilds the
    // content for its height.
    void fitToViewport(SoGLRenderAction* action);
    // Rebuilds the content for a view of the given height.
    void rebuild(int height);
    // Measures the texts for getWidthPixels().
    void measure();
    // The panel's left edge: left of the bar, its ticks and the texts.
    static float panelLeft(Layout const& layout, SoSeparator* texts);
    SoSeparator* createPanel(Layout const& layout, SoSeparator* texts) const;
    SoSeparator* createBar(Layout const& layout) const;
    SoSeparator* createTexts(Layout const& layout) const;
    SoSeparator* createTickMarks(Layout const& layout) const;
    // Values labelled beside the bar, ascending: the range's ends and round values, as many as
    // the bar holds without overlapping labels.
    std::vector<double> labelledValues(Layout const& layout) const;
    std::vector<QString> labelsFor(Layout const& layout) const;
    // The height of a value on the bar.
    float barY(Layout const& layout, double value) const;

    ColourMapper mapper;
    QString title;
    bool highEndIsLowerBound = false;
    float pointScale = 1.0f;
    float widthPixels = 0.0f;
    // The view height the content was built for; 0: to be built.
    int builtHeight = 0;
    SoOrthographicCamera* camera;
    SoTranslation* anchor;
    SoSeparator* content;
};
