#pragma once

#include <orvista/OrvistaExport.h>

#include <mathora/Vector3.h>

class SoMaterial;

// A new material node (reference count 0) with one ambient, one diffuse and one specular colour,
// each given as red, green, blue in [0, 1].
ORVISTA_EXPORT SoMaterial* createMaterial(mathora::Vector3<double> const& ambient,
                                          mathora::Vector3<double> const& diffuse,
                                          mathora::Vector3<double> const& specular);
