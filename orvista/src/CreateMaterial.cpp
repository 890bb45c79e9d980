/*
 * Builds a new Inventor material node from three double-precision colours, narrowing each
 * component to float for the ambient, diffuse and specular fields.
 */
#include <orvista/CreateMaterial.h>

#include <Inventor/nodes/SoMaterial.h>

namespace {

SbColor toSbColor(mathora::Vector3<double> const& colour)
{
    return SbColor(static_cast<float>(colour[0]), static_cast<float>(colour[1]), static_cast<float>(colour[2]));
}

} // namespace

SoMaterial* createMaterial(mathora::Vector3<double> const& ambient, mathora::Vector3<double> const& diffuse,
                           mathora::Vector3<double> const& specular)
{
    // Returned without a reference; the caller refs it or adds it to a scene graph.
    SoMaterial* material = new SoMaterial;
    material->ambientColor.setValue(toSbColor(ambient));
    material->diffuseColor.setValue(toSbColor(diffuse));
    material->specularColor.setValue(toSbColor(specular));
    return material;
}
