#include <orvista/SoAxes.h>

#include <orvista/AxisTicks.h>

#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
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

void SoAxes::setAxes(SbBox3f const& box, Axis const& x, Axis const& y, Axis const& z)
{
    content->removeAllChildren();
    if (box.isEmpty() || !isFinite(box.getMin()) || !isFinite(box.getMax()))
        return;
    SbVec3f const size = box.getSize();
    float const longest = std::max({size[0], size[1], size[2]});
    Axis const* axes[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c) {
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

std::vector<std::string> SoAxes::getLabels(int c) const
{
    std::vector<std::string> labels;
    if (c < 0 || c >= content->getNumChildren())
        return labels;
    SoSearchAction search;
    search.setType(SoText2::getClassTypeId());
    search.setInterest(SoSearchAction::ALL);
    search.apply(content->getChild(c));
    for (int k = 0; k < search.getPaths().getLength(); ++k)
        labels.push_back(static_cast<SoText2*>(search.getPaths()[k]->getTail())->string[0].getString());
    return labels;
}

SoSeparator* SoAxes::buildAxis(SbBox3f const& box, int c, Axis const& axis, int wanted) const
{
    SbVec3f const start = box.getMin();
    SbVec3f end = start;
    end[c] = box.getMax()[c];
    float const diagonal = box.getSize().length();
    SbVec3f const tick = outwardOf(c) * (TICK_FRACTION * (diagonal > 0.0f ? diagonal : 1.0f));

    SoSeparator* group = new SoSeparator;
    std::vector<SbVec3f> points = {start, end};
    bool const scaled = axis.scale != 0.0 && std::isfinite(axis.scale);
    std::vector<double> const values = scaled ? AxisTicks::values(start[c] / axis.scale, end[c] / axis.scale, wanted)
                                              : std::vector<double>();
    double const step = scaled ? AxisTicks::step(start[c] / axis.scale, end[c] / axis.scale, wanted) : 0.0;
    for (double value : values) {
        SbVec3f const at = start + unit(c) * static_cast<float>(value * axis.scale - start[c]);
        points.push_back(at);
        points.push_back(at + tick);
        group->addChild(textAt(at + tick * LABEL_DISTANCE, AxisTicks::label(value, step)));
    }
    group->addChild(textAt(end + unit(c) * (TITLE_DISTANCE * tick.length()), axis.title));

    SoCoordinate3* coordinates = new SoCoordinate3;
    coordinates->point.setValues(0, static_cast<int>(points.size()), points.data());
    SoLineSet* lines = new SoLineSet;
    std::vector<int32_t> const twos(points.size() / 2, 2);
    lines->numVertices.setValues(0, static_cast<int>(twos.size()), twos.data());
    group->insertChild(coordinates, 0);
    group->insertChild(lines, 1);
    return group;
}
