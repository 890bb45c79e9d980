#pragma once

#include <orvista/OrvistaExport.h>

#include <mathora/Quaternion.h>
#include <mathora/Vector3.h>

#include <vector>

// Checks of framed point data: centre-line points, each with a unit quaternion
// whose rotation matrix holds the directors d1, d2, d3 as its columns.

// How far from 1 the norm of a frame the rod and DNA nodes accept may be.
constexpr double FRAME_TOLERANCE = 0.01;

// True when no component of the frame is NaN and its norm differs from 1 by at most the tolerance.
// The point is not examined.
ORVISTA_EXPORT bool isPointRotCorrect(mathora::Vector3<double> const& point, mathora::Quaternion<double> const& frame,
                                      double tolerance);

// With n the smaller of the two sizes: true when n < 2, otherwise true exactly when each of the
// first n frames passes isPointRotCorrect.
ORVISTA_EXPORT bool isDataCorrect(std::vector<mathora::Vector3<double>> const& points,
                                  std::vector<mathora::Quaternion<double>> const& frames, double tolerance);
