#pragma once

#include <mathora/Vector3.h>

#include <QString>

class SolutionSet;

// The data a helix viewer shows for one point of the solution set.
struct HelixPointData
{
    mathora::Vector3<double> u;
    mathora::Vector3<double> m;
    mathora::Vector3<double> n;
    double criticalLength = 0.0;
    double mu1 = 0.0;
    double mu2 = 0.0;
    double theta = 0.0;
    double rise = 0.0;
};

// The fields of data index index; the caller passes 0 <= index < getNumPoints().
HelixPointData readHelixPointData(SolutionSet const& solutionSet, int index);

// Nine lines: the index, u, m and n with their norms (right-aligned, width 10), then the critical
// length, mu1, mu2, theta and rise (left-aligned, width 10); six decimals throughout.
QString formatHelixPointData(int index, HelixPointData const& data);
