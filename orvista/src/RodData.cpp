/*
 * Validates framed point data: isDataCorrect walks the shorter of the two vectors and stops at the
 * first frame that holds a NaN or whose norm differs from 1 by more than the tolerance.
 */
#include <orvista/RodData.h>

#include <algorithm>
#include <cmath>

using mathora::Quaternion;
using mathora::Vector3;

bool isPointRotCorrect(Vector3<double> const&, Quaternion<double> const& frame, double tolerance)
{
    for (int i = 0; i < 4; ++i) {
        if (std::isnan(frame[i]))
            return false;
    }
    return std::fabs(frame.getNorm() - 1.0) <= tolerance;
}

bool isDataCorrect(std::vector<Vector3<double>> const& points, std::vector<Quaternion<double>> const& frames,
                   double tolerance)
{
    std::size_t const n = std::min(points.size(), frames.size());
    // Fewer than two pairs pass without any check, so empty input counts as correct.
    if (n < 2)
        return true;
    for (std::size_t i = 0; i < n; ++i) {
        if (!isPointRotCorrect(points[i], frames[i], tolerance))
            return false;
    }
    return true;
}
