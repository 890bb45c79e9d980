#pragma once

#include <Inventor/SbBox3f.h>

#include <array>
#include <initializer_list>

class Mesh;
class SoAction;
class SoGLRenderAction;
class SoMeshShape;

// The meshes of a rod node (tubes and ribbons), listed in material order, each shown or hidden.
// Under OVERALL material binding part k is drawn with material k, or with the last one when the
// material has fewer entries; under any other binding the parts take consecutive blocks of one
// material per row, in list order. A missing mesh counts as empty.
class RodParts
{
public:
    static int const MAX_PARTS = 6;

    // Appends a part (at most MAX_PARTS).
    void add(Mesh* mesh, bool shown);
    // Renders the shown parts in the given order of list indices.
    void render(SoGLRenderAction* action, std::initializer_list<int> drawOrder) const;
    // The shown parts' primitives, in the given order of list indices.
    void generate(SoMeshShape* shape, SoAction* action, std::initializer_list<int> drawOrder) const;
    // The triangles of the shown parts, or of all parts.
    int getPrimitiveCount(bool onlyShown) const;
    // The box around every part, shown or not; empty without parts.
    SbBox3f getBBox() const;

private:
    bool hasMesh(int part) const;
    bool isDrawn(int part) const;
    // The first material of the part under the state's binding.
    int materialOffset(SoAction* action, int part) const;

    std::array<Mesh*, MAX_PARTS> meshes{};
    std::array<bool, MAX_PARTS> shown{};
    int count = 0;
};
