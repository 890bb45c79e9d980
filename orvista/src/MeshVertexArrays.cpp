#include "MeshVertexArrays.h"

#include <orvista/Mesh.h>

#include <Inventor/SbColor.h>
#include <Inventor/elements/SoGLLazyElement.h>

#include <algorithm>

namespace {

void appendVector(std::vector<GLfloat>& to, mathora::Vector3<double> const& v)
{
    for (int axis = 0; axis < 3; ++axis)
        to.push_back(static_cast<GLfloat>(v[axis]));
}

// The material's colour packed as 0xRRGGBBAA, as the state sends it for one vertex.
std::uint32_t packedColour(SoLazyElement const* materials, int index)
{
    if (materials->isPacked())
        return materials->getPackedPointer()[index];
    int const transparencies = materials->getNumTransparencies();
    float const transparency = transparencies > 0
                                   ? materials->getTransparencyPointer()[std::min(index, transparencies - 1)]
                                   : 0.0f;
    return materials->getDiffusePointer()[index].getPackedValue(transparency);
}

} // namespace

void MeshVertexArrays::build(Mesh const& mesh)
{
    rows = mesh.getHeight();
    columns = mesh.getWidth();
    std::size_t const count = static_cast<std::size_t>(rows) * columns;
    points.clear();
    normals.clear();
    materialIndices.clear();
    points.reserve(3 * count);
    normals.reserve(3 * count);
    materialIndices.reserve(count);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            appendVector(points, mesh.getPoints()[i][j]);
            appendVector(normals, mesh.getNormals()[i][j]);
            materialIndices.push_back(mesh.getMaterialIndex(i, j));
        }
    }
    strips.clear();
    strips.reserve(2 * count + 2 * rows);
    for (int i = 0; i + 1 < rows; ++i) {
        // Rows after the first start with two repeated indices: the zero-area triangles they make
        // join the strips into one draw and keep every strip's winding (each strip has an even length).
        if (i > 0) {
            strips.push_back(strips.back());
            strips.push_back(static_cast<GLuint>((i + 1) * columns));
        }
        for (int j = 0; j < columns; ++j) {
            strips.push_back(static_cast<GLuint>((i + 1) * columns + j));
            strips.push_back(static_cast<GLuint>(i * columns + j));
        }
    }
    colours.resize(4 * count);
}

void MeshVertexArrays::draw(SoState* state, int materialOffset, bool withNormals)
{
    fillColours(state, materialOffset);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points.data());
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
    if (withNormals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, normals.data());
    }
    glDrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(strips.size()), GL_UNSIGNED_INT, strips.data());
    glPopClientAttrib();
    // The arrays left the current colour undefined: the state must send the next colour anew.
    SoGLLazyElement::getInstance(state)->reset(state, SoLazyElement::DIFFUSE_MASK);
}

void MeshVertexArrays::fillColours(SoState* state, int materialOffset)
{
    SoLazyElement const* materials = SoLazyElement::getInstance(state);
    int const last = std::max(0, materials->getNumDiffuse() - 1);
    GLubyte* out = colours.data();
    for (int index : materialIndices) {
        std::uint32_t const rgba = packedColour(materials, std::clamp(index + materialOffset, 0, last));
        *out++ = static_cast<GLubyte>(rgba >> 24);
        *out++ = static_cast<GLubyte>(rgba >> 16);
        *out++ = static_cast<GLubyte>(rgba >> 8);
        *out++ = static_cast<GLubyte>(rgba);
    }
}
