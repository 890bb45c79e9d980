#pragma once

#include <mathora/Quaternion.h>
#include <mathora/Vector3.h>

#include <vector>

// Geometry the rod and DNA nodes derive from framed point data: centre-line points, each with a unit
// quaternion whose rotation matrix holds the directors d1, d2, d3 as its columns.

// Director k (column k of the rotation matrix) of a frame.
mathora::Vector3<double> director(mathora::Quaternion<double> const& frame, int k);

// The two edges of a ribbon of the given width along the points, spanned by each frame's second
// director d2: from the point to point + width d2, or centred on the point when twoSided.
// Inputs: points and at least as many frames. Outputs: edge0, edge1, one entry per point.
void ribbonEdges(std::vector<mathora::Vector3<double>> const& points,
                 std::vector<mathora::Quaternion<double>> const& frames, double width, bool twoSided,
                 std::vector<mathora::Vector3<double>>& edge0, std::vector<mathora::Vector3<double>>& edge1);
