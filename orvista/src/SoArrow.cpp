/*
 * Builds an arrow as a separator subtree. It translates to the midpoint of from and to, then
 * rotates local y onto the direction. It then adds a cone head at the far end and a cylinder shaft
 * below it, each in its own separator placed along y. A part whose size comes out as zero is left
 * out.
 */
#include <orvista/SoArrow.h>

#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoTranslation.h>

#include <algorithm>

using mathora::Vector3;

SO_NODE_SOURCE(SoArrow);

namespace {

SbVec3f toSbVec3f(Vector3<double> const& v)
{
    return SbVec3f(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

SoTranslation* translationTo(Vector3<double> const& position)
{
    SoTranslation* translation = new SoTranslation;
    translation->translation.setValue(toSbVec3f(position));
    return translation;
}

// A separator holding a translation along the local y axis and the shape.
SoSeparator* placedAlongY(double y, SoNode* shape)
{
    SoSeparator* group = new SoSeparator;
    group->addChild(translationTo(Vector3<double>(0, y, 0)));
    group->addChild(shape);
    return group;
}

} // namespace

void SoArrow::initClass()
{
    SO_NODE_INIT_CLASS(SoArrow, SoSeparator, "SoSeparator");
}

// The default is unit length along y with shaft radius 0.1 and no head, so only a cylinder is
// built.
SoArrow::SoArrow() : SoArrow(Vector3<double>(0, 0, 0), Vector3<double>(0, 1, 0), 0.1, 0.0, 0.0) {}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the library's constructor
SoArrow::SoArrow(Vector3<double> const& from, Vector3<double> const& to, double shaftRadius, double headRadius,
                 double headLength)
{
    SO_NODE_CONSTRUCTOR(SoArrow);
    Vector3<double> const direction = to - from;
    double const length = direction.getNorm();
    addChild(translationTo((from + to) * 0.5));
    SoRotation* rotation = new SoRotation;
    // A zero-length arrow keeps the identity instead of a rotation onto no direction.
    if (length > 0.0)
        rotation->rotation.setValue(SbRotation(SbVec3f(0, 1, 0), toSbVec3f(direction)));
    addChild(rotation);

    // A negative head length would push the shaft beyond the tip.
    double const headHeight = std::clamp(headLength, 0.0, length);
    // For example, length 2 and head length 0.5 give a shaft of 1.5. Relative to the midpoint, the
    // shaft centre sits at -0.25 (spanning -1 to 0.5) and the cone centre at 0.75 (spanning 0.5 to
    // 1).
    double const shaftLength = length - headHeight;
    if (headHeight > 0.0 && headRadius > 0.0) {
        SoCone* cone = new SoCone;
        cone->bottomRadius = static_cast<float>(headRadius);
        cone->height = static_cast<float>(headHeight);
        // SoCone is centred on its origin with its apex along +y, so after the rotation the tip
        // lands on to.
        addChild(placedAlongY(shaftLength / 2, cone));
    }
    if (shaftLength > 0.0) {
        SoCylinder* cylinder = new SoCylinder;
        cylinder->radius = static_cast<float>(shaftRadius);
        cylinder->height = static_cast<float>(shaftLength);
        addChild(placedAlongY(-headHeight / 2, cylinder));
    }
}

SoArrow::~SoArrow() = default;
