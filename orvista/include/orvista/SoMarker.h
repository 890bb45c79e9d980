#pragma once

#include <orvista/OrvistaExport.h>
#include <orvista/NodeRef.h>

#include <mathora/Vector3.h>

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSubNode.h>

class SoCube;
class SoMaterial;
class SoScale;
class SoSphere;
class SoSwitch;

// A coloured marker at the origin carrying a caller-defined identifier: a sphere of diameter size, a
// cube of edge size, or a cross of three bars 1.6 * size long and 0.4 * size thick. Children:
//   material, switch [sphere, cube, cross [scale, three bars]].
class ORVISTA_EXPORT SoMarker : public SoSeparator
{
    SO_NODE_HEADER(SoMarker);

public:
    enum Shape { SPHERE = 0, CUBE = 1, CROSS = 2 };

    // Registers the node type; once, after Coin is initialised. Markers are built from arrows, so
    // SoArrow must be registered before the first marker is made.
    static void initClass();

    // The default: id -1, white, opaque, size 1, a sphere.
    SoMarker();
    // Colour red, green, blue in [0, 1] (ambient and diffuse, white highlight); size as setSize; a
    // shape outside the three selects none.
    SoMarker(long long id, mathora::Vector3<double> const& colour, double transparency, double size, Shape shape);

    // A new separator [translation to position, scale, marker] that places the marker; a null scale is
    // left out.
    static SoSeparator* wrap(SoMarker* marker, SoScale* scale, mathora::Vector3<double> position);

    virtual long long getId() const;
    virtual void setId(long long id);
    // The ambient colour.
    virtual void getColour(double& red, double& green, double& blue) const;
    // The ambient and diffuse colour.
    virtual void setColour(double red, double green, double blue);
    // Only t in [0, 1]; other values are ignored.
    virtual void setTransparency(double t);
    virtual double getSize() const;
    // Size |s|, or 1 when s is 0 (or not a number).
    virtual void setSize(double s);
    virtual Shape getShape() const;
    // Only SPHERE, CUBE or CROSS; other values are ignored.
    virtual void setShape(Shape shape);
    double getTransparency() const;

protected:
    ~SoMarker() override;

    long long id;
    SoMaterial* material;
    SoSwitch* shapeSwitch;
    NodeRef<SoSphere> sphere;
    NodeRef<SoCube> cube;
    NodeRef<SoScale> crossScale;
    NodeRef<SoSeparator> cross;

private:
    void buildCross();
};
