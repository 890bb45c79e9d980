#pragma once

#include "Parametrization.h"

// Covers the solution set of a rod without coupling between the bending directions
// (K(0,1) = K(1,0) = 0) and with vHat = (0, 0, 1). That set is the quadric
//   u1*u2 - d*u1*u3 - b*u2*u3 - c*u1 - a*u2 = 0;
// only a hyperboloid of one sheet is accepted. An affine map X = P*u + s takes it to
// alpha*X1^2 - alpha*X2^2 + gamma*X3^2 = 1, which is covered by one family of its straight lines:
// the first parameter is the coordinate along the hyperboloid's axis, the second an angle in full
// turns (clamped into [0, 1]).
class HyperboloidParametrization : public Parametrization
{
public:
    static const std::string NAME;
    static bool const USED_INPUTS[15];
    static double const DEF_K[5]; // k1, k2, k3, k13, k23
    static const mathora::Vector3<double> DEF_U_HAT;
    static const mathora::Vector3<double> DEF_V_HAT;
    static double const DEF_PAR1_MIN;
    static double const DEF_PAR1_MAX;
    static double const DEF_PAR2_MIN;
    static double const DEF_PAR2_MAX;

    HyperboloidParametrization();
    std::unique_ptr<Parametrization> clone() const override;

    std::string const& getName() const override;
    bool const* getUsedInputs() const override;
    // Raises a too small k3 and replaces vHat by (0, 0, 1) (status 2); a surface other than a
    // hyperboloid gives (-2, its type).
    SolutionSet::ParamUpdateStatus validateParameters(mathora::Matrix3<double>& K, mathora::Vector3<double>& uHat,
                                                      mathora::Vector3<double>& vHat) override;
    // (0, 0) when K and uHat are unchanged (vHat is not looked at).
    SolutionSet::ParamUpdateStatus updateParameters(mathora::Matrix3<double>& K, mathora::Vector3<double>& uHat,
                                                    mathora::Vector3<double>& vHat) override;
    // vHat is not read.
    SolutionSet::USurfaceType findUsType(mathora::Matrix3<double> const& K, mathora::Vector3<double> const& uHat,
                                         mathora::Vector3<double> const& vHat) const override;
    // The base behaviour, then the second range clamped into [0, 1] (a clamp counts as a change).
    bool setParamRanges(double a1, double b1, double a2, double b2) override;
    mathora::Vector3<double> computeUPoint(int i, double hDiv, int j, double vDiv) override;
    // Parameter 1 (the height) runs from its upper bound down when the surface is not top-down;
    // parameter 2 is the angle in turns.
    void nodeParameters(int i, double hDiv, int j, double vDiv, double& p1, double& p2) const override;

    // Stores the rod without validation and recomputes every derived quantity.
    void updateParameters(double k1, double k2, double k3, double k13, double k23, mathora::Vector3<double>& uHat);
    // k13^2/k1 + k23^2/k2: with K(0,1) = 0 and k1, k2 > 0, K is positive definite exactly when k3
    // exceeds it.
    double getMinK3(double k1, double k2, double k13, double k23) const;
    void computeHyperboloidParams();
    void computeShift();
    void computeP();
    // The angle at which the straight line through u = 0 starts.
    void computeAngleOffset();
    bool isRightHanded() const;
    // True when the first parameter runs upwards along the axis.
    bool isTopDown() const;
    mathora::Vector3<double> computeXSpacePoint(double h, double angle, bool rightHanded, bool withOffset);
    mathora::Vector3<double> transformXtoU(mathora::Vector3<double> const& X) const;

private:
    void computeCoefficients();
    double equationResidual(mathora::Vector3<double> const& u) const;

    double coefA;
    double coefB;
    double coefC;
    double coefD;
    int heightIndex;
    int sideIndex;
    mathora::Vector3<double> xCoeffs;
    mathora::Vector3<double> semiAxes;
    mathora::Vector3<double> shift;
    mathora::Matrix3<double> P;
    mathora::Matrix3<double> PInv;
    double angleOffsetSin;
    double angleOffsetCos;
};
