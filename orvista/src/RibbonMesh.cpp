/*
 * Builds a two-column mesh whose rows pair each curve point with the point one ribbon width along
 * that point's unit direction. The data constructor fills the points and bounding box before
 * computing normals, and materials are chosen per row.
 */
#include <orvista/RibbonMesh.h>

#include <algorithm>

using mathora::Vector3;

// A negative width is clamped to 0, which the data constructor then treats as no ribbon.
RibbonMesh::RibbonMesh(double width) : Mesh(false, false), ribbonWidth(std::max(width, 0.0)) {}

RibbonMesh::RibbonMesh(std::vector<Vector3<double>> curvePoints, std::vector<Vector3<double>> directions, double width)
    : RibbonMesh(width)
{
    setWidth(2);
    if (ribbonWidth == 0.0 || curvePoints.size() < 2 || directions.size() < 2)
        return;
    // Extra entries in the longer vector are ignored; for example, 5 points and 4 directions give
    // 4 rows.
    height = static_cast<int>(std::min(curvePoints.size(), directions.size()));
    allocateMemory();
    resetBB();
    for (int i = 0; i < height; ++i) {
        points[i][0] = curvePoints[i];
        points[i][1] = curvePoints[i] + directions[i].getUnit() * ribbonWidth;
        updateBB(points[i][0]);
        updateBB(points[i][1]);
    }
    computeNormals();
}

int RibbonMesh::getMaterialIndex(int i, int) const
{
    return i;
}

bool RibbonMesh::isValid()
{
    return height >= 2 && width == 2 && Mesh::isValid();
}
