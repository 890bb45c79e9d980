#pragma once

#include <orvista/BiarcVector3.h>
#include <orvista/Curve.h>

#include <mathora/Vector3.h>

#include <functional>
#include <vector>

// Receives one sample: its row, point and unit tangent.
using BiarcSampleVisitor =
    std::function<void(int row, mathora::Vector3<double> const& point, mathora::Vector3<double> const& tangent)>;

// Samples the first n points' biarcs of the curve at `subsegments` equal arc-length steps each, then the
// last data point with its tangent: (n - 1) * subsegments + 1 rows, each handed to visit. Outputs the
// arc length at each data point (paramValues, n entries) and at each row (interpParamValues).
void sampleBiarcCurve(Curve<biarc::Vector3> const& curve, int n, int subsegments, BiarcSampleVisitor const& visit,
                      std::vector<double>& paramValues, std::vector<double>& interpParamValues);
