/*
 * Sets and reads a material's colour as one value shared by its ambient and diffuse fields,
 * narrowed to float when set.
 */
#include "MaterialColour.h"

#include <Inventor/nodes/SoMaterial.h>

using mathora::Vector3;

void setMaterialColour(SoMaterial* material, Vector3<double> const& colour)
{
    SbColor const value(static_cast<float>(colour[0]), static_cast<float>(colour[1]), static_cast<float>(colour[2]));
    material->ambientColor.setValue(value);
    material->diffuseColor.setValue(value);
}

Vector3<double> getMaterialColour(SoMaterial const* material)
{
    // Read back through ambient only; it matches diffuse after setMaterialColour.
    SbColor const colour = material->ambientColor[0];
    return Vector3<double>(colour[0], colour[1], colour[2]);
}
