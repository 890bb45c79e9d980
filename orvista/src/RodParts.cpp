/*
 * Holds up to MAX_PARTS mesh pointers with their show flags, and applies rendering, primitive
 * generation, counting and bounding boxes over them. hasMesh treats a null or invalid mesh as
 * absent, and isDrawn also requires the show flag. render sends the first material once, then
 * gives each drawn part a material offset that depends on the current binding.
 */
#include "RodParts.h"

#include <orvista/Mesh.h>
#include <orvista/SoMeshShape.h>

#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/bundles/SoMaterialBundle.h>
#include <Inventor/elements/SoLazyElement.h>
#include <Inventor/elements/SoMaterialBindingElement.h>

#include <algorithm>

void RodParts::add(Mesh* mesh, bool show)
{
    // Parts beyond MAX_PARTS are dropped without notice.
    if (count == MAX_PARTS)
        return;
    meshes[count] = mesh;
    shown[count] = show;
    ++count;
}

bool RodParts::hasMesh(int part) const
{
    return part >= 0 && part < count && meshes[part] && meshes[part]->isValid();
}

bool RodParts::isDrawn(int part) const
{
    return hasMesh(part) && shown[part];
}

int RodParts::materialOffset(SoAction* action, int part) const
{
    SoState* state = action->getState();
    if (SoMaterialBindingElement::get(state) == SoMaterialBindingElement::OVERALL) {
        // A material with fewer entries than parts: the later parts share its last entry.
        int const lastMaterial = SoLazyElement::getInstance(state)->getNumDiffuse() - 1;
        // For example, three diffuse colours and part 5 give index 2; a material with no diffuse
        // entries gives -1, which is clamped to 0.
        return std::max(std::min(part, lastMaterial), 0);
    }
    // Under any other binding, the offset is the total row count of the valid parts before this
    // one, hidden parts included. For example, heights 10 and 4 give part 2 an offset of 14.
    int offset = 0;
    for (int k = 0; k < part; ++k) {
        if (hasMesh(k))
            offset += meshes[k]->getHeight();
    }
    return offset;
}

void RodParts::render(SoGLRenderAction* action, std::initializer_list<int> drawOrder) const
{
    SoMaterialBundle bundle(action);
    bundle.sendFirst();
    for (int part : drawOrder) {
        if (isDrawn(part))
            meshes[part]->render(action, materialOffset(action, part));
    }
}

void RodParts::generate(SoMeshShape* shape, SoAction* action, std::initializer_list<int> drawOrder) const
{
    for (int part : drawOrder) {
        if (isDrawn(part))
            meshes[part]->generate(shape, action);
    }
}

int RodParts::getPrimitiveCount(bool onlyShown) const
{
    int primitives = 0;
    for (int part = 0; part < count; ++part) {
        // With onlyShown false, hidden parts are counted too.
        if (onlyShown ? isDrawn(part) : hasMesh(part))
            primitives += meshes[part]->getPrimitiveCount();
    }
    return primitives;
}

SbBox3f RodParts::getBBox() const
{
    SbBox3f box;
    for (int part = 0; part < count; ++part) {
        if (hasMesh(part))
            box.extendBy(meshes[part]->getBBox());
    }
    return box;
}
