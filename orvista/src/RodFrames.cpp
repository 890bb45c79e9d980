/*
 * Takes frame directors from the columns of each quaternion's rotation matrix, and uses the second
 * director to place the two edges of a ribbon along a centre line.
 */
#include "RodFrames.h"

#include <mathora/Matrix3.h>

using mathora::Matrix3;
using mathora::Quaternion;
using mathora::Vector3;

Vector3<double> director(Quaternion<double> const& frame, int k)
{
    return Matrix3<double>(frame).getColumn(k);
}

void ribbonEdges(std::vector<Vector3<double>> const& points, std::vector<Quaternion<double>> const& frames,
                 double width, bool twoSided, std::vector<Vector3<double>>& edge0, std::vector<Vector3<double>>& edge1)
{
    edge0.resize(points.size());
    edge1.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Column 1 is d2. frames[i] is read for every point, so frames must be at least as long as
        // points.
        Vector3<double> const d2 = director(frames[i], 1);
        if (twoSided) {
            // For a unit d2, a width of 2 puts the two edges one unit on either side of the point.
            edge0[i] = points[i] - d2 * (width / 2);
            edge1[i] = points[i] + d2 * (width / 2);
        } else {
            edge0[i] = points[i];
            edge1[i] = points[i] + d2 * width;
        }
    }
}
