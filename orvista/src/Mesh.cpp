/*
 * Holds a surface as a grid of points and normals, height rows by width columns, with a bounding
 * box, and draws it as triangle strips between neighbouring rows. Non-finite points make holes:
 * solidRuns splits each row pair into runs of columns whose points are finite, and rendering,
 * primitive generation and triangle counting use only those runs. Rendering takes cached vertex
 * arrays when per-vertex materials are bound and no texture is on, and otherwise sends vertices
 * one by one. Draft mode skips rows and columns by a stride. Reallocation, clearing, box resets
 * and normal computation mark both array caches stale.
 */
#include <orvista/Mesh.h>

#include <orvista/SoMeshShape.h>

#include "MeshVertexArrays.h"

#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/bundles/SoMaterialBundle.h>
#include <Inventor/elements/SoGLTextureEnabledElement.h>
#include <Inventor/elements/SoMaterialBindingElement.h>
#include <Inventor/system/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>

using mathora::Vector3;

Mesh::Mesh(bool closedColumns, bool closedRows) : closedColumns(closedColumns), closedRows(closedRows)
{
    // FLT_MAX as minimum and -FLT_MAX as maximum make an empty box that the first updateBB
    // replaces on every axis.
    setBBLimits(FLT_MAX);
}

bool Mesh::hasPerVertexMaterials(SoState* state)
{
    SoMaterialBindingElement::Binding const binding = SoMaterialBindingElement::get(state);
    return binding == SoMaterialBindingElement::PER_VERTEX || binding == SoMaterialBindingElement::PER_VERTEX_INDEXED;
}

SbVec3f Mesh::toSbVec3f(Vector3<double> const& v)
{
    return SbVec3f(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

Mesh::~Mesh()
{
    clear();
}

bool Mesh::isValid() const
{
    return height >= 1 && width >= 1 && !points.empty() && !normals.empty();
}

int Mesh::getHeight() const
{
    return height;
}

int Mesh::getWidth() const
{
    return width;
}

int Mesh::getMaterialIndex(int i, int j) const
{
    return i * height + j;
}

SbBox3f Mesh::getBBox() const
{
    return SbBox3f(bbox[0], bbox[1], bbox[2], bbox[3], bbox[4], bbox[5]);
}

SbVec3f Mesh::getCentre()
{
    // On the constructor's empty box each coordinate is (FLT_MAX + -FLT_MAX) / 2 = 0; after
    // resetBB with no points the infinities give NaN.
    return SbVec3f((bbox[0] + bbox[3]) * 0.5f, (bbox[1] + bbox[4]) * 0.5f, (bbox[2] + bbox[5]) * 0.5f);
}

Mesh::Grid const& Mesh::getPoints() const
{
    return points;
}

Mesh::Grid const& Mesh::getNormals() const
{
    return normals;
}

void Mesh::setWidth(int newWidth)
{
    // At least two columns keep the texture step 1/(width - 1) finite; setWidth(1) gives 2.
    width = newWidth < 2 ? 2 : newWidth;
}

void Mesh::allocateMemory()
{
    markArraysStale();
    if (height < 1)
        return;
    points.assign(height, std::vector<Vector3<double>>(width));
    normals.assign(height, std::vector<Vector3<double>>(width));
}

void Mesh::clear()
{
    markArraysStale();
    points.clear();
    normals.clear();
    height = 0;
    width = 2;
    setBBLimits(FLT_MAX);
}

void Mesh::resetBB()
{
    markArraysStale();
    setBBLimits(std::numeric_limits<float>::infinity());
}

void Mesh::setBBLimits(float limit)
{
    for (int axis = 0; axis < 3; ++axis) {
        bbox[axis] = limit;
        bbox[axis + 3] = -limit;
    }
}

void Mesh::updateBB(Vector3<double> const& point)
{
    for (int axis = 0; axis < 3; ++axis) {
        // A NaN coordinate fails both comparisons and leaves the box unchanged.
        if (bbox[axis] > point[axis])
            bbox[axis] = static_cast<float>(point[axis]);
        if (point[axis] > bbox[axis + 3])
            bbox[axis + 3] = static_cast<float>(point[axis]);
    }
}

void Mesh::addGLVertex(bool texture, double s, double t, bool overallMaterial, SoMaterialBundle& bundle,
                       // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): point, then normal
                       int materialIndex, bool withNormal, Vector3<double> const& point, Vector3<double> const& normal)
{
    // Texture coordinate, colour and normal go first because glVertex takes the current ones.
    if (texture)
        glTexCoord2f(static_cast<float>(s), static_cast<float>(t));
    if (!overallMaterial)
        bundle.send(materialIndex, TRUE);
    if (withNormal)
        glNormal3f(static_cast<float>(normal[0]), static_cast<float>(normal[1]), static_cast<float>(normal[2]));
    glVertex3f(static_cast<float>(point[0]), static_cast<float>(point[1]), static_cast<float>(point[2]));
}

void Mesh::render(SoGLRenderAction* action, int materialOffset)
{
    if (!isValid())
        return;
    SoState* state = action->getState();
    SoMaterialBundle bundle(action);
    bundle.sendFirst();
    bool const withNormal = !bundle.isColorOnly();
    bool const texture = SoGLTextureEnabledElement::get(state);
    bool const overallMaterial = !hasPerVertexMaterials(state);
    int const stride = getDrawStride();
    std::vector<int> const rows = strideIndices(height, stride);
    std::vector<int> const columns = strideIndices(width, stride);
    // Arrays carry no texture coordinates and colour every vertex, so they serve only per-vertex
    // materials without texture. If they cannot be built, the strips are sent one vertex at a
    // time.
    if (vertexArraysEnabled && !overallMaterial && !texture
        && renderVertexArrays(state, materialOffset, withNormal, rows, columns))
        return;
    renderVertexByVertex(bundle, materialOffset, texture, overallMaterial, withNormal, rows, columns);
}

bool Mesh::renderVertexArrays(SoState* state, int materialOffset, bool withNormal, std::vector<int> const& rows,
                              std::vector<int> const& columns)
{
    // Full and draft arrays are cached apart, so switching draft mode on or off rebuilds neither.
    bool const full = rows.size() == static_cast<std::size_t>(height)
                      && columns.size() == static_cast<std::size_t>(width);
    CachedArrays& cache = full ? fullArrays : draftArrays;
    try {
        if (!cache.arrays)
            cache.arrays = std::make_unique<MeshVertexArrays>();
        if (cache.stale)
            cache.arrays->build(*this, rows, columns);
        // Cleared only after a build that did not throw; the catch marks the cache stale again.
        cache.stale = false;
        cache.arrays->draw(state, materialOffset, withNormal);
        return true;
    } catch (std::bad_alloc const&) {
        // Too large to copy: drawn vertex by vertex from the mesh itself.
        cache.arrays.reset();
        cache.stale = true;
        return false;
    }
}

void Mesh::setVertexArraysEnabled(bool enabled)
{
    vertexArraysEnabled = enabled;
}

void Mesh::setDraft(bool enabled)
{
    draft = enabled;
}

bool Mesh::isDraft() const
{
    return draft;
}

void Mesh::setDraftVertexLimit(int limit)
{
    // strideIndices always keeps the first and last index, so at least 2 × 2 = 4 vertices stay
    // drawn, and a smaller limit would never be met in getDraftStride. A new limit may change the
    // stride, hence the stale draft arrays.
    draftVertexLimit = std::max(4, limit);
    draftArrays.stale = true;
}

int Mesh::getDrawStride() const
{
    return draft ? getDraftStride() : 1;
}

int Mesh::getDraftStride() const
{
    if (!isValid())
        return 1;
    auto drawnVertices = [this](int stride) {
        return strideIndices(height, stride).size() * strideIndices(width, stride).size();
    };
    int stride = 1;
    // Finds the smallest stride that fits: a 1000 × 1000 grid with limit 10000 draws 101 × 101 =
    // 10201 vertices at stride 10 and 92 × 92 = 8464 at stride 11, so 11.
    while (drawnVertices(stride) > static_cast<std::size_t>(draftVertexLimit))
        ++stride;
    return stride;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a count, then a stride
std::vector<int> Mesh::strideIndices(int count, int stride)
{
    std::vector<int> indices;
    for (int k = 0; k < count; k += stride)
        indices.push_back(k);
    // The last index is always added so the grid's far edge is drawn: count 5 with stride 3 gives
    // 0, 3, 4.
    if (count > 0 && indices.back() != count - 1)
        indices.push_back(count - 1);
    return indices;
}

void Mesh::renderVertexByVertex(SoMaterialBundle& bundle, int materialOffset, bool texture, bool overallMaterial,
                                bool withNormal, std::vector<int> const& rows, std::vector<int> const& columns)
{
    if (overallMaterial)
        bundle.send(materialOffset, FALSE);
    double const sStep = 1.0 / (width - 1);
    double const tStep = height > 1 ? 1.0 / (height - 1) : 0.0;
    auto addVertex = [&](int i, int j) {
        addGLVertex(texture, j * sStep, i * tStep, overallMaterial, bundle, getMaterialIndex(i, j) + materialOffset,
                    withNormal, points[i][j], normals[i][j]);
    };
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        for (Run const& run : solidRuns(rows[r], rows[r + 1], columns)) {
            glBegin(GL_TRIANGLE_STRIP);
            for (int c = run.first; c < run.first + run.count; ++c) {
                // Row r + 1 then row r for each column zig-zags the strip, two triangles per pair
                // of neighbouring columns.
                addVertex(rows[r + 1], columns[c]);
                addVertex(rows[r], columns[c]);
            }
            glEnd();
        }
    }
}

std::vector<Mesh::Run> Mesh::solidRuns(int rowA, int rowB, std::vector<int> const& columns) const
{
    auto finite = [](Vector3<double> const& p) {
        return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
    };
    std::vector<Run> runs;
    int const count = static_cast<int>(columns.size());
    int first = 0;
    // c runs one past the end as a sentinel that closes the last run. A run needs two solid
    // columns to make a triangle: five columns with column 2 non-finite give runs {0, 2} and {3,
    // 2}.
    for (int c = 0; c <= count; ++c) {
        bool const solid = c < count && finite(points[rowA][columns[c]]) && finite(points[rowB][columns[c]]);
        if (solid)
            continue;
        if (c - first >= 2)
            runs.push_back({first, c - first});
        first = c + 1;
    }
    return runs;
}

void Mesh::markArraysStale()
{
    fullArrays.stale = true;
    draftArrays.stale = true;
}

void Mesh::generate(SoMeshShape* shape, SoAction* action)
{
    if (!isValid())
        return;
    SoPrimitiveVertex vertex;
    auto emitVertex = [&](int i, int j) {
        vertex.setPoint(toSbVec3f(points[i][j]));
        vertex.setNormal(toSbVec3f(normals[i][j]));
        vertex.setMaterialIndex(getMaterialIndex(i, j));
        shape->shapeVertex(&vertex);
    };
    // Primitives always come from the full grid, draft or not; with stride 1 the column list
    // equals the column numbers, so run positions index the grid directly.
    std::vector<int> const columns = strideIndices(width, 1);
    for (int i = 0; i + 1 < height; ++i) {
        for (Run const& run : solidRuns(i, i + 1, columns)) {
            shape->beginShape(action, SoShape::TRIANGLE_STRIP, nullptr);
            for (int j = run.first; j < run.first + run.count; ++j) {
                emitVertex(i + 1, j);
                emitVertex(i, j);
            }
            shape->endShape();
        }
    }
}

int Mesh::getPrimitiveCount()
{
    // An empty mesh (height 0) draws nothing; the formula alone would count -2 triangles.
    if (!isValid())
        return 0;
    int const stride = getDrawStride();
    std::vector<int> const rows = strideIndices(height, stride);
    std::vector<int> const columns = strideIndices(width, stride);
    int triangles = 0;
    for (std::size_t r = 0; r + 1 < rows.size(); ++r)
        for (Run const& run : solidRuns(rows[r], rows[r + 1], columns))
            triangles += 2 * (run.count - 1);
    return triangles;
}

void Mesh::computeNormals()
{
    markArraysStale();
    // Each quad's unit face normal, b × a, is added to its four corners and the sums are then
    // normalised. Every corner thus gets the average direction of its quads, whatever their size.
    // The sums start from the normals' current values.
    for (int i = 0; i + 1 < height; ++i) {
        for (int j = 0; j + 1 < width; ++j) {
            Vector3<double> const a = points[i + 1][j] - points[i][j];
            Vector3<double> const b = points[i][j + 1] - points[i][j];
            Vector3<double> const n = b.cross(a).getUnit();
            // A quad whose normal is not finite, as from coincident or non-finite points, adds
            // nothing.
            if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]))
                continue;
            normals[i][j] += n;
            normals[i + 1][j] += n;
            normals[i][j + 1] += n;
            normals[i + 1][j + 1] += n;
        }
    }
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j)
            normals[i][j].normalize();
    // Only one seam is welded; when both flags are set it is the row seam.
    if (closedRows)
        weldRowSeam();
    else if (closedColumns)
        weldColumnSeam();
}

void Mesh::weldRowSeam()
{
    for (int i = 0; i < height; ++i) {
        // The first and last column of each row take one shared normal, the unit sum of both, so
        // the two edge columns get the same shading normal.
        Vector3<double> const u = (normals[i][0] + normals[i][width - 1]).getUnit();
        normals[i][0] = u;
        normals[i][width - 1] = u;
    }
}

void Mesh::weldColumnSeam()
{
    for (int j = 0; j < width; ++j) {
        Vector3<double> const u = (normals[0][j] + normals[height - 1][j]).getUnit();
        normals[0][j] = u;
        normals[height - 1][j] = u;
    }
}
