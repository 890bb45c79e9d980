/*
 * Draws a marker as a material followed by a switch that shows a sphere, a cube or a cross of
 * three bars. setSize writes the size into all three shapes at once, so changing the shape keeps
 * the marker's scale, and getSize reads it back from the cube's width. wrap places a marker under
 * a new translation and an optional scale. The id is a number kept for callers and has no effect
 * on drawing.
 */
#include <orvista/SoMarker.h>

#include <orvista/CreateMaterial.h>
#include <orvista/SoArrow.h>

#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>

using mathora::Vector3;

SO_NODE_SOURCE(SoMarker);

namespace {

// Half length and radius of each cross bar at size 1.
constexpr double BAR_HALF_LENGTH = 0.8;
constexpr double BAR_RADIUS = 0.2;

// setShape writes the enumerator straight into whichChild, so SPHERE, CUBE and CROSS have to equal
// the switch positions 0, 1 and 2 at which the constructor adds the shapes.
bool isShape(int shape)
{
    return shape == SoMarker::SPHERE || shape == SoMarker::CUBE || shape == SoMarker::CROSS;
}

} // namespace

void SoMarker::initClass()
{
    SO_NODE_INIT_CLASS(SoMarker, SoSeparator, "SoSeparator");
}

// The default marker has id -1 and is a white, opaque sphere of size 1.
SoMarker::SoMarker() : SoMarker(-1, Vector3<double>(1, 1, 1), 0.0, 1.0, SPHERE) {}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the library's constructor
SoMarker::SoMarker(long long id, Vector3<double> const& colour, double transparency, double size, Shape shape)
    : id(id), material(createMaterial(colour, colour, Vector3<double>(1, 1, 1))), shapeSwitch(new SoSwitch),
      sphere(new SoSphere), cube(new SoCube), crossScale(new SoScale), cross(new SoSeparator)
{
    SO_NODE_CONSTRUCTOR(SoMarker);
    // Unlike setTransparency, this takes the value without a range check.
    material->transparency.setValue(static_cast<float>(transparency));
    addChild(material);
    // The cross must be filled before it is added to the switch, and its scale node already exists
    // from the initialiser list.
    buildCross();
    shapeSwitch->addChild(sphere);
    shapeSwitch->addChild(cube);
    shapeSwitch->addChild(cross);
    // setSize needs sphere, cube and crossScale, which the initialiser list has already created.
    SoMarker::setSize(size);
    SoMarker::setShape(shape);
    addChild(shapeSwitch);
}

SoMarker::~SoMarker() = default;

void SoMarker::buildCross()
{
    // The scale comes first so that it acts on all three bars: at size 2 each bar runs from -1.6
    // to 1.6.
    cross->addChild(crossScale);
    Vector3<double> const axes[3] = {Vector3<double>(0, 0, 1), Vector3<double>(0, 1, 0), Vector3<double>(1, 0, 0)};
    for (Vector3<double> const& axis : axes)
        cross->addChild(new SoArrow(axis * -BAR_HALF_LENGTH, axis * BAR_HALF_LENGTH, BAR_RADIUS, 0.0, 0.0));
}

SoSeparator* SoMarker::wrap(SoMarker* marker, SoScale* scale, Vector3<double> position)
{
    SoSeparator* placed = new SoSeparator;
    SoTranslation* translation = new SoTranslation;
    translation->translation.setValue(static_cast<float>(position[0]), static_cast<float>(position[1]),
                                      static_cast<float>(position[2]));
    placed->addChild(translation);
    if (scale)
        placed->addChild(scale);
    placed->addChild(marker);
    return placed;
}

long long SoMarker::getId() const
{
    return id;
}

void SoMarker::setId(long long id)
{
    this->id = id;
}

void SoMarker::getColour(double& red, double& green, double& blue) const
{
    // This reads the first ambient entry; setColour writes the same colour to ambient and diffuse,
    // so the two agree.
    SbColor const& colour = material->ambientColor[0];
    red = colour[0];
    green = colour[1];
    blue = colour[2];
}

void SoMarker::setColour(double red, double green, double blue)
{
    SbColor const colour(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
    material->ambientColor.setValue(colour);
    material->diffuseColor.setValue(colour);
}

void SoMarker::setTransparency(double t)
{
    // Out-of-range values are ignored, so 1.2 leaves the previous transparency in place.
    if (t >= 0.0 && t <= 1.0)
        material->transparency.setValue(static_cast<float>(t));
}

double SoMarker::getTransparency() const
{
    return material->transparency[0];
}

double SoMarker::getSize() const
{
    // The cube's width equals the size, whereas the sphere's radius is half of it.
    return cube->width.getValue();
}

void SoMarker::setSize(double s)
{
    // A negative size is mirrored and zero becomes 1: -3 gives 3, and 0 gives 1.
    double const size = s > 0.0 ? s : s < 0.0 ? -s : 1.0;
    float const value = static_cast<float>(size);
    sphere->radius = value / 2;
    cube->width = value;
    cube->height = value;
    cube->depth = value;
    crossScale->scaleFactor.setValue(value, value, value);
}

SoMarker::Shape SoMarker::getShape() const
{
    // whichChild is set only through setShape and the constructor, so the cast yields a valid
    // shape.
    return static_cast<Shape>(shapeSwitch->whichChild.getValue());
}

void SoMarker::setShape(Shape shape)
{
    if (isShape(shape))
        shapeSwitch->whichChild = shape;
}
