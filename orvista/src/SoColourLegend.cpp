#include <orvista/SoColourLegend.h>

#include <orvista/ColourBarTicks.h>
#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/elements/SoViewportRegionElement.h>
#include <Inventor/SoOffscreenRenderer.h>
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

// Lengths in units of the view's height, measured from its right edge (x) and its middle (y).
float const MARGIN = 0.03f;
float const PADDING = 0.015f;
float const BAR_WIDTH = 0.03f;
float const BAR_HEIGHT = 0.4f;
float const TITLE_SIZE = 0.034f;
float const LABEL_SIZE = 0.03f;
float const TITLE_GAP = 0.03f;
float const TICK_LENGTH = 0.012f;
float const LABEL_GAP = 0.008f;
float const SWATCH_GAP = 0.025f;
float const SWATCH_HEIGHT = 0.03f;
// The share of a letter's size below its centre line, to centre labels on their ticks.
float const LABEL_DROP = 0.35f;

float const BAR_RIGHT = -MARGIN - PADDING;
float const BAR_LEFT = BAR_RIGHT - BAR_WIDTH;
float const PANEL_TOP = 0.5f - MARGIN;
float const BAR_TOP = PANEL_TOP - PADDING - TITLE_SIZE - TITLE_GAP;
float const BAR_BOTTOM = BAR_TOP - BAR_HEIGHT;
float const SWATCH_TOP = BAR_BOTTOM - SWATCH_GAP;
float const SWATCH_BOTTOM = SWATCH_TOP - SWATCH_HEIGHT;
float const LABEL_RIGHT = BAR_LEFT - TICK_LENGTH - LABEL_GAP;

// Rows of the bar; the map is linear between them.
int const BAR_ROWS = 128;
// Round values labelled beside the bar, and how near (in bar fractions) they may come to its ends,
// whose values are labelled anyway.
int const TICK_TARGET = 5;
double const TICK_END_CLEARANCE = 0.11;

SbColor const PANEL_COLOUR(0.96f, 0.96f, 0.96f);
SbColor const INK_COLOUR(0.0f, 0.0f, 0.0f);

SbColor toSbColor(Vector3<double> const& v)
{
    return SbColor(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

QString formatValue(double value)
{
    return QString::number(value, 'g', 4);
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
    rebuild();
}

SoColourLegend::~SoColourLegend() = default;

void SoColourLegend::setMap(ColourMapper const& newMapper, QString const& newTitle)
{
    mapper = newMapper;
    title = newTitle;
    rebuild();
}

ColourMapper const& SoColourLegend::getMapper() const
{
    return mapper;
}

QString SoColourLegend::getTitle() const
{
    return title;
}

SoColourLegend::PixelBox SoColourLegend::barPixels(int width, int height)
{
    auto column = [width, height](float x) { return static_cast<int>(std::lround(width + x * height)); };
    auto row = [height](float y) { return static_cast<int>(std::lround((0.5f - y) * height)); };
    return {column(BAR_LEFT), row(BAR_TOP), column(BAR_RIGHT), row(BAR_BOTTOM), row(SWATCH_TOP), row(SWATCH_BOTTOM)};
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
    // The camera shows the view's height as 1 whatever its shape; the anchor is its right edge.
    SbVec2s size = SoViewportRegionElement::get(action->getState()).getViewportSizePixels();
    // The viewers' shared off-screen renderer draws an image larger than its tile size tile by
    // tile, with the viewport set to one tile: the image's shape is the renderer's.
    SoOffscreenRenderer const* shared = SoQtGeneralViewer::findOSRenderer();
    if (shared && shared->getGLRenderAction() == action)
        size = shared->getViewportRegion().getViewportSizePixels();
    float const aspect = size[1] > 0 ? static_cast<float>(size[0]) / static_cast<float>(size[1]) : 1.0f;
    if (camera->aspectRatio.getValue() == aspect && anchor->translation.getValue()[0] == 0.5f * aspect)
        return;
    // Changed quietly: a change notification here would ask for another render, forever.
    bool const cameraNotifies = camera->enableNotify(false);
    bool const anchorNotifies = anchor->enableNotify(false);
    camera->aspectRatio = aspect;
    anchor->translation.setValue(0.5f * aspect, 0.0f, 0.0f);
    camera->enableNotify(cameraNotifies);
    anchor->enableNotify(anchorNotifies);
}

void SoColourLegend::getBoundingBox(SoGetBoundingBoxAction*) {}

void SoColourLegend::rayPick(SoRayPickAction*) {}

void SoColourLegend::callback(SoCallbackAction*) {}

void SoColourLegend::getPrimitiveCount(SoGetPrimitiveCountAction*) {}

void SoColourLegend::search(SoSearchAction* action)
{
    SoNode::search(action);
}

void SoColourLegend::rebuild()
{
    content->removeAllChildren();
    SoLightModel* unlit = new SoLightModel;
    unlit->model = SoLightModel::BASE_COLOR;
    content->addChild(unlit);
    SoSeparator* texts = createTexts();
    // Drawn without depth test in this order: panel, colours, ink.
    content->addChild(createPanel(texts));
    content->addChild(createBar());
    content->addChild(createSwatch());
    content->addChild(outline(BAR_LEFT, BAR_BOTTOM, BAR_RIGHT, BAR_TOP));
    content->addChild(outline(BAR_LEFT, SWATCH_BOTTOM, BAR_RIGHT, SWATCH_TOP));
    content->addChild(createTickMarks());
    content->addChild(texts);
}

// Wide enough for the longest text.
SoSeparator* SoColourLegend::createPanel(SoSeparator* texts) const
{
    SoGetBoundingBoxAction measure(SbViewportRegion(100, 100));
    measure.apply(texts);
    SbBox3f const box = measure.getBoundingBox();
    float const textLeft = box.isEmpty() ? BAR_LEFT : box.getMin()[0];
    float const left = std::min(BAR_LEFT - TICK_LENGTH, textLeft) - PADDING;
    return rectangle(left, SWATCH_BOTTOM - PADDING, -MARGIN, PANEL_TOP, PANEL_COLOUR);
}

// Rows of colours from the low end (bottom) to the high end, at even bar positions.
SoSeparator* SoColourLegend::createBar() const
{
    SoSeparator* group = new SoSeparator;
    SoVertexProperty* vertices = new SoVertexProperty;
    vertices->materialBinding = SoVertexProperty::PER_VERTEX;
    for (int r = 0; r <= BAR_ROWS; ++r) {
        double const t = static_cast<double>(r) / BAR_ROWS;
        Vector3<double> colour;
        mapper.getColour(mapper.zeroOneToMinMax(t), colour);
        uint32_t const rgba = toSbColor(colour).getPackedValue(0.0f);
        float const y = BAR_BOTTOM + static_cast<float>(t) * BAR_HEIGHT;
        vertices->vertex.set1Value(2 * r, BAR_LEFT, y, 0.0f);
        vertices->vertex.set1Value(2 * r + 1, BAR_RIGHT, y, 0.0f);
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

SoSeparator* SoColourLegend::createSwatch() const
{
    return rectangle(BAR_LEFT, SWATCH_BOTTOM, BAR_RIGHT, SWATCH_TOP, toSbColor(mapper.getNanColour()));
}

std::vector<double> SoColourLegend::labelledValues() const
{
    double const lo = mapper.getMin();
    double const hi = mapper.getMax();
    if (!(hi > lo))
        return {lo};
    std::vector<double> values = {lo};
    for (double value : ColourBarTicks::of(lo, hi, mapper.isLogScale(), TICK_TARGET)) {
        double const t = mapper.minMaxToZeroOne(value);
        if (t > TICK_END_CLEARANCE && t < 1.0 - TICK_END_CLEARANCE)
            values.push_back(value);
    }
    values.push_back(hi);
    return values;
}

float SoColourLegend::barY(double value) const
{
    double const t = mapper.getMax() > mapper.getMin() ? mapper.minMaxToZeroOne(value) : 0.0;
    // Limits that are not finite have no places on the bar; their labels go to its foot.
    return BAR_BOTTOM + static_cast<float>(std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0) * BAR_HEIGHT;
}

SoSeparator* SoColourLegend::createTexts() const
{
    SoSeparator* group = new SoSeparator;
    SoBaseColor* ink = new SoBaseColor;
    ink->rgb = INK_COLOUR;
    group->addChild(ink);
    group->addChild(text(title, BAR_RIGHT, BAR_TOP + TITLE_GAP, TITLE_SIZE));
    for (double value : labelledValues())
        group->addChild(text(formatValue(value), LABEL_RIGHT, barY(value) - LABEL_DROP * LABEL_SIZE, LABEL_SIZE));
    float const swatchMiddle = 0.5f * (SWATCH_TOP + SWATCH_BOTTOM);
    group->addChild(text("NaN", LABEL_RIGHT, swatchMiddle - LABEL_DROP * LABEL_SIZE, LABEL_SIZE));
    return group;
}

SoSeparator* SoColourLegend::createTickMarks() const
{
    SoSeparator* group = new SoSeparator;
    SoBaseColor* ink = new SoBaseColor;
    ink->rgb = INK_COLOUR;
    group->addChild(ink);
    SoCoordinate3* ends = new SoCoordinate3;
    SoLineSet* lines = new SoLineSet;
    int i = 0;
    for (double value : labelledValues()) {
        float const y = barY(value);
        ends->point.set1Value(2 * i, BAR_LEFT - TICK_LENGTH, y, 0.0f);
        ends->point.set1Value(2 * i + 1, BAR_LEFT, y, 0.0f);
        lines->numVertices.set1Value(i, 2);
        ++i;
    }
    group->addChild(ends);
    group->addChild(lines);
    return group;
}
