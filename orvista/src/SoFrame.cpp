/*
 * Builds a coordinate-frame glyph made of three coloured arrows. A single arrow pointing along +y
 * is built once, with the shaft cylinder and the cone head each translated into place. Each axis
 * then gets its own separator holding its material, an optional rotation and that same shared
 * arrow node, so the x, y and z axes are one shape turned three ways. The materials are the only
 * per-axis state, and setTransparency writes all three of them together.
 */
#include <orvista/SoFrame.h>

#include <orvista/CreateMaterial.h>

#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoTranslation.h>

#include <algorithm>

using mathora::Vector3;

SO_NODE_SOURCE(SoFrame);

namespace {

// The unit arrow along +y: shaft from 0 to 0.75, head from 0.75 to 1.
constexpr float SHAFT_RADIUS = 0.05f;
constexpr float SHAFT_LENGTH = 0.75f;
constexpr float HEAD_RADIUS = 0.1f;
constexpr float HEAD_LENGTH = 0.25f;
// Both quaternions are given unnormalised (vector part first); the rotation field normalises them.
constexpr float ROOT_TWO = 1.4142135f;

// The axis colour is passed twice and white third, so the ambient and diffuse slots carry the axis
// colour.
SoMaterial* axisMaterial(Vector3<double> const& colour)
{
    return createMaterial(colour, colour, Vector3<double>(1, 1, 1));
}

SoRotation* rotationOf(float q0, float q1, float q2, float q3)
{
    SoRotation* rotation = new SoRotation;
    rotation->rotation.setValue(q0, q1, q2, q3);
    return rotation;
}

} // namespace

void SoFrame::initClass()
{
    SO_NODE_INIT_CLASS(SoFrame, SoSeparator, "SoSeparator");
}

SoFrame::SoFrame() : SoFrame(Vector3<double>(1, 0, 0), Vector3<double>(0, 1, 0), Vector3<double>(0, 0, 1)) {}

SoFrame::SoFrame(Vector3<double> const& xColour, Vector3<double> const& yColour, Vector3<double> const& zColour)
    : xMaterial(axisMaterial(xColour)), yMaterial(axisMaterial(yColour)), zMaterial(axisMaterial(zColour)),
      // A quarter turn about x takes +y to +z, a quarter turn back about z takes +y to +x.
      zRotation(rotationOf(ROOT_TWO, 0, 0, ROOT_TWO)), xRotation(rotationOf(0, 0, ROOT_TWO, -ROOT_TWO))
{
    SO_NODE_CONSTRUCTOR(SoFrame);
    // Must run before any addAxis call, because addAxis adds the arrow node that this builds.
    buildArrow();
    // The arrow already points along +y, so the y axis needs no rotation.
    ySeparator = addAxis(yMaterial, nullptr);
    zSeparator = addAxis(zMaterial, zRotation);
    xSeparator = addAxis(xMaterial, xRotation);
}

SoFrame::~SoFrame() = default;

void SoFrame::buildArrow()
{
    shaftTranslation = new SoTranslation;
    // Coin centres a cylinder on the origin, so shifting it up by half its length (0.375) makes it
    // span 0 to 0.75.
    shaftTranslation->translation.setValue(0, SHAFT_LENGTH / 2, 0);
    shaftCylinder = new SoCylinder;
    shaftCylinder->radius = SHAFT_RADIUS;
    shaftCylinder->height = SHAFT_LENGTH;
    // Each part sits in its own separator so that its translation does not carry over into the
    // other part.
    shaftGroup = new SoSeparator;
    shaftGroup->addChild(shaftTranslation);
    shaftGroup->addChild(shaftCylinder);

    headTranslation = new SoTranslation;
    // The cone is also centred, so its centre at 0.75 + 0.125 = 0.875 puts it between 0.75 and 1.
    headTranslation->translation.setValue(0, SHAFT_LENGTH + HEAD_LENGTH / 2, 0);
    headCone = new SoCone;
    headCone->bottomRadius = HEAD_RADIUS;
    headCone->height = HEAD_LENGTH;
    headGroup = new SoSeparator;
    headGroup->addChild(headTranslation);
    headGroup->addChild(headCone);

    arrow = new SoSeparator;
    arrow->addChild(shaftGroup);
    arrow->addChild(headGroup);
}

SoSeparator* SoFrame::addAxis(SoMaterial* material, SoRotation* rotation)
{
    SoSeparator* axis = new SoSeparator;
    axis->addChild(material);
    if (rotation)
        axis->addChild(rotation);
    // The three axes share this one node, so any change to the shaft or head nodes shows on all
    // three axes.
    axis->addChild(arrow);
    addChild(axis);
    return axis;
}

void SoFrame::setTransparency(double t)
{
    // Out-of-range input is pinned rather than rejected: 1.5 becomes 1 and -0.2 becomes 0.
    float const transparency = static_cast<float>(std::clamp(t, 0.0, 1.0));
    for (SoMaterial* material : {xMaterial, yMaterial, zMaterial})
        material->transparency.setValue(transparency);
}
