#pragma once

#include <orvista/OrvistaExport.h>
#include <orvista/BiarcVector3.h>
#include <orvista/Curve.h>
#include <orvista/TubeMesh.h>

#include <mathora/Quaternion.h>
#include <mathora/Vector3.h>

#include <vector>

// A tube along the biarc curve through the data points, sampled at `subsegments` rows per data
// interval: row k * subsegments + m lies at arc length m * (length of biarc k) / subsegments within
// biarc k, the last row at the last data point. Each ring's frame is the previous one turned as little
// as possible onto the plane normal to the curve. Fewer than two points give an empty tube.
class ORVISTA_EXPORT BiarcTubeMesh : public TubeMesh
{
public:
    // Tangents estimated from the points.
    BiarcTubeMesh(std::vector<mathora::Vector3<double>> const& points, double radius, int slices, int subsegments,
                  bool lowerCapFromLastRing, bool upperCapFromFirstRing);
    // The tangent at point i is the third director (rotation matrix column 2) of frames[i]; surplus
    // points or frames are ignored.
    BiarcTubeMesh(std::vector<mathora::Vector3<double>> const& points,
                  std::vector<mathora::Quaternion<double>> const& frames, double radius, int slices, int subsegments,
                  bool lowerCapFromLastRing, bool upperCapFromFirstRing);
    // Tangents estimated, then the first and last replaced by the given ones, each turned round when it
    // points against the estimate.
    BiarcTubeMesh(std::vector<mathora::Vector3<double>> const& points, mathora::Vector3<double> const& firstTangent,
                  mathora::Vector3<double> const& lastTangent, double radius, int slices, int subsegments,
                  bool lowerCapFromLastRing, bool upperCapFromFirstRing);
    ~BiarcTubeMesh() override;

    // Arc length at each data point, 0 at the first.
    std::vector<double> const& getParamValues() const;
    // Arc length at each row.
    std::vector<double> const& getInterpParamValues() const;
    Curve<biarc::Vector3> const& getCurve() const;

protected:
    // Builds the curve; the number of points used, 0 (and no curve) for fewer than two.
    int computeCurve(std::vector<mathora::Vector3<double>> const& points);
    int computeCurve(std::vector<mathora::Vector3<double>> const& points,
                     std::vector<mathora::Quaternion<double>> const& frames);
    int computeCurve(std::vector<mathora::Vector3<double>> const& points, mathora::Vector3<double> const& firstTangent,
                     mathora::Vector3<double> const& lastTangent);
    // Samples the curve of n points into the grid; nothing when n < 2.
    void generateMesh(int n);
    // The ring of the row around point with unit tangent; u and v, the cross-section frame, are
    // carried from the previous row and turned onto the plane normal to the tangent.
    void computeMeshAt(int row, mathora::Vector3<double> const& point, mathora::Vector3<double> const& tangent,
                       mathora::Vector3<double>& u, mathora::Vector3<double>& v);

    int subsegments;
    Curve<biarc::Vector3> curve;
    std::vector<double> paramValues;
    std::vector<double> interpParamValues;

private:
    // Turns the cross-section frame u, v onto the plane normal to the unit tangent; without a usable
    // tangent the frame stays as it is.
    static void turnCrossSection(mathora::Vector3<double> const& tangent, mathora::Vector3<double>& u,
                                 mathora::Vector3<double>& v);
    // Starts the curve afresh with the points, each with the zero tangent.
    void appendPoints(std::vector<mathora::Vector3<double>> const& points, std::size_t count);
    // Biarc i's tangent replaced by the given one, turned round when it points against the current one.
    void replaceTangent(int i, mathora::Vector3<double> const& tangent);
};
