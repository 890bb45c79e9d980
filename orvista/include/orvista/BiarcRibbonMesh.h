#pragma once

#include <orvista/OrvistaExport.h>
#include <orvista/BiarcVector3.h>
#include <orvista/Curve.h>
#include <orvista/RibbonMesh.h>

#include <mathora/Vector3.h>

#include <vector>

// A ribbon between two biarc curves, one through each edge's points (tangents estimated), sampled as
// BiarcTubeMesh samples its curve: column 0 on edge 0, column 1 on edge 1. Each point's normal is
// the cross product of the row's edge-to-edge vector with its own curve's tangent. Fewer than two
// points on either edge give an empty ribbon; surplus points of the longer edge are ignored.
class ORVISTA_EXPORT BiarcRibbonMesh : public RibbonMesh
{
public:
    // The width is stored for the base class; the strip's breadth comes from the edges themselves.
    // Subsegments: its absolute value, at least 1.
    BiarcRibbonMesh(std::vector<mathora::Vector3<double>> const& edge0,
                    std::vector<mathora::Vector3<double>> const& edge1, double width, int subsegments);
    ~BiarcRibbonMesh() override;

    // Arc length at each data point along edge 1, 0 at the first.
    std::vector<double> const& getParamValues() const;
    // Arc length at each row along edge 1.
    std::vector<double> const& getInterpParamValues() const;

protected:
    // Fills column side with the samples of the curve of n points and tangents with their unit
    // tangents; rewrites both parameter lists with this curve's arc lengths.
    void computePointsOnSide(int side, int n, Curve<biarc::Vector3>& curve,
                             std::vector<mathora::Vector3<double>>& tangents);

    double subsegments;
    Curve<biarc::Vector3> curve0;
    Curve<biarc::Vector3> curve1;
    std::vector<double> paramValues;
    std::vector<double> interpParamValues;
};
