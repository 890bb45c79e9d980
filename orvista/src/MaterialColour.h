#pragma once

#include <mathora/Vector3.h>

class SoMaterial;

// Sets the ambient and the diffuse colour of the material to one value each.
void setMaterialColour(SoMaterial* material, mathora::Vector3<double> const& colour);
// The material's first ambient colour.
mathora::Vector3<double> getMaterialColour(SoMaterial const* material);
