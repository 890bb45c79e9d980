#pragma once

#include "Parametrization.h"

// Covers the solution set by the two multipliers of the equilibrium K(u - uHat) = mu1*u + mu2*vHat:
//   u(mu1, mu2) = (K - mu1*I)^-1 (K*uHat + mu2*vHat).
// The rod has a diagonal K = diag(k1, k2, 1 - k1 - k2) and a unit vHat whose first two components
// are free. The first parameter mu1 is clamped to at most the smallest diagonal entry of K.
class Mu1Mu2Parametrization : public Parametrization
{
public:
    static const std::string NAME;
    static bool const USED_INPUTS[15];
    static double const DEF_K[2]; // k1, k2
    static const mathora::Vector3<double> DEF_U_HAT;
    static double const DEF_V_HAT[2]; // vHat1, vHat2
    static double const DEF_PAR1_MIN;
    static double const DEF_PAR1_MAX;
    static double const DEF_PAR2_MIN;
    static double const DEF_PAR2_MAX;

    Mu1Mu2Parametrization();
    std::unique_ptr<Parametrization> clone() const override;

    std::string const& getName() const override;
    bool const* getUsedInputs() const override;
    // (-1, -1) for a negative diagonal entry; derives vHat3, normalising vHat (status 2) when
    // vHat1^2 + vHat2^2 > 1.
    SolutionSet::ParamUpdateStatus validateParameters(mathora::Matrix3<double>& K, mathora::Vector3<double>& uHat,
                                                      mathora::Vector3<double>& vHat) override;
    // (0, 0) when uHat, vHat1, vHat2, K(0,0) and K(1,1) are unchanged.
    SolutionSet::ParamUpdateStatus updateParameters(mathora::Matrix3<double>& K, mathora::Vector3<double>& uHat,
                                                    mathora::Vector3<double>& vHat) override;
    // Does not classify: always UNCLASSIFIED_SURFACE.
    SolutionSet::USurfaceType findUsType(mathora::Matrix3<double> const& K, mathora::Vector3<double> const& uHat,
                                         mathora::Vector3<double> const& vHat) const override;
    // The base behaviour, then the first range's upper bound clamped to the smallest entry of K.
    bool setParamRanges(double a1, double b1, double a2, double b2) override;
    // Where K - mu1*I is singular the node is u = 0; the mesh is always reported correct.
    mathora::Vector3<double> computeUPoint(int i, double hDiv, int j, double vDiv) override;
    // mu1 crowds towards the upper end of its range (param1Distrib); mu2 is spread evenly.
    void nodeParameters(int i, double hDiv, int j, double vDiv, double& p1, double& p2) const override;

    // Stores the rod without validation.
    void updateParameters(double k1, double k2, mathora::Vector3<double>& uHat, double vHat1, double vHat2);
    // Maps [0, 1] onto [0, 1], rising steeply near 0, so that mu1 nodes crowd towards the upper
    // end of its range where K - mu1*I approaches singularity.
    static double param1Distrib(double x);

private:
    double minK;
};
