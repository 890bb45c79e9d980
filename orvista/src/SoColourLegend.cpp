#include <orvista/SoColourLegend.h>

#include <orvista/ColourBarTicks.h>
#include <orvista/LabelThinning.h>
#include <orvista/NodeRef.h>
#include <orvista/SoViewMargin.h>

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoQuadMesh.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>
#include <Inventor/nodes/SoVertexProperty.h>

#include <algorithm>
#include <cmath>

using mathora::Vector3;

SO_NODE_SOURCE(SoColourLegend);

namespace {

// Lengths in points; one point is PIXELS_PER_POINT pixels times the point scale.
float const MARGIN = 6.0f;
float const PADDING = 4.0f;
float const BAR_WIDTH = 11.0f;
float const TITLE_GAP = 5.0f;
float const TICK_LENGTH = 3.0f;
float const LABEL_GAP = 2.5f;
float const SWATCH_GAP = 10.0f;
float const SWATCH_HEIGHT = 8.0f;
float const SWATCH_SPACING = 4.0f;
// Room kept free above and below the panel (as far as the view's height allows): viewers draw
// marks of their own in the corners, such as the examiner viewer's axis cross at the lower right.
float const END_CLEARANCE = 48.0f;
// The gap between the data and the legend's panel.
float const DATA_GAP = 8.0f;
float const LINE_WIDTH = 1.0f;
// The bar's share of the view's height, and its least height in label sizes.
float const BAR_SHARE = 0.5f;
float const LEAST_BAR_LABELS = 3.0f;
// The share of a letter's size below its centre line, to centre labels on their ticks.
float const LABEL_DROP = 0.35f;

// Rows of the bar; the map is linear between them.
int const BAR_ROWS = 128;
// Round values labelled beside the bar, and how near (in bar fractions) they may come to its ends,
// whose values are labelled anyway.
int const TICK_TARGET = 5;
double const TICK_END_CLEARANCE = 0.11;
// The height of a label's row, in label sizes: labels closer than this overlap.
float const LABEL_ROW = 1.15f;
// A view height at which the bar shows every label.
int const UNLIMITED_HEIGHT = 100000;
// Significant digits of a label: every number in full.
int const LABEL_DIGITS = 6;

SbColor const PANEL_COLOUR(0.96f, 0.96f, 0.96f);
SbColor const INK_COLOUR(0.0f, 0.0f, 0.0f);

SbColor toSbColor(Vector3<double> const& v)
{
    return SbColor(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

QString formatValue(double value)
{
    return QString::number(value, 'g', LABEL_DIGITS);
}

// A filled rectangle in the current colour.
SoSeparator* rectangle(float left, float bottom, float right, float top, SbColor const& colour)
{
    SoSeparator* group = new SoSeparator;
    SoBaseColor* base = new SoBaseColor;
    base->rgb = colour;
    group->addChild(base);
    SoCoordinate3* corners = new SoCoordinate3;
    corners->point.set1Value(0, left, bottom, 0.0f);
    corners->point.set1Value(1, right, bottom, 0.0f);
    corners->point.set1Value(2, right, top, 0.0f);
    corners->point.set1Value(3, left, top, 0.0f);
    group->addChild(corners);
    group->addChild(new SoFaceSet);
    return group;
}

// The outline of a rectangle in ink.
SoSeparator* outline(float left, float bottom, float right, float top)
{
    SoSeparator* group = new SoSeparator;
    SoBaseColor* base = new SoBaseColor;
    base->rgb = INK_COLOUR;
    group->addChild(base);
    SoCoordinate3* corners = new SoCoordinate3;
    float const xs[5] = {left, right, right, left, left};
    float const ys[5] = {bottom, bottom, top, top, bottom};
    for (int i = 0; i < 5; ++i)
        corners->point.set1Value(i, xs[i], ys[i], 0.0f);
    group->addChild(corners);
    group->addChild(new SoLineSet);
    return group;
}

// Right-aligned text whose baseline starts at (x, y).
SoSeparator* text(QString const& string, float x, float y, float size)
{
    SoSeparator* group = new SoSeparator;
    SoTranslation* place = new SoTranslation;
    place->translation.setValue(x, y, 0.0f);
    group->addChild(place);
    SoFont* font = new SoFont;
    font->name = "Sans";
    font->size = size;
    group->addChild(font);
    SoAsciiText* letters = new SoAsciiText;
    letters->string = string.toUtf8().constData();
    letters->justification = SoAsciiText::RIGHT;
    group->addChild(letters);
    return group;
}

void disableCaching(SoSeparator* group)
{
    group->renderCaching = SoSeparator::OFF;
    group->boundingBoxCaching = SoSeparator::OFF;
}

} // namespace

struct SoColourLegend::Layout
{
    float pixelsPerPoint;
    float labelSize;
    float barLeft, barRight, barTop, barBottom;
    float infinityTop, infinityBottom, swatchTop, swatchBottom;
    float panelTop, panelBottom, labelRight;
    // The title's baseline above the bar's top.
    float titleBase;

    float points(float length) const { return length * pixelsPerPoint; }
};

SoColourLegend::Layout SoColourLegend::layoutFor(int height, float pointScale)
{
    Layout layout{};
    layout.pixelsPerPoint = PIXELS_PER_POINT * pointScale;
    auto pt = [&layout](float length) { return layout.points(length); };
    layout.labelSize = pt(LABEL_POINTS);
    // The title stands clear of the label at the bar's top, which reaches half a label above it.
    layout.titleBase = 0.5f * layout.labelSize + pt(TITLE_GAP);
    float const titleHeight = layout.titleBase + layout.labelSize;
    float const fixed = pt(2 * PADDING + SWATCH_GAP + 2 * SWATCH_HEIGHT + SWATCH_SPACING) + titleHeight;
    float const room = static_cast<float>(height) - fixed - pt(2 * END_CLEARANCE);
    float const barHeight = std::max(LEAST_BAR_LABELS * layout.labelSize, std::min(BAR_SHARE * height, room));
    layout.barRight = -pt(MARGIN + PADDING);
    layout.barLeft = layout.barRight - pt(BAR_WIDTH);
    layout.panelTop = 0.5f * (fixed + barHeight);
    layout.barTop = layout.panelTop - pt(PADDING) - titleHeight;
    layout.barBottom = layout.barTop - barHeight;
    layout.infinityTop = layout.barBottom - pt(SWATCH_GAP);
    layout.infinityBottom = layout.infinityTop - pt(SWATCH_HEIGHT);
    layout.swatchTop = layout.infinityBottom - pt(SWATCH_SPACING);
    layout.swatchBottom = layout.swatchTop - pt(SWATCH_HEIGHT);
    layout.panelBottom = layout.swatchBottom - pt(PADDING);
    layout.labelRight = layout.barLeft - pt(TICK_LENGTH + LABEL_GAP);
    return layout;
}

void SoColourLegend::initClass()
{
    SO_NODE_INIT_CLASS(SoColourLegend, SoAnnotation, "SoAnnotation");
}

SoColourLegend::SoColourLegend() : camera(new SoOrthographicCamera), anchor(new SoTranslation), content(new SoSeparator)
{
    SO_NODE_CONSTRUCTOR(SoColourLegend);
    // The camera and the anchor change with the view's shape at every render.
    disableCaching(this);
    camera->viewportMapping = SoCamera::LEAVE_ALONE;
    camera->position.setValue(0.0f, 0.0f, 1.0f);
    camera->height = 1.0f;
    camera->nearDistance = 0.5f;
    camera->farDistance = 1.5f;
    addChild(camera);
    addChild(anchor);
    addChild(content);
    measure();
}

SoColourLegend::~SoColourLegend() = default;

void SoColourLegend::setMap(ColourMapper const& newMapper, QString const& newTitle, bool lowerBound)
{
    mapper = newMapper;
    title = newTitle;
    highEndIsLowerBound = lowerBound;
    measure();
}

ColourMapper const& SoColourLegend::getMapper() const
{
    return mapper;
}

QString SoColourLegend::getTitle() const
{
    return title;
}

std::vector<QString> SoColourLegend::getLabels() const
{
    return labelsFor(layoutFor(builtHeight > 0 ? builtHeight : UNLIMITED_HEIGHT, pointScale));
}

std::vector<QString> SoColourLegend::labelsFor(Layout const& layout) const
{
    std::vector<double> const values = labelledValues(layout);
    std::vector<QString> labels;
    for (std::size_t k = 0; k < values.size(); ++k) {
        bool const lowerBound = highEndIsLowerBound && k + 1 == values.size() && values.size() > 1;
        labels.push_back((lowerBound ? ">= " : "") + formatValue(values[k]));
    }
    return labels;
}

void SoColourLegend::setPointScale(float scale)
{
    pointScale = scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
    measure();
}

float SoColourLegend::getPointScale() const
{
    return pointScale;
}

float SoColourLegend::getWidthPixels() const
{
    return widthPixels;
}

SoColourLegend::PixelBox SoColourLegend::barPixels(int width, int height, float pointScale)
{
    Layout const layout = layoutFor(height, pointScale);
    auto column = [width](float x) { return static_cast<int>(std::lround(width + x)); };
    auto row = [height](float y) { return static_cast<int>(std::lround(0.5f * height - y)); };
    return {column(layout.barLeft),  row(layout.barTop),         column(layout.barRight), row(layout.barBottom),
            row(layout.infinityTop), row(layout.infinityBottom), row(layout.swatchTop),   row(layout.swatchBottom)};
}

void SoColourLegend::GLRenderBelowPath(SoGLRenderAction* action)
{
    fitToViewport(action);
    SoAnnotation::GLRenderBelowPath(action);
}

void SoColourLegend::GLRenderInPath(SoGLRenderAction* action)
{
    fitToViewport(action);
    SoAnnotation::GLRenderInPath(action);
}

void SoColourLegend::fitToViewport(SoGLRenderAction* action)
{
    // The camera shows the view in pixels; the anchor is its right edge.
    SbVec2s const size = SoViewMargin::imagePixels(action);
    float const width = static_cast<float>(size[0]);
    float const height = static_cast<float>(std::max<short>(size[1], 1));
    // Changed quietly: a change notification here would ask for another render, forever.
    bool const notifies = enableNotify(false);
    bool const contentNotifies = content->enableNotify(false);
    bool const cameraNotifies = camera->enableNotify(false);
    bool const anchorNotifies = anchor->enableNotify(false);
    if (builtHeight != size[1])
        rebuild(size[1]);
    camera->aspectRatio = width / height;
    camera->height = height;
    anchor->translation.setValue(0.5f * width, 0.0f, 0.0f);
    anchor->enableNotify(anchorNotifies);
    camera->enableNotify(cameraNotifies);
    content->enableNotify(contentNotifies);
    enableNotify(notifies);
}

void SoColourLegend::getBoundingBox(SoGetBoundingBoxAction*) {}

void SoColourLegend::rayPick(SoRayPickAction*) {}

void SoColourLegend::callback(SoCallbackAction*) {}

void SoColourLegend::getPrimitiveCount(SoGetPrimitiveCountAction*) {}

void SoColourLegend::search(SoSearchAction* action)
{
    // The node itself is found; its parts are not, so the separator's search of its children is skipped.
    SoNode::search(action); // NOLINT(bugprone-parent-virtual-call)
}

void SoColourLegend::measure()
{
    // Every label the tallest bar shows.
    Layout const layout = layoutFor(UNLIMITED_HEIGHT, pointScale);
    NodeRef<SoSeparator> texts(createTexts(layout));
    widthPixels = -panelLeft(layout, texts) + layout.points(DATA_GAP);
    // Built anew for the next view drawn.
    builtHeight = 0;
    touch();
}

void SoColourLegend::rebuild(int height)
{
    builtHeight = height;
    Layout const layout = layoutFor(height, pointScale);
    content->removeAllChildren();
    SoLightModel* unlit = new SoLightModel;
    unlit->model = SoLightModel::BASE_COLOR;
    content->addChild(unlit);
    SoDrawStyle* lines = new SoDrawStyle;
    lines->lineWidth = LINE_WIDTH * pointScale;
    content->addChild(lines);
    SoSeparator* texts = createTexts(layout);
    // Drawn without depth test in this order: panel, colours, ink.
    content->addChild(createPanel(layout, texts));
    content->addChild(createBar(layout));
    content->addChild(rectangle(layout.barLeft, layout.infinityBottom, layout.barRight, layout.infinityTop,
                                toSbColor(mapper.getInfinityColour())));
    content->addChild(rectangle(layout.barLeft, layout.swatchBottom, layout.barRight, layout.swatchTop,
                                toSbColor(mapper.getNanColour())));
    content->addChild(outline(layout.barLeft, layout.barBottom, layout.barRight, layout.barTop));
    content->addChild(outline(layout.barLeft, layout.infinityBottom, layout.barRight, layout.infinityTop));
    content->addChild(outline(layout.barLeft, layout.swatchBottom, layout.barRight, layout.swatchTop));
    content->addChild(createTickMarks(layout));
    content->addChild(texts);
}

// Wide enough for the longest text.
float SoColourLegend::panelLeft(Layout const& layout, SoSeparator* texts)
{
    SoGetBoundingBoxAction measuring(SbViewportRegion(100, 100));
    measuring.apply(texts);
    SbBox3f const box = measuring.getBoundingBox();
    float const textLeft = box.isEmpty() ? layout.barLeft : box.getMin()[0];
    return std::min(layout.barLeft - layout.points(TICK_LENGTH), textLeft) - layout.points(PADDING);
}

SoSeparator* SoColourLegend::createPanel(Layout const& layout, SoSeparator* texts) const
{
    return rectangle(panelLeft(layout, texts), layout.panelBottom, -layout.points(MARGIN), layout.panelTop,
                     PANEL_COLOUR);
}

// Rows of colours from the low end (bottom) to the high end, at even bar positions.
SoSeparator* SoColourLegend::createBar(Layout const& layout) const
{
    SoSeparator* group = new SoSeparator;
    SoVertexProperty* vertices = new SoVertexProperty;
    vertices->materialBinding = SoVertexProperty::PER_VERTEX;
    for (int r = 0; r <= BAR_ROWS; ++r) {
        double const t = static_cast<double>(r) / BAR_ROWS;
        Vector3<double> colour;
        mapper.getColour(mapper.zeroOneToMinMax(t), colour);
        uint32_t const rgba = toSbColor(colour).getPackedValue(0.0f);
        float const y = layout.barBottom + static_cast<float>(t) * (layout.barTop - layout.barBottom);
        vertices->vertex.set1Value(2 * r, layout.barLeft, y, 0.0f);
        vertices->vertex.set1Value(2 * r + 1, layout.barRight, y, 0.0f);
        vertices->orderedRGBA.set1Value(2 * r, rgba);
        vertices->orderedRGBA.set1Value(2 * r + 1, rgba);
    }
    SoQuadMesh* mesh = new SoQuadMesh;
    mesh->vertexProperty = vertices;
    mesh->verticesPerRow = 2;
    mesh->verticesPerColumn = BAR_ROWS + 1;
    group->addChild(mesh);
    return group;
}

std::vector<double> SoColourLegend::labelledValues(Layout const& layout) const
{
    double const lo = mapper.getMin();
    double const hi = mapper.getMax();
    if (!(hi > lo))
        return {lo};
    // The ends first, then the round values between them, as many as the bar's height holds
    // without two labels overlapping.
    std::vector<double> candidates = {lo, hi};
    for (double value : ColourBarTicks::of(lo, hi, mapper.isLogScale(), TICK_TARGET)) {
        double const t = mapper.minMaxToZeroOne(value);
        if (t > TICK_END_CLEARANCE && t < 1.0 - TICK_END_CLEARANCE)
            candidates.push_back(value);
    }
    std::vector<LabelThinning::Rect> rows;
    float const half = 0.5f * LABEL_ROW * layout.labelSize;
    for (double value : candidates) {
        float const y = barY(layout, value);
        rows.push_back({0.0f, y - half, 1.0f, y + half});
    }
    std::vector<bool> const kept = LabelThinning::keep(rows);
    std::vector<double> values;
    for (std::size_t k = 0; k < candidates.size(); ++k)
        if (kept[k])
            values.push_back(candidates[k]);
    std::sort(values.begin(), values.end());
    return values;
}

float SoColourLegend::barY(Layout const& layout, double value) const
{
    double const t = mapper.getMax() > mapper.getMin() ? mapper.minMaxToZeroOne(value) : 0.0;
    // Limits that are not finite have no places on the bar; their labels go to its foot.
    double const place = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    return layout.barBottom + static_cast<float>(place) * (layout.barTop - layout.barBottom);
}

SoSeparator* SoColourLegend::createTexts(Layout const& layout) const
{
    SoSeparator* group = new SoSeparator;
    SoBaseColor* ink = new SoBaseColor;
    ink->rgb = INK_COLOUR;
    group->addChild(ink);
    float const size = layout.labelSize;
    float const drop = LABEL_DROP * size;
    group->addChild(text(title, layout.barRight, layout.barTop + layout.titleBase, size));
    std::vector<double> const values = labelledValues(layout);
    std::vector<QString> const labels = labelsFor(layout);
    for (std::size_t k = 0; k < values.size(); ++k)
        group->addChild(text(labels[k], layout.labelRight, barY(layout, values[k]) - drop, size));
    group->addChild(text("+inf", layout.labelRight, 0.5f * (layout.infinityTop + layout.infinityBottom) - drop, size));
    group->addChild(text("no value", layout.labelRight, 0.5f * (layout.swatchTop + layout.swatchBottom) - drop, size));
    return group;
}

SoSeparator* SoColourLegend::createTickMarks(Layout const& layout) const
{
    SoSeparator* group = new SoSeparator;
    SoBaseColor* ink = new SoBaseColor;
    ink->rgb = INK_COLOUR;
    group->addChild(ink);
    SoCoordinate3* ends = new SoCoordinate3;
    SoLineSet* lines = new SoLineSet;
    int i = 0;
    for (double value : labelledValues(layout)) {
        float const y = barY(layout, value);
        ends->point.set1Value(2 * i, layout.barLeft - layout.points(TICK_LENGTH), y, 0.0f);
        ends->point.set1Value(2 * i + 1, layout.barLeft, y, 0.0f);
        lines->numVertices.set1Value(i, 2);
        ++i;
    }
    group->addChild(ends);
    group->addChild(lines);
    return group;
}
