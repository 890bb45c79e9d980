#include "SoSolutionSetScene.h"

#include "SoHelixScene.h"
#include "SoSolutionSet.h"
#include "SolutionSetMesh.h"

#include <orvista/SoAxes.h>
#include <orvista/SoColourLegend.h>
#include <orvista/SoViewMargin.h>

#include <Inventor/SoPickedPoint.h>
#include <Inventor/SoPath.h>
#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoPickStyle.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>

#include <algorithm>
#include <cmath>
#include <vector>

using mathora::Vector3;

SO_NODE_SOURCE(SoSolutionSetScene);

namespace {

double const DEFAULT_MARKER_RADIUS = 0.1;
double const DEFAULT_LINE_RADIUS = 0.05;
float const SELECTED_MARKER_SCALE = 1.5f;
// Rings of mesh cells around a picked triangle's corner searched for the nearest node.
int const PICK_SEARCH_RINGS = 2;
// The origin's axis lines reach this fraction of the surface's largest extent to either side.
float const ORIGIN_AXIS_FRACTION = 0.1f;
// Half length of the axis lines when the surface has no extent.
float const ORIGIN_AXIS_FALLBACK_HALF_LENGTH = 0.1f;
// Relative distance within which the colour range's high end is the maximal length: the colour tab
// shows numbers with 6 significant digits.
double const MAXIMAL_LENGTH_TOLERANCE = 1e-6;
// Relative distance below which two nodes are one place (the two ends of a closed mesh line).
double const SAME_NODE_TOLERANCE = 1e-9;

SbVec3f toSbVec3f(Vector3<double> const& v)
{
    return SbVec3f(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

bool isFinite(Vector3<double> const& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

double distanceTo(Vector3<double> const& node, SbVec3f const& point)
{
    return std::hypot(node[0] - point[0], node[1] - point[1], node[2] - point[2]);
}

SbColor toSbColor(Vector3<double> const& v)
{
    return SbColor(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

SoSwitch* createShownSwitch()
{
    SoSwitch* group = new SoSwitch;
    group->whichChild = SO_SWITCH_ALL;
    return group;
}

struct KeyMove
{
    SoKeyboardEvent::Key key;
    SolutionSet::MoveDirection direction;
};

// Arrow keys step along one mesh direction; the keypad's corners step diagonally.
KeyMove const KEY_MOVES[] = {
    {SoKeyboardEvent::UP_ARROW, SolutionSet::MOVE_H_BACK},
    {SoKeyboardEvent::PAD_8, SolutionSet::MOVE_H_BACK},
    {SoKeyboardEvent::DOWN_ARROW, SolutionSet::MOVE_H_FORWARD},
    {SoKeyboardEvent::PAD_2, SolutionSet::MOVE_H_FORWARD},
    {SoKeyboardEvent::LEFT_ARROW, SolutionSet::MOVE_V_BACK},
    {SoKeyboardEvent::PAD_4, SolutionSet::MOVE_V_BACK},
    {SoKeyboardEvent::RIGHT_ARROW, SolutionSet::MOVE_V_FORWARD},
    {SoKeyboardEvent::PAD_6, SolutionSet::MOVE_V_FORWARD},
    {SoKeyboardEvent::PAD_7, SolutionSet::MOVE_H_BACK_V_BACK},
    {SoKeyboardEvent::PAD_9, SolutionSet::MOVE_H_BACK_V_FORWARD},
    {SoKeyboardEvent::PAD_1, SolutionSet::MOVE_H_FORWARD_V_BACK},
    {SoKeyboardEvent::PAD_3, SolutionSet::MOVE_H_FORWARD_V_FORWARD},
};

// The value of the colouring field at point k. The compute thread may be writing critical lengths
// while a viewer is recoloured by them, so those are read through the solution set's shared access.
double fieldValue(SolutionSet const& set, SolutionSet::DataField field, double const* values, int k)
{
    if (field == SolutionSet::CRITICAL_LENGTH)
        return set.getCriticalLength(k);
    return values ? values[k] : NAN;
}

// Whether a node still has the value it was coloured by; NaN (not computed yet) equals NaN.
bool sameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The marker move of a key press; false for any other event.
bool findKeyMove(SoEvent const* event, SolutionSet::MoveDirection& direction)
{
    if (!event || !event->isOfType(SoKeyboardEvent::getClassTypeId()))
        return false;
    SoKeyboardEvent const* keyEvent = static_cast<SoKeyboardEvent const*>(event);
    if (keyEvent->getState() != SoButtonEvent::DOWN)
        return false;
    for (KeyMove const& move : KEY_MOVES) {
        if (keyEvent->getKey() == move.key) {
            direction = move.direction;
            return true;
        }
    }
    return false;
}

} // namespace

void SoSolutionSetScene::initClass()
{
    SO_NODE_INIT_CLASS(SoSolutionSetScene, SoGeneralScene, "SoGeneralScene");
}

SoSolutionSetScene::SoSolutionSetScene(SolutionSet* set, ColourMapper* colourMapper, SolutionSetPicks* picks)
    : picks(picks), helixViewers(nullptr), solutionSetSwitch(nullptr), materialDataField(SolutionSet::ENERGY_DENSITY),
      materialBinding(nullptr), centreSwitch(nullptr), uHatSwitch(nullptr), markersSwitch(nullptr),
      lineRadius(DEFAULT_LINE_RADIUS), markerRadius(DEFAULT_MARKER_RADIUS), relativeSizes(false), axesSwitch(nullptr),
      legendSwitch(nullptr), legend(nullptr), margin(nullptr), colouredField(SolutionSet::ENERGY_DENSITY)
{
    SO_NODE_CONSTRUCTOR(SoSolutionSetScene);
    setColourMapper(colourMapper);
    if (!set)
        return;
    buildScene(set);
    SoSolutionSetScene::updateMaterial(materialDataField);
    updateAdditionals();
    updateMarkers();
}

SoSolutionSetScene::~SoSolutionSetScene() = default;

void SoSolutionSetScene::buildScene(SolutionSet* set)
{
    solutionSet.reset(new SoSolutionSet(set));
    material.reset(new SoMaterial);
    materialBinding = new SoMaterialBinding;
    materialBinding->value = SoMaterialBinding::PER_VERTEX;
    markerScale.reset(new SoScale);
    setMarkerRadius(DEFAULT_MARKER_RADIUS);

    solutionSetSwitch = createShownSwitch();
    solutionSetSwitch->addChild(material);
    solutionSetSwitch->addChild(materialBinding);
    solutionSetSwitch->addChild(solutionSet);
    addChanging(solutionSetSwitch);

    centreSwitch = createShownSwitch();
    uHatSwitch = createShownSwitch();
    markersSwitch = createShownSwitch();
    addShaded(centreSwitch);
    addShaded(uHatSwitch);
    addShaded(markersSwitch);

    // Lines and text are drawn unlit, outside the shader groups.
    axes.reset(new SoAxes);
    axesSwitch = new SoSwitch;
    axesSwitch->whichChild = SO_SWITCH_NONE;
    axesSwitch->addChild(axes);
    addChild(axesSwitch);
    // Beside the shader groups and last: the legend draws with plain colours, over everything else.
    legend = new SoColourLegend;
    legendSwitch = createShownSwitch();
    legendSwitch->addChild(legend);
    addChild(legendSwitch);
    // First: the camera fits the scene into the view left of the legend.
    margin = new SoViewMargin;
    insertChild(margin, 0);
}

void SoSolutionSetScene::updateMargin()
{
    if (margin)
        margin->right = isLegendVisible() ? legend->getWidthPixels() : 0.0f;
}

void SoSolutionSetScene::setMaximalLength(double length)
{
    maximalLength = length;
}

void SoSolutionSetScene::setPointScale(float scale)
{
    if (!legend)
        return;
    legend->setPointScale(scale);
    axes->setPointScale(scale);
    updateMargin();
}

bool SoSolutionSetScene::processSoEvent(SoEvent const* event)
{
    SolutionSet::MoveDirection direction = SolutionSet::MOVE_H_BACK;
    if (!findKeyMove(event, direction))
        return SoGeneralScene::processSoEvent(event);
    if (picks)
        picks->moveMarker(direction);
    return true;
}

bool SoSolutionSetScene::processPickEvent(SoPickedPoint const* pickedPoint)
{
    if (!pickedPoint || !picks)
        return false;
    SoPath const* path = pickedPoint->getPath();
    if (path && path->getTail()->isOfType(SoSolutionSet::getClassTypeId()))
        picks->pickPoint(nearestNode(pickedPoint->getMaterialIndex(), pickedPoint->getObjectPoint()));
    return false;
}

// The picked point's material index is a corner of the picked triangle; the node nearest the point
// may be another corner of the cell or of a neighbouring one, so the search covers two rings of
// cells around it (clamped along H, cyclic along V, as the mesh steps).
int SoSolutionSetScene::nearestNode(int corner, SbVec3f const& point) const
{
    SolutionSetMesh const* mesh = solutionSet->getSolutionSetMesh();
    if (!mesh)
        return corner;
    SolutionSet const* set = mesh->getSolutionSet();
    int const hDiv = set->getHDiv();
    int const vCount = set->getVDiv() + 1;
    int i = 0;
    int j = 0;
    set->getMeshIndices(corner, i, j);
    Vector3<double> const cornerNode = mesh->getPoint(corner);
    int nearest = corner;
    double nearestDistance = distanceTo(cornerNode, point);
    for (int di = -PICK_SEARCH_RINGS; di <= PICK_SEARCH_RINGS; ++di) {
        for (int dj = -PICK_SEARCH_RINGS; dj <= PICK_SEARCH_RINGS; ++dj) {
            int const index = set->getDataIndex(std::clamp(i + di, 0, hDiv), ((j + dj) % vCount + vCount) % vCount);
            Vector3<double> const node = mesh->getPoint(index);
            // Nodes on the corner itself (the seam of a closed mesh) leave the pick at the corner.
            if ((node - cornerNode).getNorm() <= SAME_NODE_TOLERANCE * (1.0 + cornerNode.getNorm()))
                continue;
            double const distance = distanceTo(node, point);
            // NaN distances (nodes without a place) never compare less.
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = index;
            }
        }
    }
    return nearest;
}

void SoSolutionSetScene::update()
{
    if (solutionSet) {
        solutionSet->update();
        updateMaterial(materialDataField);
        updateAdditionals();
        updateMarkers();
        updateSolutionSet();
    }
    SoGeneralScene::update();
}

int SoSolutionSetScene::getMaterialDataField()
{
    return materialDataField;
}

void SoSolutionSetScene::updateMaterial(SolutionSet::DataField field)
{
    // Only real fields are stored: the stored field names the viewer's colouring in its title.
    if (SolutionSet::isDataFieldCorrect(field))
        materialDataField = field;
    if (!solutionSet || !solutionSet->getSolutionSetMesh())
        return;
    SolutionSet const* set = solutionSet->getSolutionSetMesh()->getSolutionSet();
    int const count = set->getNumPoints();
    double const* values = set->getData(materialDataField);
    material->specularColor.setValue(SbColor(1.0f, 1.0f, 1.0f));
    std::vector<SbColor> colours(count);
    colouredValues.resize(count);
    colouredField = materialDataField;
    Vector3<double> colour;
    for (int k = 0; k < count; ++k) {
        colouredValues[k] = fieldValue(*set, materialDataField, values, k);
        colourMapper->getColour(colouredValues[k], colour);
        colours[k] = toSbColor(colour);
    }
    material->ambientColor.setValues(0, count, colours.data());
    material->ambientColor.setNum(count);
    material->diffuseColor.setValues(0, count, colours.data());
    material->diffuseColor.setNum(count);
    // Critical lengths equal to the maximal length say "at least that long".
    double const high = colourMapper->getMax();
    bool const atLeast = materialDataField == SolutionSet::CRITICAL_LENGTH && maximalLength > 0.0
                         && std::fabs(high - maximalLength) <= MAXIMAL_LENGTH_TOLERANCE * maximalLength;
    legend->setMap(*colourMapper, QString::fromStdString(SolutionSet::DATA_FIELD_NAMES[materialDataField]), atLeast);
    updateMargin();
}

void SoSolutionSetScene::setLegendVisible(bool visible)
{
    setVisible(legendSwitch, visible);
    updateMargin();
}

bool SoSolutionSetScene::isLegendVisible() const
{
    return isVisible(legendSwitch);
}

SoColourLegend* SoSolutionSetScene::getLegend() const
{
    return legend;
}

int SoSolutionSetScene::updateChangedMaterial()
{
    if (!solutionSet || !solutionSet->getSolutionSetMesh())
        return 0;
    SolutionSet const* set = solutionSet->getSolutionSetMesh()->getSolutionSet();
    int const count = set->getNumPoints();
    if (colouredField != materialDataField || static_cast<int>(colouredValues.size()) != count
        || material->diffuseColor.getNum() != count || material->ambientColor.getNum() != count) {
        updateMaterial(materialDataField);
        return count;
    }
    double const* values = set->getData(materialDataField);
    int k = firstChangedNode(*set, values, 0, count);
    if (k == count)
        return 0;
    // Edited in place: a million colours are not copied for the few that changed.
    SbColor* ambient = material->ambientColor.startEditing();
    SbColor* diffuse = material->diffuseColor.startEditing();
    int recoloured = 0;
    Vector3<double> colour;
    for (; k < count; k = firstChangedNode(*set, values, k + 1, count)) {
        colouredValues[k] = fieldValue(*set, materialDataField, values, k);
        colourMapper->getColour(colouredValues[k], colour);
        ambient[k] = diffuse[k] = toSbColor(colour);
        ++recoloured;
    }
    material->ambientColor.finishEditing();
    material->diffuseColor.finishEditing();
    return recoloured;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a start, then a count
int SoSolutionSetScene::firstChangedNode(SolutionSet const& set, double const* values, int from, int count) const
{
    int k = from;
    while (k < count && sameValue(fieldValue(set, materialDataField, values, k), colouredValues[k]))
        ++k;
    return k;
}

void SoSolutionSetScene::setTransparency(int percent)
{
    if (!material || percent < 0 || percent > 100)
        return;
    material->transparency.setValue(static_cast<float>(percent / 100.0));
}

void SoSolutionSetScene::setDraft(bool draft)
{
    SolutionSetMesh* mesh = solutionSet ? solutionSet->getSolutionSetMesh() : nullptr;
    if (!mesh || mesh->isDraft() == draft)
        return;
    mesh->setDraft(draft);
    // Touched, so that the viewer redraws and no render cache keeps the other drawing.
    solutionSet->touch();
}

SoSolutionSet* SoSolutionSetScene::getSolutionSet() const
{
    return solutionSet;
}

void SoSolutionSetScene::setHelixVievers(std::nullptr_t)
{
    setMarkedViewers(nullptr);
}

void SoSolutionSetScene::setMarkedViewers(std::function<std::vector<HelixMarker const*>()> viewers)
{
    helixViewers = std::move(viewers);
    updateMarkers();
}

void SoSolutionSetScene::updateSolutionSet()
{
    if (solutionSet)
        solutionSetSwitch->replaceChild(solutionSet, solutionSet);
}

void SoSolutionSetScene::setMarkerRadius(double r)
{
    if (!markerScale)
        return;
    markerRadius = std::fabs(r);
    applyMarkerRadius();
}

double SoSolutionSetScene::getMarkerRadius() const
{
    return markerScale ? markerRadius : 0.0;
}

void SoSolutionSetScene::setRelativeSizes(bool relative)
{
    relativeSizes = relative;
}

bool SoSolutionSetScene::areSizesRelative() const
{
    return relativeSizes;
}

double SoSolutionSetScene::sizeUnit() const
{
    if (!relativeSizes || !solutionSet || !solutionSet->getSolutionSetMesh())
        return 1.0;
    double const diagonal = solutionSet->getSolutionSetMesh()->getBBox().getSize().length();
    // A surface without extent (all scales 0) keeps scene lengths.
    return std::isfinite(diagonal) && diagonal > 0.0 ? diagonal / SIZE_REFERENCE_DIAGONAL : 1.0;
}

void SoSolutionSetScene::applyMarkerRadius()
{
    float const radius = static_cast<float>(markerRadius * sizeUnit());
    markerScale->scaleFactor.setValue(radius, radius, radius);
}

void SoSolutionSetScene::setLineRadius(double r)
{
    lineRadius = std::fabs(r);
}

double SoSolutionSetScene::getLineRadius() const
{
    return lineRadius;
}

void SoSolutionSetScene::setMarkersVisible(bool visible)
{
    setVisible(markersSwitch, visible);
}

bool SoSolutionSetScene::areMarkersVisible() const
{
    return isVisible(markersSwitch);
}

void SoSolutionSetScene::setUHatVisible(bool visible)
{
    setVisible(uHatSwitch, visible);
}

bool SoSolutionSetScene::isUHatVisible() const
{
    return isVisible(uHatSwitch);
}

void SoSolutionSetScene::setCentreVisible(bool visible)
{
    setVisible(centreSwitch, visible);
}

bool SoSolutionSetScene::isCentreVisible() const
{
    return isVisible(centreSwitch);
}

void SoSolutionSetScene::setAxesVisible(bool visible)
{
    setVisible(axesSwitch, visible);
}

bool SoSolutionSetScene::areAxesVisible() const
{
    return isVisible(axesSwitch);
}

void SoSolutionSetScene::setAxesColour(SbColor const& colour)
{
    if (axes)
        axes->setColour(colour);
}

void SoSolutionSetScene::setVisible(SoSwitch* group, bool visible)
{
    if (group)
        group->whichChild = visible ? SO_SWITCH_ALL : SO_SWITCH_NONE;
}

bool SoSolutionSetScene::isVisible(SoSwitch* group)
{
    return group && group->whichChild.getValue() == SO_SWITCH_ALL;
}

void SoSolutionSetScene::updateAdditionals()
{
    if (!solutionSet || !solutionSet->getSolutionSetMesh())
        return;
    applyMarkerRadius();
    centreSwitch->removeAllChildren();
    centreSwitch->addChild(createOriginAxes());
    uHatSwitch->removeAllChildren();
    // A field without a value at uHat (a critical length, a Lagrange multiplier) gives it no place;
    // a sphere at NaN would make the view's bounding box NaN and the whole view black.
    Vector3<double> const uHatPos = solutionSet->getSolutionSetMesh()->getUHatPos();
    if (isFinite(uHatPos))
        uHatSwitch->addChild(createSphere(uHatPos, Vector3<double>(1.0, 1.0, 1.0), markerScale));
    updateAxes();
}

void SoSolutionSetScene::updateAxes()
{
    SolutionSetMesh const* mesh = solutionSet->getSolutionSetMesh();
    SoAxes::Axis coordinates[3];
    for (int c = 0; c < 3; ++c)
        coordinates[c] = {SolutionSet::DATA_FIELD_NAMES[mesh->getCoord(c)], mesh->getScale(c)};
    axes->setAxes(mesh->getBBox(), coordinates[0], coordinates[1], coordinates[2]);
}

void SoSolutionSetScene::updateMarkers()
{
    NodeRef<SoScale> const selectedScale(new SoScale);
    selectedScale->scaleFactor.setValue(SELECTED_MARKER_SCALE, SELECTED_MARKER_SCALE, SELECTED_MARKER_SCALE);
    if (helixViewers && markersSwitch && solutionSet && solutionSet->getSolutionSetMesh()) {
        markersSwitch->removeAllChildren();
        // A viewer's point without a place in the current coordinates gets no marker (see uHat).
        for (HelixMarker const* helixViewer : helixViewers())
            if (isFinite(solutionSet->getSolutionSetMesh()->getPoint(helixViewer->getIndex())))
                markersSwitch->addChild(createMarker(*helixViewer, selectedScale));
    }
}

SoSeparator* SoSolutionSetScene::createMarker(HelixMarker const& helixViewer, SoScale* selectedScale)
{
    SoSeparator* marker = new SoSeparator;
    // Picks pass through markers to the surface, so the node under a marker can be picked again.
    SoPickStyle* transparentToPicks = new SoPickStyle;
    transparentToPicks->style = SoPickStyle::UNPICKABLE;
    marker->addChild(transparentToPicks);
    SoTranslation* translation = new SoTranslation;
    translation->translation = toSbVec3f(solutionSet->getSolutionSetMesh()->getPoint(helixViewer.getIndex()));
    marker->addChild(translation);
    if (helixViewer.isSelected())
        marker->addChild(selectedScale);
    marker->addChild(markerScale);
    marker->addChild(helixViewer.getHelixScene()->getMarker());
    return marker;
}

// Three short lines of the line radius along the space axes, crossing at the origin, in red, green
// and blue for x, y and z; a tenth of the surface's largest extent to either side of it.
SoSeparator* SoSolutionSetScene::createOriginAxes() const
{
    SbVec3f const size = solutionSet->getSolutionSetMesh()->getBBox().getSize();
    float halfLength = ORIGIN_AXIS_FRACTION * std::max({size[0], size[1], size[2]});
    if (!(halfLength > 0.0f) || !std::isfinite(halfLength))
        halfLength = ORIGIN_AXIS_FALLBACK_HALF_LENGTH;
    // A cylinder stands along y; these turn it onto x and z.
    SbRotation const onto[3] = {SbRotation(SbVec3f(0.0f, 0.0f, 1.0f), static_cast<float>(-M_PI / 2)), SbRotation(),
                                SbRotation(SbVec3f(1.0f, 0.0f, 0.0f), static_cast<float>(M_PI / 2))};
    SoSeparator* axes = new SoSeparator;
    for (int c = 0; c < 3; ++c) {
        SoSeparator* axis = new SoSeparator;
        SoMaterial* colour = new SoMaterial;
        SbColor rgb(0.0f, 0.0f, 0.0f);
        rgb[c] = 1.0f;
        colour->ambientColor = rgb;
        colour->diffuseColor = rgb;
        axis->addChild(colour);
        SoRotation* rotation = new SoRotation;
        rotation->rotation = onto[c];
        axis->addChild(rotation);
        SoCylinder* line = new SoCylinder;
        line->radius = static_cast<float>(lineRadius * sizeUnit());
        line->height = 2.0f * halfLength;
        axis->addChild(line);
        axes->addChild(axis);
    }
    return axes;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): where, then in which colour
SoSeparator* SoSolutionSetScene::createSphere(Vector3<double> const& position, Vector3<double> const& colour,
                                              SoScale* scale)
{
    SoSeparator* sphere = new SoSeparator;
    SoTranslation* translation = new SoTranslation;
    translation->translation = toSbVec3f(position);
    sphere->addChild(translation);
    SoMaterial* sphereMaterial = new SoMaterial;
    sphereMaterial->ambientColor = toSbColor(colour);
    sphereMaterial->diffuseColor = toSbColor(colour);
    sphereMaterial->specularColor = SbColor(1.0f, 1.0f, 1.0f);
    sphere->addChild(sphereMaterial);
    sphere->addChild(scale);
    SoSphere* unitSphere = new SoSphere;
    unitSphere->radius = 1.0f;
    sphere->addChild(unitSphere);
    return sphere;
}
