/*
 * Walks a biarc curve in equal arc-length steps and hands each sample's point and unit tangent, as
 * mathora vectors, to a visitor. Along the way it records the accumulated arc length at every data
 * point and every row.
 */
#include "BiarcCurveSampling.h"

#include <orvista/BiarcVectorConversion.h>

void sampleBiarcCurve(Curve<biarc::Vector3> const& curve, int n, int subsegments, BiarcSampleVisitor const& visit,
                      std::vector<double>& paramValues, std::vector<double>& interpParamValues)
{
    paramValues.assign(n, 0.0);
    // For n = 3 and 4 subsegments this is 9 rows: 4 per biarc plus the last node.
    interpParamValues.assign((n - 1) * subsegments + 1, 0.0);
    double s = 0.0;
    int row = 0;
    for (int k = 0; k < n - 1; ++k) {
        Biarc<biarc::Vector3> const& b = curve[k];
        paramValues[k] = s;
        double const step = b.getLength() / subsegments;
        for (int m = 0; m < subsegments; ++m) {
            interpParamValues[row] = s;
            // m * step stays below the biarc's length, so each biarc's end is sampled only as the
            // next one's start.
            biarc::Vector3 tangent = b.tangentOnBiarc(m * step);
            tangent.normalize();
            visit(row, toMathoraVector(b.pointOnBiarc(m * step)), toMathoraVector(tangent));
            s += step;
            ++row;
        }
    }
    paramValues[n - 1] = s;
    interpParamValues[row] = s;
    Biarc<biarc::Vector3> const& last = curve[n - 1];
    visit(row, toMathoraVector(last.getPoint()), toMathoraVector(last.getTangent()));
}
