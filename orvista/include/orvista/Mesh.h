#pragma once

#include <orvista/OrvistaExport.h>

#include <mathora/Vector3.h>

#include <Inventor/SbBox3f.h>
#include <Inventor/SbVec3f.h>

#include <memory>
#include <vector>

class MeshVertexArrays;
class SoAction;
class SoGLRenderAction;
class SoMaterialBundle;
class SoMeshShape;
class SoState;

// A rectangular grid of points with one normal per point, drawn as one triangle strip per pair of
// neighbouring rows. Point (i, j) is column j of row i. Subclasses fill the grid:
//   clear(); set height and width; allocateMemory(); write the points (updateBB each);
//   write the normals or call computeNormals().
class ORVISTA_EXPORT Mesh
{
public:
    // Rows of points (or normals), each of width entries.
    using Grid = std::vector<std::vector<mathora::Vector3<double>>>;

    // closedColumns: the first and last row coincide; closedRows: every row is a closed loop.
    Mesh(bool closedColumns, bool closedRows);
    virtual ~Mesh();

    Mesh(Mesh const&) = delete;
    Mesh& operator=(Mesh const&) = delete;

    // At least one row and one column, with storage.
    virtual bool isValid() const;
    virtual int getHeight() const;
    virtual int getWidth() const;
    // Index of the material of point (i, j): i * height + j here; subclasses choose their own.
    virtual int getMaterialIndex(int i, int j) const;
    virtual SbBox3f getBBox() const;
    // Midpoint of the bounding box.
    virtual SbVec3f getCentre();
    // Draws the grid in OpenGL; materialOffset is added to every material index. With one material
    // per vertex and no texture the grid goes through vertex arrays, otherwise vertex by vertex;
    // both draw the same pixels.
    virtual void render(SoGLRenderAction* action, int materialOffset);
    // On by default; off draws every grid vertex by vertex.
    void setVertexArraysEnabled(bool enabled);
    // A draft drawing keeps every k-th row and column plus the last ones (so the outline stays), with
    // the smallest k that leaves at most the draft vertex limit; a mesh within the limit draws in full.
    // It makes a redraw of a very large mesh cheap while the view moves. Off by default; only
    // render() and getPrimitiveCount() follow it: picking and callbacks always see the whole grid.
    void setDraft(bool enabled);
    bool isDraft() const;
    // At least 4 (one quad); DEFAULT_DRAFT_VERTEX_LIMIT when new.
    void setDraftVertexLimit(int limit);
    static constexpr int DEFAULT_DRAFT_VERTEX_LIMIT = 60000;
    // The k of the rows and columns drawn now: 1 when drawn in full.
    int getDrawStride() const;
    // The k a draft drawing keeps, draft or not: 1 when a draft would draw the whole mesh.
    int getDraftStride() const;
    // The indices 0, k, 2k, ... of count rows (or columns), ending with count - 1.
    static std::vector<int> strideIndices(int count, int stride);
    // Emits the triangles of render() as Coin primitives of the shape (for picking and callbacks).
    virtual void generate(SoMeshShape* shape, SoAction* action);
    // The number of triangles render() draws; 0 for an invalid mesh.
    virtual int getPrimitiveCount();
    // Averaged face normals, welding the seam of a closed direction (rows first). Cells with a
    // point that is not finite add nothing.
    virtual void computeNormals();

    // A point that is not finite (a node without a place in space) is a hole: the strips between
    // two rows are drawn, picked and counted in runs of neighbouring columns whose points in both
    // rows are finite, so every triangle touching a hole is left out.
    struct Run
    {
        // Position of the run's first column in the column list, and its number of columns (>= 2).
        int first;
        int count;
    };
    std::vector<Run> solidRuns(int rowA, int rowB, std::vector<int> const& columns) const;

    // Row i, column j: getPoints()[i][j]; no rows before allocateMemory().
    Grid const& getPoints() const;
    Grid const& getNormals() const;
    // At least 2.
    void setWidth(int newWidth);
    // Creates zeroed point and normal rows for the current size; nothing when height < 1.
    void allocateMemory();
    // Releases the storage: height 0, width 2, empty bounding box (minimum FLT_MAX,
    // maximum -FLT_MAX, as when new).
    void clear();
    // Empties the bounding box (minimum +infinity, maximum -infinity) so that updateBB rebuilds it
    // exactly.
    void resetBB();
    void updateBB(mathora::Vector3<double> const& point);
    // Sends one OpenGL vertex: texture coordinates, its material unless one material serves the whole
    // mesh, its normal if asked, then the point.
    void addGLVertex(bool texture, double s, double t, bool overallMaterial, SoMaterialBundle& bundle,
                     int materialIndex, bool withNormal, mathora::Vector3<double> const& point,
                     mathora::Vector3<double> const& normal);

protected:
    // True when the state binds one material per vertex (PER_VERTEX or PER_VERTEX_INDEXED).
    static bool hasPerVertexMaterials(SoState* state);
    static SbVec3f toSbVec3f(mathora::Vector3<double> const& v);

    bool closedColumns;
    bool closedRows;
    int width = 2;
    int height = 0;
    Grid points;
    Grid normals;
    // Minimum corner, then maximum corner.
    float bbox[6];

private:
    // Minimum corner at limit, maximum corner at -limit on every axis.
    void setBBLimits(float limit);
    // Vertex arrays of the rows and columns of one stride, rebuilt when the grid or the stride changed.
    struct CachedArrays
    {
        std::unique_ptr<MeshVertexArrays> arrays;
        bool stale = true;
    };

    // False when the arrays could not be allocated (nothing is drawn then).
    bool renderVertexArrays(SoState* state, int materialOffset, bool withNormal, std::vector<int> const& rows,
                            std::vector<int> const& columns);
    void renderVertexByVertex(SoMaterialBundle& bundle, int materialOffset, bool texture, bool overallMaterial,
                              bool withNormal, std::vector<int> const& rows, std::vector<int> const& columns);
    // The grid changes only through allocateMemory, clear, resetBB (which every rebuild starts with)
    // and computeNormals: each of them marks the vertex arrays for a rebuild before the next draw.
    void markArraysStale();
    void weldRowSeam();
    void weldColumnSeam();

    // The full drawing's arrays and the draft's, kept both so that switching costs no rebuild.
    CachedArrays fullArrays;
    CachedArrays draftArrays;
    bool vertexArraysEnabled = true;
    bool draft = false;
    int draftVertexLimit = DEFAULT_DRAFT_VERTEX_LIMIT;
};
