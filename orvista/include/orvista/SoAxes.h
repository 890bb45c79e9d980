#pragma once

#include <orvista/LabelThinning.h>
#include <orvista/OrvistaExport.h>

#include <Inventor/SbBox3f.h>
#include <Inventor/SbColor.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSubNode.h>

#include <string>
#include <vector>

class SoBaseColor;
class SoDrawStyle;
class SoGLRenderAction;
class SoSwitch;
class SoTransform;

// Three plot axes with numbered ticks along the edges of a box that meet at its minimum corner:
// the x axis from (min x, min y, min z) to (max x, min y, min z), and so on. Each axis has a title
// at its far end and shows the numbers of the plotted quantity: a scene coordinate is that number
// times the axis's scale. Ticks are round numbers 1, 2 or 5 times a power of ten apart (AxisTicks).
// Numbers and titles face the viewer in the colour legend's point size (SoColourLegend::
// LABEL_POINTS, times the point scale) at any zoom; every view shows as many as fit without two
// overlapping (LabelThinning: titles first, then each axis's numbers from its ends inwards), so an
// axis seen end-on shows one number. Drawn unlit in one colour.
class ORVISTA_EXPORT SoAxes : public SoSeparator
{
    SO_NODE_HEADER(SoAxes);

public:
    // About this many ticks on the longest axis; shorter axes get proportionally fewer (at least 2).
    static constexpr int TICKS_ON_LONGEST_AXIS = 6;
    // Tick marks are this fraction of the box's diagonal long; labels stand twice as far out.
    static constexpr float TICK_FRACTION = 0.02f;

    struct Axis
    {
        std::string title;
        // Scene coordinate = quantity * scale; an axis with a scale that is 0 or not finite gets
        // no ticks.
        double scale = 1.0;
    };

    // Registers the node type; once, after Coin is initialised.
    static void initClass();

    // Empty axes (no box) in light grey.
    SoAxes();

    // Rebuilds the axes for a box in scene coordinates; an empty box or one that is not finite
    // shows nothing.
    void setAxes(SbBox3f const& box, Axis const& x, Axis const& y, Axis const& z);
    void setColour(SbColor const& colour);
    SbColor getColour() const;
    // Text sizes and line widths times scale.
    void setPointScale(float scale);
    // The texts shown along axis c (0, 1, 2): its tick labels in ascending order, then its title;
    // none without a box.
    std::vector<std::string> getLabels(int c) const;
    // The labels the last rendering showed: their texts and rectangles (pixels from the view's lower
    // left corner).
    struct ShownLabel
    {
        std::string text;
        LabelThinning::Rect rect;
    };
    std::vector<ShownLabel> getShownLabels() const;

    // Places the labels for the view and leaves out those that would overlap.
    void GLRenderBelowPath(SoGLRenderAction* action) override;
    void GLRenderInPath(SoGLRenderAction* action) override;

protected:
    ~SoAxes() override;

private:
    struct Label
    {
        std::string text;
        int axis;
        // Where it stands, in the axes' coordinates.
        SbVec3f anchor;
        // Its width and height at a text size of 1.
        float width, height;
        SoSwitch* shown;
        SoTransform* place;
        bool kept;
        LabelThinning::Rect rect;
    };

    void placeLabels(SoGLRenderAction* action);
    // The lines and tick marks of axis c, as a new separator; its labels go to the label group.
    SoSeparator* buildAxis(SbBox3f const& box, int c, Axis const& axis, int wanted);
    void addLabel(std::string const& text, int axis, SbVec3f const& anchor);
    // Label indices in order of priority: titles, then each axis's numbers from its ends inwards.
    std::vector<std::size_t> priorityOrder() const;

    SoBaseColor* colour;
    SoSeparator* content;
    SoSeparator* labelGroup;
    SoDrawStyle* lineStyle;
    std::vector<Label> labels;
    float pointScale = 1.0f;
};
