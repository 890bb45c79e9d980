// The sampled centreline and frames of a rod of constant strain, against the closed-form helix: the
// frame turns about the fixed axis u at the rate |u|, so the centreline winds about that axis with
// radius sqrt(u1^2 + u2^2) / |u|^2 and advances 2 pi u3 / |u|^2 per turn.
#include "ApproxCompare.h"
#include "HelixSamples.h"

#include <mathora/Matrix3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using mathora::Matrix3;
using mathora::Quaternion;
using mathora::Vector3;
using mathora::test::vectorNear;

namespace {

// The integrator keeps the local error of each step below 1e-6 (absolute); over a few turns the
// global error of positions and directors stays well below 1e-4, which is also far below anything
// visible in the drawn helix.
constexpr double GEOMETRY_TOLERANCE = 1e-4;
// Over hundreds of thousands of steps (an arc length of a thousand) the local errors add up to a few
// parts in ten thousand.
constexpr double LONG_HELIX_TOLERANCE = 1e-3;

struct ClosedFormHelix
{
    Vector3<double> axis;         // unit vector along u
    double rate;                  // |u|, radians per unit length
    double axialFraction;         // u3 / |u|: how much of the tangent runs along the axis
    Vector3<double> radial;       // e3 minus its axial part
    Vector3<double> radialTurned; // axis x radial

    explicit ClosedFormHelix(Vector3<double> const& u)
        : axis(u.getUnit()), rate(u.getNorm()), axialFraction(u[2] / u.getNorm()),
          radial(Vector3<double>(0, 0, 1) - axis * axialFraction), radialTurned(axis.cross(radial))
    {
    }

    // The coordinate axis e rotated about the axis by rate * s.
    Vector3<double> director(Vector3<double> const& e, double s) const
    {
        return Vector3<double>(Matrix3<double>(axis, rate * s) * e);
    }

    Vector3<double> position(double s) const
    {
        return axis * (axialFraction * s) + radial * (std::sin(rate * s) / rate)
               + radialTurned * ((1.0 - std::cos(rate * s)) / rate);
    }

    // The point of the axis nearest to the centreline.
    Vector3<double> axisPoint() const { return radialTurned / rate; }
};

Vector3<double> const E1(1, 0, 0);
Vector3<double> const E2(0, 1, 0);
Vector3<double> const E3(0, 0, 1);

struct HelixCase
{
    std::string name;
    Vector3<double> u;
    double arcLength;
    int samples;
};

void PrintTo(HelixCase const& c, std::ostream* out)
{
    *out << c.name;
}

class GeneralHelix : public testing::TestWithParam<HelixCase>
{
};

std::string caseName(testing::TestParamInfo<HelixCase> const& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(HelixSamples, GeneralHelix,
                         testing::Values(HelixCase{"ViewerDefault", Vector3<double>(1, 1, -0.5), 2.0, 200},
                                         HelixCase{"TightCoil", Vector3<double>(3, -2, 1), 12.0, 400},
                                         HelixCase{"MostlyTwist", Vector3<double>(0.2, 0, 4), 5.0, 50},
                                         HelixCase{"FewSamples", Vector3<double>(-1, 0.5, 2), 3.0, 4}),
                         caseName);

TEST_P(GeneralHelix, SamplesFollowTheClosedFormAtEqualSteps)
{
    HelixCase const& c = GetParam();
    HelixSamples const samples = sampleHelix(c.u, c.arcLength, c.samples);
    ClosedFormHelix const helix(c.u);
    ASSERT_EQ(samples.positions.size(), static_cast<size_t>(c.samples));
    for (int i = 0; i < c.samples; ++i) {
        double const s = i * c.arcLength / c.samples;
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_TRUE(vectorNear(samples.positions[i], helix.position(s), GEOMETRY_TOLERANCE));
        EXPECT_TRUE(vectorNear(samples.firstDirectors[i], helix.director(E1, s), GEOMETRY_TOLERANCE));
    }
}

TEST_P(GeneralHelix, CentrelineRadiusAndPitchComeFromStrain)
{
    HelixCase const& c = GetParam();
    HelixSamples const samples = sampleHelix(c.u, c.arcLength, c.samples);
    ClosedFormHelix const helix(c.u);
    double const uNormSquared = c.u.dot(c.u);
    double const radius = std::hypot(c.u[0], c.u[1]) / uNormSquared;
    double const pitch = 2 * M_PI * c.u[2] / uNormSquared;
    for (int i = 1; i < c.samples; ++i) {
        double const s = i * c.arcLength / c.samples;
        Vector3<double> const fromAxis = samples.positions[i] - helix.axisPoint();
        double const along = fromAxis.dot(helix.axis);
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_NEAR((fromAxis - helix.axis * along).getNorm(), radius, GEOMETRY_TOLERANCE);
        // Advance along the axis per full turn of the frame (one turn takes the arc length 2 pi / |u|).
        EXPECT_NEAR(along * (2 * M_PI / c.u.getNorm()) / s, pitch, GEOMETRY_TOLERANCE * (1 + 2 * M_PI / s));
    }
}

TEST_P(GeneralHelix, FramesStayOrthonormalAndKeepTheStrainInTheRodFrame)
{
    HelixCase const& c = GetParam();
    HelixSamples const samples = sampleHelix(c.u, c.arcLength, c.samples);
    for (int i = 0; i < c.samples; ++i) {
        Matrix3<double> const frame(samples.frames[i]);
        Vector3<double> const d[3] = {frame.getColumn(0), frame.getColumn(1), frame.getColumn(2)};
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_TRUE(vectorNear(d[0], samples.firstDirectors[i], GEOMETRY_TOLERANCE));
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(d[j].dot(d[k]), j == k ? 1.0 : 0.0, GEOMETRY_TOLERANCE);
            // The strain read in the rod's own frame is u everywhere.
            EXPECT_NEAR(d[j].dot(c.u), c.u[j], GEOMETRY_TOLERANCE);
        }
        EXPECT_NEAR(d[0].cross(d[1]).dot(d[2]), 1.0, GEOMETRY_TOLERANCE);
    }
}

TEST(HelixSamples, NoStrainGivesAStraightRodWithConstantFrames)
{
    int const n = 10;
    double const length = 2.5;
    HelixSamples const samples = sampleHelix(Vector3<double>(0, 0, 0), length, n);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(vectorNear(samples.positions[i], Vector3<double>(0, 0, i * length / n), GEOMETRY_TOLERANCE));
        EXPECT_TRUE(vectorNear(Vector3<double>(Matrix3<double>(samples.frames[i]) * E2), E2, GEOMETRY_TOLERANCE));
        EXPECT_TRUE(vectorNear(samples.firstDirectors[i], E1, GEOMETRY_TOLERANCE));
    }
    // The samples stop one step short of the arc length.
    EXPECT_TRUE(vectorNear(samples.positions.back(), Vector3<double>(0, 0, length * (n - 1) / n), GEOMETRY_TOLERANCE));
}

TEST(HelixSamples, PureTwistTurnsTheFirstDirectorAboutAStraightCentreline)
{
    double const twist = 1.7;
    int const n = 20;
    double const length = 4.0;
    HelixSamples const samples = sampleHelix(Vector3<double>(0, 0, twist), length, n);
    for (int i = 0; i < n; ++i) {
        double const s = i * length / n;
        EXPECT_TRUE(vectorNear(samples.positions[i], Vector3<double>(0, 0, s), GEOMETRY_TOLERANCE));
        EXPECT_TRUE(vectorNear(samples.firstDirectors[i], Vector3<double>(std::cos(twist * s), std::sin(twist * s), 0),
                               GEOMETRY_TOLERANCE));
    }
}

TEST(HelixSamples, PureBendingClosesACircleInTheYZPlane)
{
    double const curvature = 2.0;
    int const n = 64;
    // Exactly one full circle: the sample after the last one would be the origin again.
    double const length = 2 * M_PI / curvature;
    HelixSamples const samples = sampleHelix(Vector3<double>(curvature, 0, 0), length, n);
    Vector3<double> const centre(0, -1 / curvature, 0);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_NEAR(samples.positions[i][0], 0.0, GEOMETRY_TOLERANCE);
        EXPECT_NEAR((samples.positions[i] - centre).getNorm(), 1 / curvature, GEOMETRY_TOLERANCE);
    }
    // Starts tangent to z at the origin; the last sample lies one step (a chord) before it.
    EXPECT_TRUE(vectorNear(Vector3<double>(Matrix3<double>(samples.frames[0]) * E3), E3, GEOMETRY_TOLERANCE));
    double const chord = 2 / curvature * std::sin(curvature * length / (2 * n));
    EXPECT_NEAR(samples.positions.back().getNorm(), chord, GEOMETRY_TOLERANCE);
    EXPECT_TRUE(vectorNear(samples.firstDirectors.back(), E1, GEOMETRY_TOLERANCE));
}

TEST(HelixSamples, NoSamplesForANonPositiveCount)
{
    for (int n : {0, -5}) {
        HelixSamples const samples = sampleHelix(Vector3<double>(1, 1, -0.5), 2.0, n);
        EXPECT_TRUE(samples.positions.empty()) << n;
        EXPECT_TRUE(samples.frames.empty()) << n;
        EXPECT_TRUE(samples.firstDirectors.empty()) << n;
    }
}

TEST(HelixSamples, AFailedStepIsPrintedAndLeavesTheRemainingSamplesAtTheirDefaults)
{
    // Integrating towards negative arc lengths against the positive initial step is refused.
    testing::internal::CaptureStdout();
    HelixSamples const samples = sampleHelix(Vector3<double>(1, 0, 0), -1.0, 5);
    std::string const printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("error, return value=", 0), 0u) << printed;
    EXPECT_EQ(printed.back(), '\n');
    ASSERT_EQ(samples.positions.size(), 5u);
    EXPECT_TRUE(vectorNear(samples.firstDirectors[0], E1, 0.0));
    for (int i = 1; i < 5; ++i) {
        EXPECT_TRUE(vectorNear(samples.positions[i], Vector3<double>(), 0.0));
        EXPECT_TRUE(vectorNear(samples.firstDirectors[i], Vector3<double>(), 0.0));
        EXPECT_EQ(samples.frames[i].q4, 1.0);
    }
}

// A strain so large that the integration would need hundreds of millions of steps gives up like a
// failed step instead of freezing the viewer that asked for it.
TEST(HelixSamples, AnExtremeStrainGivesUpInsteadOfIntegratingForever)
{
    testing::internal::CaptureStdout();
    HelixSamples const samples = sampleHelix(Vector3<double>(1e6, 0, 0), 20.0, 200);
    std::string const printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("error, return value=", 0), 0u) << printed;
    EXPECT_EQ(samples.positions.size(), 200u);
}

// The strain a layout of huge values led to (a twist of nearly half a million) at the viewer's largest
// division and arc length: about twenty thousand steps per sample, two billion for the centreline,
// had the viewer integrating for hours. The step budget ends it after a few samples.
TEST(HelixSamples, AHostileHelixStopsAtTheStepBudget)
{
    testing::internal::CaptureStdout();
    HelixSamples const samples = sampleHelix(Vector3<double>(0, 0, -454545), 999.999, 100000);
    std::string const printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "error, return value=11\n");
    EXPECT_LE(samples.steps, MAX_HELIX_STEPS);
    EXPECT_GE(samples.steps, MAX_HELIX_STEPS - 1);
    ASSERT_EQ(samples.positions.size(), 100000u);
    EXPECT_TRUE(vectorNear(samples.firstDirectors.back(), Vector3<double>(), 0.0));
}

// The largest helices a researcher draws stay whole within the budget: the viewer's largest division
// over its largest arc length, for ordinary strains and for a tight coil of many thousand turns.
TEST(HelixSamples, LargeOrdinaryHelicesAreSampledWholeWithinTheStepBudget)
{
    double const length = 999.999;
    int const n = 100000;
    for (Vector3<double> const& u : {Vector3<double>(1, 1, -0.5), Vector3<double>(50, 20, -30)}) {
        SCOPED_TRACE(u);
        testing::internal::CaptureStdout();
        HelixSamples const samples = sampleHelix(u, length, n);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_LT(samples.steps, MAX_HELIX_STEPS);
        ClosedFormHelix const helix(u);
        for (int i = 0; i < n; i += n / 100)
            EXPECT_TRUE(vectorNear(samples.positions[i], helix.position(i * length / n), LONG_HELIX_TOLERANCE)) << i;
        EXPECT_TRUE(vectorNear(samples.positions.back(), helix.position((n - 1) * length / n), LONG_HELIX_TOLERANCE));
    }
}

TEST(HelixSamples, AnUnknownStrainStillReturnsEverySample)
{
    HelixSamples const samples = sampleHelix(Vector3<double>(NAN, 0, 1), 2.0, 8);
    EXPECT_EQ(samples.positions.size(), 8u);
}

} // namespace
