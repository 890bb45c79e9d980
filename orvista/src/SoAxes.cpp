/*
 * Draws three axis lines from the box minimum, with ticks, numeric labels and titles. On every
 * render it re-places the text labels so they face the viewer at a fixed pixel size, and hides the
 * ones that crowd each other. setAxes rebuilds the lines into content and the label switches into
 * labelGroup, while filling labels. placeLabels runs before each GL traversal: it projects each
 * anchor, builds a padded screen rectangle, orders the labels by priority and lets
 * LabelThinning::keep choose which to show. getLabels and getShownLabels report the texts and the
 * last placement.
 */
#include <orvista/SoAxes.h>

#include <orvista/AxisTicks.h>
#include <orvista/SoColourLegend.h>

#include <Inventor/SbViewVolume.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/elements/SoModelMatrixElement.h>
#include <Inventor/elements/SoViewVolumeElement.h>
#include <Inventor/elements/SoViewportRegionElement.h>
#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDepthBuffer.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoPickStyle.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoTranslation.h>

#include <algorithm>
#include <cmath>
#include <vector>

SO_NODE_SOURCE(SoAxes);

namespace {
SbColor const DEFAULT_COLOUR(0.8f, 0.8f, 0.8f);
// Labels stand this many tick lengths out from their axis, titles beyond its far end.
float const LABEL_DISTANCE = 2.5f;
float const TITLE_DISTANCE = 3.0f;
// The share of a letter's size below its centre line, to centre labels on their places.
float const LABEL_DROP = 0.35f;
// Room kept around each label's letters, in text sizes, so that kept labels stay apart.
float const LABEL_PADDING = 0.15f;
char const* const FONT = "Sans";

// The direction in which the ticks and labels of axis c point away from the box.
SbVec3f outwardOf(int c)
{
    // Each direction has unit length; the z axis ticks point diagonally between -x and -y.
    SbVec3f const directions[3] = {SbVec3f(0.0f, -1.0f, 0.0f), SbVec3f(-1.0f, 0.0f, 0.0f),
                                   SbVec3f(-M_SQRT1_2, -M_SQRT1_2, 0.0f)};
    return directions[c];
}

SbVec3f unit(int c)
{
    SbVec3f axis(0.0f, 0.0f, 0.0f);
    axis[c] = 1.0f;
    return axis;
}

bool isFinite(SbVec3f const& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

SoFont* labelFont()
{
    SoFont* font = new SoFont;
    font->name = FONT;
    font->size = 1.0f;
    return font;
}
} // namespace

void SoAxes::initClass()
{
    SO_NODE_INIT_CLASS(SoAxes, SoSeparator, "Separator");
}

SoAxes::SoAxes()
    : colour(new SoBaseColor), content(new SoSeparator), labelGroup(new SoSeparator), lineStyle(new SoDrawStyle)
{
    SO_NODE_CONSTRUCTOR(SoAxes);
    // The labels are placed for every view while it is drawn, which a render cache would not see.
    renderCaching = SoSeparator::OFF;
    SoLightModel* unlit = new SoLightModel;
    unlit->model = SoLightModel::BASE_COLOR;
    addChild(unlit);
    colour->rgb = DEFAULT_COLOUR;
    addChild(colour);
    // The axes never take a pick from what they frame.
    SoPickStyle* unpickable = new SoPickStyle;
    unpickable->style = SoPickStyle::UNPICKABLE;
    addChild(unpickable);
    // lineStyle precedes content, so the width set by setPointScale reaches the axis lines.
    addChild(lineStyle);
    addChild(content);
    labelGroup->renderCaching = SoSeparator::OFF;
    // labelGroup comes last, so labels draw after the lines; its depth buffer setting stays inside
    // this separator.
    addChild(labelGroup);
}

SoAxes::~SoAxes() = default;

void SoAxes::GLRenderBelowPath(SoGLRenderAction* action)
{
    // Placement runs before the children are traversed, so the switches and transforms already
    // match this view when they are drawn.
    placeLabels(action);
    SoSeparator::GLRenderBelowPath(action);
}

void SoAxes::GLRenderInPath(SoGLRenderAction* action)
{
    placeLabels(action);
    SoSeparator::GLRenderInPath(action);
}

void SoAxes::placeLabels(SoGLRenderAction* action)
{
    if (labels.empty())
        return;
    SoState* state = action->getState();
    SbViewVolume const& view = SoViewVolumeElement::get(state);
    SbMatrix const& model = SoModelMatrixElement::get(state);
    SbVec2s const viewport = SoViewportRegionElement::get(state).getViewportSizePixels();
    // Label height in pixels: the legend's point size, converted to pixels, times pointScale.
    float const pixelSize = SoColourLegend::LABEL_POINTS * SoColourLegend::PIXELS_PER_POINT * pointScale;
    // The screen's right and up directions in the axes' coordinates turn the letters to the viewer.
    SbMatrix const inverse = model.inverse();
    SbVec3f right, up;
    // The near plane's bottom and left edges, brought into local coordinates, give the screen's
    // right and up directions.
    inverse.multDirMatrix(view.lrf - view.llf, right);
    inverse.multDirMatrix(view.ulf - view.llf, up);
    right.normalize();
    up.normalize();
    // Inventor matrices act on row vectors, so rows 0, 1 and 2 send the text's local x, y and z to
    // screen right, up and toward the viewer.
    SbVec3f const towardViewer = right.cross(up);
    SbMatrix facing = SbMatrix::identity();
    for (int c = 0; c < 3; ++c) {
        facing[0][c] = right[c];
        facing[1][c] = up[c];
        facing[2][c] = towardViewer[c];
    }
    SbRotation const turn(facing);

    std::vector<LabelThinning::Rect> rects;
    std::vector<float> scales;
    for (Label const& label : labels) {
        SbVec3f world, screen;
        model.multVecMatrix(label.anchor, world);
        view.projectToScreen(world, screen);
        // projectToScreen gives normalised 0 to 1 coordinates; multiplying by the viewport size
        // converts them to pixels.
        float const x = screen[0] * viewport[0];
        float const y = screen[1] * viewport[1];
        // For example, a label 2 text sizes wide at pixelSize 10 has a half-width of 0.5 × (2 +
        // 0.3) × 10 = 11.5 pixels.
        float const halfWidth = 0.5f * (label.width + 2.0f * LABEL_PADDING) * pixelSize;
        float const halfHeight = 0.5f * (label.height + 2.0f * LABEL_PADDING) * pixelSize;
        // A place behind the viewer or outside the depth range has no rectangle.
        bool const inView = screen[2] >= 0.0f && screen[2] <= 1.0f;
        float const nan = std::nanf("");
        rects.push_back(inView ? LabelThinning::Rect{x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight}
                               : LabelThinning::Rect{nan, nan, nan, nan});
        // Scene length of one pixel at the label's place.
        scales.push_back(view.getWorldToScreenScale(world, 1.0f) / std::max<short>(viewport[0], 1));
    }
    // Rectangles go to the thinning in priority order, so kept[n] refers to labels[order[n]].
    std::vector<std::size_t> const order = priorityOrder();
    std::vector<LabelThinning::Rect> ordered;
    for (std::size_t k : order)
        ordered.push_back(rects[k]);
    std::vector<bool> const kept = LabelThinning::keep(ordered);

    // Changed without notification: a notification would ask for another rendering.
    bool const notifies = labelGroup->enableNotify(false);
    for (std::size_t n = 0; n < order.size(); ++n) {
        Label& label = labels[order[n]];
        label.kept = kept[n];
        label.rect = rects[order[n]];
        // The switch and transform are silenced as well, since their own changes would also reach
        // the scene.
        SbBool const switchNotifies = label.shown->enableNotify(FALSE);
        SbBool const placeNotifies = label.place->enableNotify(FALSE);
        label.shown->whichChild = label.kept ? SO_SWITCH_ALL : SO_SWITCH_NONE;
        // Scaling the size-1 font by pixelSize times scene length per pixel keeps the letters
        // pixelSize pixels high, wherever they stand.
        float const size = pixelSize * scales[order[n]];
        label.place->translation = label.anchor;
        label.place->rotation = turn;
        label.place->scaleFactor.setValue(size, size, size);
        label.shown->enableNotify(switchNotifies);
        label.place->enableNotify(placeNotifies);
    }
    labelGroup->enableNotify(notifies);
}

std::vector<std::size_t> SoAxes::priorityOrder() const
{
    std::vector<std::size_t> order;
    std::vector<std::size_t> numbers[3];
    for (std::size_t k = 0; k < labels.size(); ++k) {
        // Each axis's title is its last label.
        bool const title = k + 1 == labels.size() || labels[k + 1].axis != labels[k].axis;
        if (title)
            order.push_back(k);
        else
            numbers[labels[k].axis].push_back(k);
    }
    for (std::vector<std::size_t> const& axis : numbers) {
        // From the ends inwards.
        for (std::size_t low = 0, high = axis.size(); low < high;) {
            order.push_back(axis[low++]);
            if (low < high)
                order.push_back(axis[--high]);
        }
    }
    return order;
}

void SoAxes::setAxes(SbBox3f const& box, Axis const& x, Axis const& y, Axis const& z)
{
    content->removeAllChildren();
    labelGroup->removeAllChildren();
    labels.clear();
    // An empty or non-finite box leaves the node with no lines or labels.
    if (box.isEmpty() || !isFinite(box.getMin()) || !isFinite(box.getMax()))
        return;
    // Numbers stay readable where the plotted shape stands in front of them.
    SoDepthBuffer* onTop = new SoDepthBuffer;
    onTop->test = FALSE;
    labelGroup->addChild(onTop);
    labelGroup->addChild(labelFont());
    SbVec3f const size = box.getSize();
    float const longest = std::max({size[0], size[1], size[2]});
    Axis const* axes[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c) {
        // Each axis asks for ticks in proportion to its length against the longest side, never
        // fewer than 2. A box of size zero asks for 2 on each axis.
        int const wanted = longest > 0.0f
                               ? std::max(2, static_cast<int>(std::lround(TICKS_ON_LONGEST_AXIS * size[c] / longest)))
                               : 2;
        content->addChild(buildAxis(box, c, *axes[c], wanted));
    }
}

void SoAxes::setColour(SbColor const& rgb)
{
    colour->rgb = rgb;
}

SbColor SoAxes::getColour() const
{
    return colour->rgb[0];
}

void SoAxes::setPointScale(float scale)
{
    // A zero, negative, NaN or infinite scale falls back to 1; the same value sets the line width.
    pointScale = scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
    lineStyle->lineWidth = pointScale;
}

std::vector<std::string> SoAxes::getLabels(int c) const
{
    std::vector<std::string> texts;
    for (Label const& label : labels)
        if (label.axis == c)
            texts.push_back(label.text);
    return texts;
}

std::vector<SoAxes::ShownLabel> SoAxes::getShownLabels() const
{
    std::vector<ShownLabel> shown;
    for (Label const& label : labels)
        if (label.kept)
            shown.push_back({label.text, label.rect});
    return shown;
}

void SoAxes::addLabel(std::string const& text, int axis, SbVec3f const& anchor)
{
    SoSeparator* letters = new SoSeparator;
    SoTransform* place = new SoTransform;
    letters->addChild(place);
    SoTranslation* centre = new SoTranslation;
    centre->translation.setValue(0.0f, -LABEL_DROP, 0.0f);
    letters->addChild(centre);
    SoAsciiText* words = new SoAsciiText;
    words->string = text.c_str();
    words->justification = SoAsciiText::CENTER;
    letters->addChild(words);
    SoSwitch* shown = new SoSwitch;
    // The label stays hidden until placeLabels first keeps it.
    shown->whichChild = SO_SWITCH_NONE;
    shown->addChild(letters);
    labelGroup->addChild(shown);

    // The letters' extent at size 1.
    SoSeparator* measured = new SoSeparator;
    // ref keeps the temporary group alive while the action runs, and unref then deletes it. words
    // survives because letters also holds it.
    measured->ref();
    measured->addChild(labelFont());
    measured->addChild(words);
    // Measuring at font size 1 gives the width in text sizes, the same unit as LABEL_PADDING.
    SoGetBoundingBoxAction measure(SbViewportRegion(100, 100));
    measure.apply(measured);
    measured->unref();
    SbBox3f const box = measure.getBoundingBox();
    float const width = box.isEmpty() ? 0.0f : box.getSize()[0];
    // Every label's height counts as one text size. The label starts not kept, with a zero
    // rectangle, until the first placement.
    labels.push_back({text, axis, anchor, width, 1.0f, shown, place, false, {0, 0, 0, 0}});
}

SoSeparator* SoAxes::buildAxis(SbBox3f const& box, int c, Axis const& axis, int wanted)
{
    SbVec3f const start = box.getMin();
    SbVec3f end = start;
    end[c] = box.getMax()[c];
    float const diagonal = box.getSize().length();
    // A tick's length is TICK_FRACTION of the box diagonal, or of 1 when the box is a single
    // point.
    SbVec3f const tick = outwardOf(c) * (TICK_FRACTION * (diagonal > 0.0f ? diagonal : 1.0f));

    SoSeparator* group = new SoSeparator;
    std::vector<SbVec3f> points = {start, end};
    // A zero or non-finite scale gives only the axis line and the title.
    bool const scaled = axis.scale != 0.0 && std::isfinite(axis.scale);
    // Tick values are chosen in units divided by the scale and multiplied back for placement. For
    // example, scale 1000 over 0 to 5000 picks values between 0 and 5.
    std::vector<double> const values = scaled ? AxisTicks::values(start[c] / axis.scale, end[c] / axis.scale, wanted)
                                              : std::vector<double>();
    double const step = scaled ? AxisTicks::step(start[c] / axis.scale, end[c] / axis.scale, wanted) : 0.0;
    for (double value : values) {
        SbVec3f const at = start + unit(c) * static_cast<float>(value * axis.scale - start[c]);
        points.push_back(at);
        points.push_back(at + tick);
        addLabel(AxisTicks::label(value, step), c, at + tick * LABEL_DISTANCE);
    }
    // The title stands past the far end, along the axis.
    addLabel(axis.title, c, end + unit(c) * (TITLE_DISTANCE * tick.length()));

    SoCoordinate3* coordinates = new SoCoordinate3;
    coordinates->point.setValues(0, static_cast<int>(points.size()), points.data());
    SoLineSet* lines = new SoLineSet;
    // Each consecutive pair of points is one segment: first the axis line, then one per tick.
    std::vector<int32_t> const twos(points.size() / 2, 2);
    lines->numVertices.setValues(0, static_cast<int>(twos.size()), twos.data());
    group->addChild(coordinates);
    group->addChild(lines);
    return group;
}
