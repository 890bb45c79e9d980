#pragma once

#include "SolutionSet.h"

#include <orvista/Mesh.h>

#include <mathora/Vector3.h>

// The sampled solution set as a drawable grid: point (i, j) is the node with data index
// (vDiv + 1)·i + j, placed at three chosen data fields, each multiplied by its own scale.
// Rows follow the H index, columns the V index.
class SolutionSetMesh : public Mesh
{
public:
    // Fields u1, u2, u3 with unit scales: the surface in strain space.
    static const SolutionSet::DataField DEF_COORDS[3];
    static double const DEF_SCALES[3];

    // The solution set is borrowed and must outlive the mesh; the grid is built at once.
    explicit SolutionSetMesh(SolutionSet* solutionSet);
    ~SolutionSetMesh() override;

    // The node's data index, so that per-node colours in data-index order reach their vertices.
    int getMaterialIndex(int i, int j) const override;

    // Rebuilds the grid from the solution set's current data and the coordinate choice; false only
    // without a solution set (the grid is then empty). NaN values are placed at 0; a node with an
    // infinite coordinate is a hole (see Mesh::solidRuns) outside the bounding box.
    bool update();
    // Sets field and scale of each axis whose field is valid; an invalid field leaves that axis as
    // it was. Does not rebuild: call update() afterwards.
    void setCoordsData(SolutionSet::DataField fx, double sx, SolutionSet::DataField fy, double sy,
                       SolutionSet::DataField fz, double sz, bool force);
    // The field of axis k (0..2); -1 for any other k.
    SolutionSet::DataField getCoord(int k) const;
    // The scale of axis k (0..2); NaN for any other k.
    double getScale(int k) const;
    // The nodes left out as holes at the last update.
    int getHoleCount() const;
    SolutionSet* getSolutionSet() const;
    // The unstressed rod (u = uHat) in the current coordinates; NaN components stay NaN.
    mathora::Vector3<double> getUHatPos() const;
    // The grid point of the node with the given data index; (NaN, NaN, NaN) outside the grid.
    mathora::Vector3<double> getPoint(int index) const;

private:
    void setCoordData(int k, SolutionSet::DataField field, double scale, bool force);
    void fillPoints();
    double fieldValue(int coord, double const* field, int index) const;

    SolutionSet* solutionSet;
    SolutionSet::DataField coords[3];
    double scales[3];
    mathora::Vector3<double> uHatPos;
    int holes = 0;
};
