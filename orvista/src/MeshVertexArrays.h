#pragma once

#include <Inventor/system/gl.h>

#include <cstdint>
#include <vector>

class Mesh;
class SoState;

// A mesh's grid as client-side vertex arrays: single-precision points and normals and the material
// index of each vertex, one strip per pair of neighbouring rows, in the vertex order of the mesh's
// vertex-by-vertex drawing so that both draw the same pixels. Drawing a million points this way costs
// one call per strip instead of several per point. Every point inside the grid is stored twice (once
// per strip): an index array over single points makes the software driver copy and scan more per
// draw, and at times draws several times slower. The geometry is kept until the mesh changes; colours are
// looked up from the current materials at every draw, since they change in place during a
// computation.
class MeshVertexArrays
{
public:
    // Copies the mesh's points, normals and material indices of the given rows and columns (at least
    // one each, ascending) in strip order (needs a valid mesh).
    void build(Mesh const& mesh, std::vector<int> const& rowIndices, std::vector<int> const& columnIndices);
    // Draws the strips with one colour per vertex (the diffuse colour and transparency of its
    // material index plus materialOffset) and, if withNormals, the normals. Leaves the client state and the
    // material cache of the state as drawing without arrays would.
    void draw(SoState* state, int materialOffset, bool withNormals);

private:
    // RGBA bytes of every vertex from the state's materials; indices past the last material take the
    // last one.
    void fillColours(SoState* state, int materialOffset);

    int rows = 0;
    int columns = 0;
    // The strips' runs between holes: first vertex and vertex count in the arrays.
    std::vector<GLint> runFirsts;
    std::vector<GLsizei> runCounts;
    std::vector<GLfloat> points;
    std::vector<GLfloat> normals;
    std::vector<int> materialIndices;
    std::vector<GLubyte> colours;
};
