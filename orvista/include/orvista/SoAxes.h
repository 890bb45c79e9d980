#pragma once

#include <orvista/OrvistaExport.h>

#include <Inventor/SbBox3f.h>
#include <Inventor/SbColor.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSubNode.h>

#include <string>
#include <vector>

class SoBaseColor;
class SoGLRenderAction;
class SoSwitch;

// Three plot axes with numbered ticks along the edges of a box that meet at its minimum corner:
// the x axis from (min x, min y, min z) to (max x, min y, min z), and so on. Each axis has a title
// at its far end and shows the numbers of the plotted quantity: a scene coordinate is that number
// times the axis's scale. Ticks are round numbers 1, 2 or 5 times a power of ten apart (AxisTicks);
// labels are screen-aligned text of a fixed pixel size, so they read alike at every zoom; the labels
// of an axis that the view looks along are left out. Drawn unlit in one colour.
class ORVISTA_EXPORT SoAxes : public SoSeparator
{
    SO_NODE_HEADER(SoAxes);

public:
    // About this many ticks on the longest axis; shorter axes get proportionally fewer (at least 2).
    static constexpr int TICKS_ON_LONGEST_AXIS = 6;
    // Tick marks are this fraction of the box's diagonal long; labels stand twice as far out.
    static constexpr float TICK_FRACTION = 0.02f;
    static constexpr float LABEL_POINT_SIZE = 14.0f;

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
    // The texts shown along axis c (0, 1, 2): its tick labels in ascending order, then its title;
    // none without a box.
    std::vector<std::string> getLabels(int c) const;

    // Leave out the labels of an axis that the view looks along.
    void GLRenderBelowPath(SoGLRenderAction* action) override;
    void GLRenderInPath(SoGLRenderAction* action) override;

protected:
    ~SoAxes() override;

private:
    // The lines, tick marks and labels of axis c, as a new separator; labels is its switch of labels.
    void showLabelsAcrossTheView(SoGLRenderAction* action);
    SoSeparator* buildAxis(SbBox3f const& box, int c, Axis const& axis, int wanted, SoSwitch*& labels) const;

    SoBaseColor* colour;
    SoSeparator* content;
    SoSwitch* labelSwitches[3] = {nullptr, nullptr, nullptr};
};
