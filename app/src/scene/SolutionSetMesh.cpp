#include "SolutionSetMesh.h"

#include <cmath>
#include <limits>

using mathora::Vector3;

const SolutionSet::DataField SolutionSetMesh::DEF_COORDS[3] = {SolutionSet::U1, SolutionSet::U2, SolutionSet::U3};
double const SolutionSetMesh::DEF_SCALES[3] = {1.0, 1.0, 1.0};

namespace {

double const NOT_AVAILABLE = std::numeric_limits<double>::quiet_NaN();

} // namespace

SolutionSetMesh::SolutionSetMesh(SolutionSet* solutionSet)
    : Mesh(false, false), solutionSet(solutionSet), uHatPos(0.0, 0.0, 0.0)
{
    for (int k = 0; k < 3; ++k) {
        coords[k] = DEF_COORDS[k];
        scales[k] = DEF_SCALES[k];
    }
    update();
}

// The grid storage is released by Mesh's destructor; the solution set is borrowed.
SolutionSetMesh::~SolutionSetMesh() = default;

int SolutionSetMesh::getMaterialIndex(int i, int j) const
{
    return solutionSet ? solutionSet->getDataIndex(i, j) : 0;
}

bool SolutionSetMesh::update()
{
    if (!solutionSet) {
        clear();
        width = 0;
        return false;
    }
    clear();
    height = solutionSet->getHDiv() + 1;
    width = solutionSet->getVDiv() + 1;
    allocateMemory();
    fillPoints();
    closedRows = solutionSet->isClosedAlongH();
    closedColumns = solutionSet->isClosedAlongV();
    computeNormals();
    for (int k = 0; k < 3; ++k)
        uHatPos[k] = solutionSet->getUHatData(coords[k]) * scales[k];
    return true;
}

// Critical lengths are written by the compute thread while a viewer may show them on an axis:
// they are read through the solution set's atomic accessor, the other fields directly.
double SolutionSetMesh::fieldValue(int coord, double const* field, int index) const
{
    if (coords[coord] == SolutionSet::CRITICAL_LENGTH)
        return solutionSet->getCriticalLength(index);
    return field[index];
}

void SolutionSetMesh::fillPoints()
{
    double const* fields[3];
    for (int k = 0; k < 3; ++k)
        fields[k] = solutionSet->getData(coords[k]);
    holes = 0;
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            int const index = solutionSet->getDataIndex(i, j);
            Vector3<double>& point = points[i][j];
            for (int k = 0; k < 3; ++k) {
                double const value = fields[k] ? fieldValue(k, fields[k], index) * scales[k] : NOT_AVAILABLE;
                point[k] = std::isnan(value) ? 0.0 : value;
            }
            // An infinite coordinate (a critical length of a helix stable at any length) has no
            // place: the node is a hole in the surface and stays out of the bounding box, which
            // frames the view and scales the markers and axes.
            if (std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2]))
                updateBB(point);
            else
                ++holes;
        }
    }
}

void SolutionSetMesh::setCoordsData(SolutionSet::DataField fx, double sx, SolutionSet::DataField fy, double sy,
                                    SolutionSet::DataField fz, double sz, bool force)
{
    setCoordData(0, fx, sx, force);
    setCoordData(1, fy, sy, force);
    setCoordData(2, fz, sz, force);
}

void SolutionSetMesh::setCoordData(int k, SolutionSet::DataField field, double scale, bool force)
{
    if (!SolutionSet::isDataFieldCorrect(field))
        return;
    if (!force && coords[k] == field && scales[k] == scale)
        return;
    coords[k] = field;
    scales[k] = scale;
}

SolutionSet::DataField SolutionSetMesh::getCoord(int k) const
{
    if (k < 0 || k > 2)
        return static_cast<SolutionSet::DataField>(-1);
    return coords[k];
}

double SolutionSetMesh::getScale(int k) const
{
    if (k < 0 || k > 2)
        return NOT_AVAILABLE;
    return scales[k];
}

int SolutionSetMesh::getHoleCount() const
{
    return holes;
}

SolutionSet* SolutionSetMesh::getSolutionSet() const
{
    return solutionSet;
}

Vector3<double> SolutionSetMesh::getUHatPos() const
{
    return uHatPos;
}

Vector3<double> SolutionSetMesh::getPoint(int index) const
{
    Vector3<double> const outside(NOT_AVAILABLE, NOT_AVAILABLE, NOT_AVAILABLE);
    if (!solutionSet || index < 0 || !isValid())
        return outside;
    int i = 0;
    int j = 0;
    solutionSet->getMeshIndices(index, i, j);
    if (i < 0 || i >= height || j < 0 || j >= width)
        return outside;
    return points[i][j];
}
