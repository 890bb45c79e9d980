#pragma once

#include <orvista/Mesh.h>

#include <functional>

// A mesh filled from a function of (row, column) through the subclass protocol, with computed normals.
class GridMesh : public Mesh
{
public:
    using PointFunction = std::function<mathora::Vector3<double>(int i, int j)>;

    GridMesh(int rows, int columns, PointFunction const& point, bool closedColumns = false, bool closedRows = false)
        : Mesh(closedColumns, closedRows)
    {
        fill(rows, columns, point);
    }

    // Rebuilds the grid through the same protocol.
    void fill(int rows, int columns, PointFunction const& point)
    {
        clear();
        height = rows;
        setWidth(columns);
        allocateMemory();
        resetBB();
        for (int i = 0; i < height; ++i) {
            for (int j = 0; j < width; ++j) {
                points[i][j] = point(i, j);
                updateBB(points[i][j]);
            }
        }
        computeNormals();
    }
};
