#ifndef ORVISTA_RODDATA_H
#define ORVISTA_RODDATA_H

#include "OrvistaExport.h"

#include <mathora/Quaternion.h>
#include <mathora/Vector3.h>

#include <vector>

// Checks and derived geometry of framed point data: centre-line points, each with a unit quaternion
// whose rotation matrix holds the directors d1, d2, d3 as its columns.

// How far from 1 the norm of a frame the rod and DNA nodes accept may be.
constexpr double FRAME_TOLERANCE = 0.01;

// True when no component of the frame is NaN and its norm differs from 1 by at most the tolerance.
// The point is not examined.
ORVISTA_EXPORT bool isPointRotCorrect(mathora::Vector3<double> const& point,
                                      mathora::Quaternion<double> const& frame, double tolerance);

// With n the smaller of the two sizes: true when n < 2, otherwise true exactly when each of the
// first n frames passes isPointRotCorrect.
ORVISTA_EXPORT bool isDataCorrect(std::vector<mathora::Vector3<double>> const& points,
                                  std::vector<mathora::Quaternion<double>> const& frames, double tolerance);

// Director k (column k of the rotation matrix) of a frame.
mathora::Vector3<double> director(mathora::Quaternion<double> const& frame, int k);

// The two edges of a ribbon of the given width along the points, spanned by each frame's second
// director d2: from the point to point + width d2, or centred on the point when twoSided.
// Inputs: points and at least as many frames. Outputs: edge0, edge1, one entry per point.
void ribbonEdges(std::vector<mathora::Vector3<double>> const& points,
                 std::vector<mathora::Quaternion<double>> const& frames, double width, bool twoSided,
                 std::vector<mathora::Vector3<double>>& edge0, std::vector<mathora::Vector3<double>>& edge1);

#endif
