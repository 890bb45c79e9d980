#pragma once

#include <orvista/Mesh.h>

#include <vector>

// A full-size mesh of its own made of chosen rows and columns of another mesh: their points, their
// normals and their material indices. Drawn in full, it is what a draft of the source must look like.
class SampledGridMesh : public Mesh
{
public:
    SampledGridMesh(Mesh const& source, std::vector<int> const& rows, std::vector<int> const& columns)
        : Mesh(false, false)
    {
        height = static_cast<int>(rows.size());
        setWidth(static_cast<int>(columns.size()));
        allocateMemory();
        resetBB();
        for (int i = 0; i < height; ++i) {
            for (int j = 0; j < width; ++j) {
                points[i][j] = source.getPoints()[rows[i]][columns[j]];
                normals[i][j] = source.getNormals()[rows[i]][columns[j]];
                updateBB(points[i][j]);
                materialIndices.push_back(source.getMaterialIndex(rows[i], columns[j]));
            }
        }
    }

    int getMaterialIndex(int i, int j) const override { return materialIndices[i * width + j]; }

private:
    std::vector<int> materialIndices;
};
