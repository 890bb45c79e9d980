/*
 * Tests the operations the Parametrization base class carries out itself, the energy and moment of
 * a rod and the setting of parameter ranges. It uses a subclass whose K and uHat are assigned
 * directly and whose overrides only return fixed values. Energy and moment follow from K and uHat
 * alone, and setParamRanges orders each pair of bounds and reports whether any stored bound
 * changed.
 */
#include "Parametrization.h"

#include <gtest/gtest.h>

#include <cmath>

using mathora::Matrix3;
using mathora::Vector3;

namespace {

// The base class with a rod set directly, for the operations the base class owns.
class FixedRod : public Parametrization
{
public:
    // K and uHat are written without validation, so any matrix can be tested.
    FixedRod(Matrix3<double> const& stiffness, Vector3<double> const& intrinsic)
    {
        K = stiffness;
        uHat = intrinsic;
    }
    std::unique_ptr<Parametrization> clone() const override { return std::make_unique<FixedRod>(*this); }
    std::string const& getName() const override { return name; }
    bool const* getUsedInputs() const override { return nullptr; }
    SolutionSet::ParamUpdateStatus validateParameters(Matrix3<double>&, Vector3<double>&, Vector3<double>&) override
    {
        return {SolutionSet::PS_CORRECT_CHANGED, SolutionSet::UNCLASSIFIED_SURFACE};
    }
    SolutionSet::ParamUpdateStatus updateParameters(Matrix3<double>&, Vector3<double>&, Vector3<double>&) override
    {
        return {SolutionSet::PS_CORRECT_CHANGED, SolutionSet::UNCLASSIFIED_SURFACE};
    }
    SolutionSet::USurfaceType findUsType(Matrix3<double> const&, Vector3<double> const&,
                                         Vector3<double> const&) const override
    {
        return SolutionSet::UNCLASSIFIED_SURFACE;
    }
    Vector3<double> computeUPoint(int, double, int, double) override { return {}; }

private:
    std::string name = "fixed";
};

} // namespace

TEST(Parametrization, EnergyAndMomentOfTheRod)
{
    // With K = I, u = 0 and uHat = (1, 0, 0): m = K(u - uHat) = (-1, 0, 0) and W = (1 * 1) / 2 =
    // 0.5.
    FixedRod identity(Matrix3<double>(true), Vector3<double>(1, 0, 0));
    EXPECT_EQ(identity.computeEnergyFromU(Vector3<double>(0, 0, 0)), 0.5);
    EXPECT_TRUE(identity.computeMFromU(Vector3<double>(0, 0, 0)) == Vector3<double>(-1, 0, 0));

    // A full symmetric K: m = K(u - uHat), W = (u - uHat).m / 2 (exact small integers).
    FixedRod full(Matrix3<double>(2, 1, 0, 1, 3, 1, 0, 1, 4), Vector3<double>(1, 1, 1));
    Vector3<double> u(2, 0, 1); // u - uHat = (1, -1, 0)
    // K(1, -1, 0) = (2 - 1, 1 - 3, -1) = (1, -2, -1), and W = ((1, -1, 0) . (1, -2, -1)) / 2 = 3 /
    // 2.
    EXPECT_TRUE(full.computeMFromU(u) == Vector3<double>(1, -2, -1));
    EXPECT_EQ(full.computeEnergyFromU(u), 1.5);
}

struct RangeCase
{
    char const* what;
    double a1, b1, a2, b2;
    bool changed;
    double par1Min, par1Max, par2Min, par2Max;
};

TEST(Parametrization, SetParamRangesOrdersTheBoundsAndReportsChanges)
{
    // Applied one after another to the same object: each row's "changed" depends on the row above.
    const RangeCase cases[] = {
        {"bounds in reverse order", 10, -10, 1, 0, true, -10, 10, 0, 1},
        {"the same call again", 10, -10, 1, 0, false, -10, 10, 0, 1},
        {"the same ranges in order", -10, 10, 0, 1, false, -10, 10, 0, 1},
        {"one bound moved", -10, 10, 0, 2, true, -10, 10, 0, 2},
        {"NaN is taken as missing", NAN, 3, 0, 2, true, 3, 3, 0, 2},
    };
    // A single object serves all rows, so each row's result depends on the bounds the row before
    // left.
    FixedRod p(Matrix3<double>(true), Vector3<double>());
    for (RangeCase const& c : cases) {
        // A NaN bound is dropped: with NaN and 3, both bounds of the first range become 3.
        EXPECT_EQ(p.setParamRanges(c.a1, c.b1, c.a2, c.b2), c.changed) << c.what;
        EXPECT_EQ(p.getPar1Min(), c.par1Min) << c.what;
        EXPECT_EQ(p.getPar1Max(), c.par1Max) << c.what;
        EXPECT_EQ(p.getPar2Min(), c.par2Min) << c.what;
        EXPECT_EQ(p.getPar2Max(), c.par2Max) << c.what;
    }
}
