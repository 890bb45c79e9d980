#include <orvista/SoAxes.h>

#include <orvista/AxisTicks.h>

#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoModelMatrixElement.h>
#include <Inventor/elements/SoViewVolumeElement.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDepthBuffer.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoPickStyle.h>
#include <Inventor/nodes/SoText2.h>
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
// Cosine of the angle between an axis and the view below which the axis counts as seen end-on
// (about 14 degrees).
float const END_ON_COSINE = 0.97f;

// The direction in which the ticks and labels of axis c point away from the box.
SbVec3f outwardOf(int c)
{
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

SoSeparator* textAt(SbVec3f const& position, std::string const& text)
{
    SoSeparator* label = new SoSeparator;
    SoTranslation* translation = new SoTranslation;
    translation->translation = position;
    label->addChild(translation);
    SoText2* words = new SoText2;
    words->string = text.c_str();
    words->justification = SoText2::CENTER;
    label->addChild(words);
    return label;
}
} // namespace

void SoAxes::initClass()
{
    SO_NODE_INIT_CLASS(SoAxes, SoSeparator, "Separator");
}

SoAxes::SoAxes() : colour(new SoBaseColor), content(new SoSeparator)
{
    SO_NODE_CONSTRUCTOR(SoAxes);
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
    SoFont* font = new SoFont;
    font->size = LABEL_POINT_SIZE;
    addChild(font);
    addChild(content);
}

SoAxes::~SoAxes() = default;

// An axis seen end-on draws all its labels on one spot, over the others' labels: they are left out
// while the view looks along it.
void SoAxes::GLRenderBelowPath(SoGLRenderAction* action)
{
    showLabelsAcrossTheView(action);
    SoSeparator::GLRenderBelowPath(action);
}

void SoAxes::GLRenderInPath(SoGLRenderAction* action)
{
    showLabelsAcrossTheView(action);
    SoSeparator::GLRenderInPath(action);
}

void SoAxes::showLabelsAcrossTheView(SoGLRenderAction* action)
{
    SoState* state = action->getState();
    SbVec3f const viewDirection = SoViewVolumeElement::get(state).getProjectionDirection();
    SbMatrix const& model = SoModelMatrixElement::get(state);
    for (int c = 0; c < 3; ++c) {
        if (!labelSwitches[c])
            continue;
        SbVec3f direction;
        model.multDirMatrix(unit(c), direction);
        direction.normalize();
        bool const endOn = std::fabs(direction.dot(viewDirection)) > END_ON_COSINE;
        // Changed without notification: a notification would ask for another rendering.
        SbBool const notifying = labelSwitches[c]->whichChild.enableNotify(FALSE);
        labelSwitches[c]->whichChild = endOn ? SO_SWITCH_NONE : SO_SWITCH_ALL;
        labelSwitches[c]->whichChild.enableNotify(notifying);
    }
}

void SoAxes::setAxes(SbBox3f const& box, Axis const& x, Axis const& y, Axis const& z)
{
    content->removeAllChildren();
    std::fill(labelSwitches, labelSwitches + 3, nullptr);
    if (box.isEmpty() || !isFinite(box.getMin()) || !isFinite(box.getMax()))
        return;
    SbVec3f const size = box.getSize();
    float const longest = std::max({size[0], size[1], size[2]});
    Axis const* axes[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c) {
        int const wanted = longest > 0.0f
                               ? std::max(2, static_cast<int>(std::lround(TICKS_ON_LONGEST_AXIS * size[c] / longest)))
                               : 2;
        content->addChild(buildAxis(box, c, *axes[c], wanted, labelSwitches[c]));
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

std::vector<std::string> SoAxes::getLabels(int c) const
{
    std::vector<std::string> labels;
    if (c < 0 || c >= content->getNumChildren())
        return labels;
    SoSearchAction search;
    search.setSearchingAll(TRUE);
    search.setType(SoText2::getClassTypeId());
    search.setInterest(SoSearchAction::ALL);
    search.apply(content->getChild(c));
    for (int k = 0; k < search.getPaths().getLength(); ++k)
        labels.push_back(static_cast<SoText2*>(search.getPaths()[k]->getTail())->string[0].getString());
    return labels;
}

SoSeparator* SoAxes::buildAxis(SbBox3f const& box, int c, Axis const& axis, int wanted, SoSwitch*& labels) const
{
    SbVec3f const start = box.getMin();
    SbVec3f end = start;
    end[c] = box.getMax()[c];
    float const diagonal = box.getSize().length();
    SbVec3f const tick = outwardOf(c) * (TICK_FRACTION * (diagonal > 0.0f ? diagonal : 1.0f));

    SoSeparator* group = new SoSeparator;
    // Its labels are shown or hidden during rendering, which a render cache would not notice.
    group->renderCaching = SoSeparator::OFF;
    labels = new SoSwitch;
    labels->whichChild = SO_SWITCH_ALL;
    // Numbers stay readable where the plotted shape stands in front of them.
    SoDepthBuffer* onTop = new SoDepthBuffer;
    onTop->test = FALSE;
    labels->addChild(onTop);
    std::vector<SbVec3f> points = {start, end};
    bool const scaled = axis.scale != 0.0 && std::isfinite(axis.scale);
    std::vector<double> const values = scaled ? AxisTicks::values(start[c] / axis.scale, end[c] / axis.scale, wanted)
                                              : std::vector<double>();
    double const step = scaled ? AxisTicks::step(start[c] / axis.scale, end[c] / axis.scale, wanted) : 0.0;
    for (double value : values) {
        SbVec3f const at = start + unit(c) * static_cast<float>(value * axis.scale - start[c]);
        points.push_back(at);
        points.push_back(at + tick);
        labels->addChild(textAt(at + tick * LABEL_DISTANCE, AxisTicks::label(value, step)));
    }
    labels->addChild(textAt(end + unit(c) * (TITLE_DISTANCE * tick.length()), axis.title));

    SoCoordinate3* coordinates = new SoCoordinate3;
    coordinates->point.setValues(0, static_cast<int>(points.size()), points.data());
    SoLineSet* lines = new SoLineSet;
    std::vector<int32_t> const twos(points.size() / 2, 2);
    lines->numVertices.setValues(0, static_cast<int>(twos.size()), twos.data());
    group->addChild(coordinates);
    group->addChild(lines);
    group->addChild(labels);
    return group;
}
