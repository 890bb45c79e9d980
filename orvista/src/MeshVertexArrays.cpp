/*
 * Copies a mesh's grid into client-side arrays once per geometry change and draws them with one
 * glDrawArrays call per solid run. build lays out two vertices per column for each pair of chosen
 * rows and records where each run starts. draw first refreshes the per-vertex colours from the
 * state's current materials, then binds the arrays inside a pushed client-attribute scope.
 */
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
    // With fewer transparencies than materials, the last one is reused; with none, the colour is
    // opaque.
    float const transparency = transparencies > 0
                                   ? materials->getTransparencyPointer()[std::min(index, transparencies - 1)]
                                   : 0.0f;
    return materials->getDiffusePointer()[index].getPackedValue(transparency);
}

} // namespace

void MeshVertexArrays::build(Mesh const& mesh, std::vector<int> const& rowIndices,
                             std::vector<int> const& columnIndices)
{
    rows = static_cast<int>(rowIndices.size());
    columns = static_cast<int>(columnIndices.size());
    // Two vertices per column for each of rows - 1 row pairs: 3 rows by 4 columns give 16
    // vertices, 48 floats each for points and for normals.
    std::size_t const count = 2 * static_cast<std::size_t>(rows - 1) * columns;
    points.clear();
    normals.clear();
    materialIndices.clear();
    points.reserve(3 * count);
    normals.reserve(3 * count);
    materialIndices.reserve(count);
    auto append = [&](int i, int j) {
        appendVector(points, mesh.getPoints()[i][j]);
        appendVector(normals, mesh.getNormals()[i][j]);
        materialIndices.push_back(mesh.getMaterialIndex(i, j));
    };
    runFirsts.clear();
    runCounts.clear();
    for (int r = 0; r + 1 < rows; ++r) {
        // Every column is stored, holes included, so each row pair fills exactly 2 × columns slots
        // and run starts follow from positions. Non-finite vertices lie in no run and are never
        // drawn.
        for (int j : columnIndices) {
            append(rowIndices[r + 1], j);
            append(rowIndices[r], j);
        }
        for (Mesh::Run const& run : mesh.solidRuns(rowIndices[r], rowIndices[r + 1], columnIndices)) {
            // With 4 columns, row pair 1 starts at vertex 8, so a run from column 2 starts at 2 ×
            // (4 + 2) = 12.
            runFirsts.push_back(static_cast<GLint>(2 * (r * columns + run.first)));
            runCounts.push_back(static_cast<GLsizei>(2 * run.count));
        }
    }
    colours.resize(4 * count);
}

void MeshVertexArrays::draw(SoState* state, int materialOffset, bool withNormals)
{
    fillColours(state, materialOffset);
    // Popping the client attributes after drawing puts the vertex, colour and normal arrays back
    // in their earlier states.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points.data());
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
    if (withNormals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, normals.data());
    }
    for (std::size_t k = 0; k < runFirsts.size(); ++k)
        glDrawArrays(GL_TRIANGLE_STRIP, runFirsts[k], runCounts[k]);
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
        // Clamping gives offsets past the last material the last one and negative ones the first;
        // bytes go out from the high byte, as R, G, B, A.
        std::uint32_t const rgba = packedColour(materials, std::clamp(index + materialOffset, 0, last));
        *out++ = static_cast<GLubyte>(rgba >> 24);
        *out++ = static_cast<GLubyte>(rgba >> 16);
        *out++ = static_cast<GLubyte>(rgba >> 8);
        *out++ = static_cast<GLubyte>(rgba);
    }
}
