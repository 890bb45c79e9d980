#pragma once

#include "SolutionSet.h"

#include <mathora/Matrix3.h>
#include <mathora/Vector3.h>

#include <memory>
#include <string>

// A way of covering the solution set of a rod (stiffness K, intrinsic strains uHat and vHat) with a
// rectangular grid of two parameters. The rod model shared by all of them:
// moment m(u) = K(u - uHat), energy density W(u) = (u - uHat).K(u - uHat)/2.
class Parametrization
{
public:
    virtual ~Parametrization() = 0;
    // An independent copy with the same rod, ranges and state.
    virtual std::unique_ptr<Parametrization> clone() const = 0;

    virtual std::string const& getName() const = 0;
    // 15 flags for the rod inputs: K in row order, uHat 1-3, vHat 1-3; true when read.
    virtual bool const* getUsedInputs() const = 0;
    // Checks a proposed rod and may correct the arguments in place.
    virtual SolutionSet::ParamUpdateStatus validateParameters(mathora::Matrix3<double>& K,
                                                              mathora::Vector3<double>& uHat,
                                                              mathora::Vector3<double>& vHat) = 0;
    // Validates and, unless that fails, stores the rod; (0, 0) when nothing changed.
    virtual SolutionSet::ParamUpdateStatus updateParameters(mathora::Matrix3<double>& K, mathora::Vector3<double>& uHat,
                                                            mathora::Vector3<double>& vHat) = 0;
    virtual SolutionSet::USurfaceType findUsType(mathora::Matrix3<double> const& K,
                                                 mathora::Vector3<double> const& uHat,
                                                 mathora::Vector3<double> const& vHat) const = 0;
    virtual double getPar1Min() const;
    virtual double getPar1Max() const;
    virtual double getPar2Min() const;
    virtual double getPar2Max() const;
    // Sets both ranges, bounds in either order; true when any stored bound changed.
    virtual bool setParamRanges(double a1, double b1, double a2, double b2);
    // False once a mesh point failed this parametrization's own equilibrium check since reset().
    virtual bool isMeshCorrect() const;
    virtual void reset();
    // Takes in the mesh check of a copy that computed other points of the same mesh.
    void joinMeshCheck(Parametrization const& copy);
    // Strain of node (i, j) of a mesh of hDiv x vDiv cells; may clear the mesh-correct flag.
    virtual mathora::Vector3<double> computeUPoint(int i, double hDiv, int j, double vDiv) = 0;
    // The two parameters of node (i, j) of a mesh of hDiv x vDiv cells, as computeUPoint takes them.
    // Here both are spread evenly over their ranges, from the lower bound at index 0.
    virtual void nodeParameters(int i, double hDiv, int j, double vDiv, double& p1, double& p2) const;

    mathora::Matrix3<double> const& getK() const;
    mathora::Matrix3<double> const& getKInv() const;
    mathora::Vector3<double> const& getUHat() const;
    mathora::Vector3<double> const& getVHat() const;
    double computeEnergyFromU(mathora::Vector3<double> const& u) const;
    mathora::Vector3<double> computeMFromU(mathora::Vector3<double> const& u) const;

protected:
    Parametrization();

    mathora::Matrix3<double> K;
    mathora::Matrix3<double> KInv;
    mathora::Vector3<double> uHat;
    mathora::Vector3<double> vHat;
    bool meshCorrect;
    double par1Min;
    double par1Max;
    double par2Min;
    double par2Max;
};
