#pragma once

#include <orvista/OrvistaExport.h>

#include <mathora/Vector3.h>

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSubNode.h>

class SoCone;
class SoCylinder;
class SoMaterial;
class SoRotation;
class SoTranslation;

// A coordinate frame at the origin: three unit arrows along x, y and z in their own colours. One
// arrow geometry along +y is shared by the three axes; the z and x arrows turn it into place.
class ORVISTA_EXPORT SoFrame : public SoSeparator
{
    SO_NODE_HEADER(SoFrame);

public:
    // Registers the node type; once, after Coin is initialised.
    static void initClass();

    // The default: x red, y green, z blue.
    SoFrame();
    // Colours (red, green, blue in [0, 1]) of the x, y and z arrows; each arrow's ambient and diffuse
    // colour, with a white highlight.
    SoFrame(mathora::Vector3<double> const& xColour, mathora::Vector3<double> const& yColour,
            mathora::Vector3<double> const& zColour);

    // t clamped into [0, 1] becomes the transparency of all three arrows.
    void setTransparency(double t);

protected:
    ~SoFrame() override;

    SoSeparator* xSeparator;
    SoMaterial* xMaterial;
    SoSeparator* ySeparator;
    SoMaterial* yMaterial;
    SoSeparator* zSeparator;
    SoMaterial* zMaterial;
    SoSeparator* arrow;
    SoSeparator* shaftGroup;
    SoTranslation* shaftTranslation;
    SoCylinder* shaftCylinder;
    SoSeparator* headGroup;
    SoTranslation* headTranslation;
    SoCone* headCone;
    SoRotation* zRotation;
    SoRotation* xRotation;

private:
    void buildArrow();
    // [material, rotation (none for y), arrow] as the next child.
    SoSeparator* addAxis(SoMaterial* material, SoRotation* rotation);
};
