// Biarc curves: tangent estimation, the midpoint rule's matching points, arc lengths and evaluation
// by arc length on straight lines, circles and helices, and the error reports.
#include <orvista/Biarc.h>
#include <orvista/BiarcVector3.h>
#include <orvista/Curve.h>
#include "TestCaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using biarc::Vector3;

namespace {

// Sums and products of a few order-1 coordinates, square roots and acos: a few ulps each.
constexpr double EXACT = 1e-12;
// acos near 1 loses half the digits: angles from nearly parallel unit vectors are good to ~1e-8.
constexpr double ANGLE = 1e-7;

testing::AssertionResult near(Vector3 const& actual, Vector3 const& expected, double tolerance)
{
    if ((actual - expected).norm() <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within "
                                       << tolerance << " of (" << expected.x << ", " << expected.y << ", " << expected.z
                                       << ")";
}

Vector3 unit(Vector3 v)
{
    v.normalize();
    return v;
}

Curve<Vector3> curveThrough(std::vector<Vector3> const& points, std::vector<Vector3> const& tangents,
                            bool closed = false)
{
    Curve<Vector3> curve;
    curve.setClosed(closed);
    for (std::size_t i = 0; i < points.size(); ++i)
        curve.append(points[i], tangents.empty() ? Vector3() : tangents[i]);
    if (tangents.empty())
        curve.computeTangents();
    curve.makeMidpointRule();
    return curve;
}

// Point and unit tangent of the helix of radius r and pitch parameter c (z = c t) at parameter t.
Vector3 helixPoint(double r, double c, double t)
{
    return Vector3(r * std::cos(t), r * std::sin(t), c * t);
}

Vector3 helixTangent(double r, double c, double t)
{
    return unit(Vector3(-r * std::sin(t), r * std::cos(t), c));
}

// Length of the polyline through the biarc's points at `samples` + 1 equal arc-length steps.
double polylineLength(Biarc<Vector3> const& b, int samples)
{
    double total = 0.0;
    Vector3 previous = b.pointOnBiarc(0.0);
    for (int i = 1; i <= samples; ++i) {
        Vector3 const p = b.pointOnBiarc(b.getLength() * (static_cast<double>(i) / samples));
        total += (p - previous).norm();
        previous = p;
    }
    return total;
}

} // namespace

TEST(BiarcVector3, ReflectMirrorsAcrossTheLineOfD)
{
    // Mirroring keeps the component along d and turns the rest round; d's length does not matter.
    EXPECT_TRUE(near(Vector3(1, 2, 3).reflect(Vector3(0, 0, 5)), Vector3(-1, -2, 3), EXACT));
    EXPECT_TRUE(near(Vector3(1, 0, 0).reflect(Vector3(1, 1, 0)), Vector3(0, 1, 0), EXACT));
}

TEST(BiarcConstruction, TangentIsUnitAndTheBiarcBelongsToNoCurveUntilAppended)
{
    Biarc<Vector3> const alone(Vector3(1, 2, 3), Vector3(0, 3, 4));
    EXPECT_TRUE(near(alone.getTangent(), Vector3(0, 0.6, 0.8), EXACT));
    EXPECT_FALSE(alone.isValid());
    EXPECT_EQ(alone.getId(), -1);
    EXPECT_EQ(alone.getCurve(), nullptr);

    Curve<Vector3> curve;
    curve.append(Vector3(), Vector3(2, 0, 0));
    curve.append(Vector3(1, 0, 0), Vector3(2, 0, 0));
    EXPECT_EQ(curve[1].getId(), 1);
    EXPECT_EQ(curve[1].getCurve(), &curve);
    EXPECT_TRUE(near(curve[1].getTangent(), Vector3(1, 0, 0), EXACT));
}

TEST(BiarcCurve, ComputeTangentsUsesNeighboursAndOneSidedOrWrappedEnds)
{
    std::vector<Vector3> const points = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 2, 0)};
    struct Case
    {
        char const* what;
        bool closed;
        Vector3 first;
        Vector3 last;
    };
    Case const cases[] = {
        {"open: one-sided ends", false, Vector3(1, 0, 0), unit(Vector3(-1, 1, 0))},
        {"closed: the ends are neighbours", true, unit(Vector3(1, -2, 0)), unit(Vector3(-1, -1, 0))},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Curve<Vector3> curve;
        curve.setClosed(c.closed);
        for (Vector3 const& p : points)
            curve.append(p, Vector3());
        curve.computeTangents();
        EXPECT_TRUE(near(curve[0].getTangent(), c.first, EXACT));
        EXPECT_TRUE(near(curve[1].getTangent(), unit(Vector3(1, 1, 0)), EXACT));
        EXPECT_TRUE(near(curve[2].getTangent(), unit(Vector3(-1, 2, 0)), EXACT));
        EXPECT_TRUE(near(curve[3].getTangent(), c.last, EXACT));
    }
}

TEST(BiarcCurve, MidpointRuleValidatesEveryBiarcWithASuccessor)
{
    std::vector<Vector3> const points = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 1)};
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        testing::internal::CaptureStdout();
        Curve<Vector3> const curve = curveThrough(points, {}, closed);
        std::cout.flush();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(curve[k].isValid()) << k;
        EXPECT_EQ(curve[3].isValid(), closed);
    }
}

// A point given twice (rod data may repeat one) is a biarc of length 0 at the point; a repeated end
// point shares its twin's tangent. Nothing of the curve becomes NaN.
TEST(BiarcCurve, RepeatedPointIsABiarcOfLengthZero)
{
    Vector3 const a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 2, 0);
    struct Case
    {
        char const* what;
        std::vector<Vector3> points;
        int repeated; // the first of the two equal points
        Vector3 firstTangent, secondTangent;
    } const cases[] = {
        {"inner point", {a, b, b, c, d}, 1, b - a, c - b},
        {"first point", {a, a, b, c}, 0, b - a, b - a},
        {"last point", {a, b, c, d, d}, 3, unit(d - c), unit(d - c)},
    };
    for (Case const& t : cases) {
        SCOPED_TRACE(t.what);
        Curve<Vector3> const curve = curveThrough(t.points, {});
        Biarc<Vector3> const& twin = curve[t.repeated];
        EXPECT_TRUE(near(twin.getTangent(), t.firstTangent, EXACT));
        EXPECT_TRUE(near(curve[t.repeated + 1].getTangent(), t.secondTangent, EXACT));
        ASSERT_TRUE(twin.isValid());
        EXPECT_EQ(twin.getLength(), 0.0);
        EXPECT_TRUE(near(twin.pointOnBiarc(0.0), t.points[t.repeated], 0.0));
        EXPECT_TRUE(near(twin.tangentOnBiarc(0.0), t.firstTangent, EXACT));
        // Every other biarc is at least as long as its chord and ends at its successor's point.
        for (int k = 0; k + 1 < curve.nodes(); ++k) {
            Biarc<Vector3> const& biarc = curve[k];
            ASSERT_TRUE(biarc.isValid()) << k;
            Vector3 const& next = curve[k + 1].getPoint();
            EXPECT_GE(biarc.getLength(), (next - biarc.getPoint()).norm() - EXACT) << k;
            EXPECT_TRUE(near(biarc.pointOnBiarc(biarc.getLength()), next, EXACT)) << k;
        }
    }
}

// Matching point, tangent continuity and arc length on biarcs of different shapes.
struct MatchingCase
{
    char const* what;
    Vector3 p0, t0, p1, t1;
};

void PrintTo(MatchingCase const& c, std::ostream* out)
{
    *out << c.what;
}

class BiarcMatching : public testing::TestWithParam<MatchingCase>
{
};

TEST_P(BiarcMatching, ArcsMeetWithOneTangentAndEndAtTheNextPointWithItsTangent)
{
    MatchingCase const& c = GetParam();
    Curve<Vector3> const curve = curveThrough({c.p0, c.p1}, {c.t0, c.t1});
    Biarc<Vector3> const& b = curve[0];
    ASSERT_TRUE(b.isValid());
    Vector3 const t0 = unit(c.t0), t1 = unit(c.t1);
    double const l0 = b.getLength0(), l = b.getLength();
    EXPECT_NEAR(l, l0 + b.getLength1(), EXACT);

    // Both ends and the matching point, where the two arcs meet.
    EXPECT_TRUE(near(b.pointOnBiarc(0), c.p0, EXACT));
    EXPECT_TRUE(near(b.pointOnBiarc(l0), b.getMidPoint(), EXACT));
    EXPECT_TRUE(near(b.pointOnBiarc(l), c.p1, EXACT));
    EXPECT_TRUE(near(b.tangentOnBiarc(0), t0, EXACT));
    EXPECT_TRUE(near(b.tangentOnBiarc(l), t1, EXACT));

    // Each arc's tangents mirror each other across its chord: arc 0 leaves p0 along t0 and arrives
    // along the mid tangent, arc 1 leaves along it and arrives at p1 along t1.
    EXPECT_TRUE(near(b.getMidTangent(), t0.reflect(b.getMidPoint() - c.p0), EXACT));
    EXPECT_TRUE(near(b.getMidTangent().reflect(c.p1 - b.getMidPoint()), t1, 1e-9));

    // Approaching the matching point and the end from both sides: the tangent does not jump. Over
    // 1e-6 of arc length the tangent turns by at most 1e-6 / radius.
    double const eps = 1e-6;
    EXPECT_TRUE(near(b.tangentOnBiarc(l0 - eps), b.tangentOnBiarc(l0 + eps), 1e-5));
    EXPECT_TRUE(near(b.tangentOnBiarc(l - eps), t1, 1e-5));
    EXPECT_TRUE(near(b.pointOnBiarc(l0 - eps), b.pointOnBiarc(l0 + eps), 3 * eps));

    // The stored length is the curve's length: a fine polyline through its points (chords of 1/4000
    // of arcs that turn less than a full circle fall short by under 1e-6 relatively).
    EXPECT_NEAR(polylineLength(b, 4000), l, 1e-6 * l);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BiarcMatching,
    testing::Values(
        MatchingCase{"C shape in a plane", Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(2, 0, 0), Vector3(0, -1, 0)},
        MatchingCase{"S shape in a plane", Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(3, 0, 0), Vector3(1, 1, 0)},
        MatchingCase{"twisted in space", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 1), Vector3(0, 0, 1)},
        MatchingCase{"gentle bend, unnormalised tangents", Vector3(1, 1, 1), Vector3(10, 1, 0), Vector3(5, 2, 1),
                     Vector3(3, 0, 1)}),
    [](testing::TestParamInfo<MatchingCase> const& info) { return testCaseName(info.param.what); });

TEST(BiarcEvaluation, CollinearPointsGiveStraightSegmentsEvaluatedLinearly)
{
    Curve<Vector3> const curve = curveThrough({Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(3, 3, 0)}, {});
    for (int k = 0; k < 2; ++k) {
        Biarc<Vector3> const& b = curve[k];
        EXPECT_EQ(b.getRadius0(), -1.0);
        EXPECT_EQ(b.getRadius1(), -1.0);
        for (double f : {0.1, 0.5, 0.9}) {
            Vector3 const expected = b.getPoint() + (curve[k + 1].getPoint() - b.getPoint()) * f;
            EXPECT_TRUE(near(b.pointOnBiarc(f * b.getLength()), expected, EXACT)) << k << " " << f;
            EXPECT_TRUE(near(b.tangentOnBiarc(f * b.getLength()), unit(Vector3(1, 1, 0)), EXACT));
        }
    }
    EXPECT_NEAR(curve.length(), std::sqrt(18.0), EXACT);
}

// Points on a circle with their exact tangents are interpolated by that circle: every arc has its
// radius, every evaluated point lies on it, and the arc length is the circle's.
TEST(BiarcEvaluation, ClosedCircleOfFourPointsIsReproduced)
{
    double const radius = 2.0;
    std::vector<Vector3> points;
    for (int k = 0; k < 4; ++k)
        points.push_back(Vector3(radius * std::cos(k * M_PI / 2), radius * std::sin(k * M_PI / 2), 1.0));
    // The central differences of a closed square are the circle's tangents.
    Curve<Vector3> const curve = curveThrough(points, {}, true);
    EXPECT_NEAR(curve.length(), 2 * M_PI * radius, EXACT);

    double maxArcLengthError = 0.0;
    for (int k = 0; k < 4; ++k) {
        Biarc<Vector3> const& b = curve[k];
        EXPECT_NEAR(b.getRadius0(), radius, EXACT);
        EXPECT_NEAR(b.getRadius1(), radius, EXACT);
        for (int i = 0; i <= 40; ++i) {
            double const s = b.getLength() * (i / 40.0);
            Vector3 const p = b.pointOnBiarc(s);
            EXPECT_NEAR(std::hypot(p.x, p.y), radius, EXACT) << k << " " << s;
            EXPECT_NEAR(p.z, 1.0, EXACT);
            // The tangent is the circle's at that point.
            EXPECT_TRUE(near(b.tangentOnBiarc(s), Vector3(-p.y / radius, p.x / radius, 0), ANGLE));
            double const angle = std::atan2(p.y, p.x);
            double const expected = k * M_PI / 2 + s / radius;
            maxArcLengthError = std::max(maxArcLengthError, std::fabs(std::remainder(angle - expected, 2 * M_PI)));
        }
    }
    // Arc length is mapped to the Bezier parameter through the chord, which is not exact: on arcs of
    // 45 degrees a point lands within 0.9 degrees of its place (exact at both ends of each arc).
    EXPECT_LT(maxArcLengthError, 0.015);
}

// A helix sampled with its exact tangents: the biarcs stay close to it and their length is its length.
TEST(BiarcEvaluation, HelixSampledWithExactTangentsIsFollowedClosely)
{
    double const r = 1.0, c = 0.3;
    double const speed = std::hypot(r, c);
    // Biarcs through exact tangents converge in the step h = 2 pi / points per turn with third order in
    // position and fourth order in length; the constants hold for this helix with a margin of 1.5.
    for (int pointsPerTurn : {8, 32}) {
        SCOPED_TRACE(pointsPerTurn);
        double const h = 2 * M_PI / pointsPerTurn;
        double const maxDistance = 2.5e-3 * std::pow(h, 3);
        double const maxLengthError = 1.5e-3 * std::pow(h, 4);
        std::vector<Vector3> points, tangents;
        for (int i = 0; i <= 2 * pointsPerTurn; ++i) {
            points.push_back(helixPoint(r, c, i * h));
            tangents.push_back(helixTangent(r, c, i * h));
        }
        Curve<Vector3> const curve = curveThrough(points, tangents);
        EXPECT_NEAR(curve.length(), 2 * (2 * M_PI) * speed, maxLengthError);

        double worst = 0.0;
        for (int k = 0; k + 1 < curve.nodes(); ++k) {
            Biarc<Vector3> const& b = curve[k];
            for (int i = 0; i <= 10; ++i) {
                double const s = b.getLength() * (i / 10.0);
                // The helix point at the same arc length from the data point.
                double const t = k * h + s / speed;
                worst = std::max(worst, (b.pointOnBiarc(s) - helixPoint(r, c, t)).norm());
            }
        }
        EXPECT_LT(worst, maxDistance);
    }
}

// A biarc whose first arc is straight and whose second is curved (the matching point lies on the
// line of t0). Each part is evaluated in its own way: the straight one along its segment, the
// circular one on its circle, so that the curve is continuous and tangent-continuous.
TEST(BiarcEvaluation, StraightFirstArcWithCircularSecondArcFollowsBoth)
{
    Vector3 const p1(std::cos(0.5), std::sin(0.5), 0), t1(std::cos(2.0), std::sin(2.0), 0);
    Curve<Vector3> const curve = curveThrough({Vector3(), p1}, {Vector3(1, 0, 0), t1});
    Biarc<Vector3> const& b = curve[0];
    ASSERT_EQ(b.getRadius0(), -1.0);
    ASSERT_GT(b.getRadius1(), 0.0);
    double const l0 = b.getLength0();
    for (double f : {0.25, 0.75}) {
        Vector3 const p = b.pointOnBiarc(f * l0);
        EXPECT_TRUE(near(p, b.getMidPoint() * f, EXACT)) << f;
        EXPECT_TRUE(near(b.tangentOnBiarc(f * l0), Vector3(1, 0, 0), EXACT));
    }
    for (double f : {0.25, 0.5, 0.75}) {
        double const s = l0 + f * b.getLength1();
        EXPECT_TRUE(near(b.pointOnBiarc(s), b.pointOnArc1(s - l0), EXACT)) << f;
    }
    EXPECT_NEAR(polylineLength(b, 4000), b.getLength(), 1e-6);
    EXPECT_TRUE(near(b.pointOnBiarc(l0 + 1e-7), b.getMidPoint(), 2e-7));
}

TEST(BiarcCurve, CopyOwnsItsBiarcs)
{
    Curve<Vector3> copy;
    {
        Curve<Vector3> const original = curveThrough({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0)}, {});
        copy = original;
    }
    EXPECT_EQ(copy[0].getCurve(), &copy);
    EXPECT_TRUE(near(copy[1].pointOnBiarc(copy[1].getLength()), Vector3(1, 1, 0), EXACT));
}

TEST(BiarcErrors, EvaluationProblemsAreReportedAndGiveTheZeroVector)
{
    Curve<Vector3> const curve = curveThrough({Vector3(1, 0, 0), Vector3(2, 1, 0), Vector3(3, 0, 0)}, {});
    Biarc<Vector3> const& first = curve[0];
    Biarc<Vector3> const& last = curve[2];
    struct Case
    {
        char const* what;
        Vector3 (*evaluate)(Biarc<Vector3> const&, double);
        Biarc<Vector3> const* biarc;
        double s;
        char const* message;
    };
    auto const point = [](Biarc<Vector3> const& b, double s) { return b.pointOnBiarc(s); };
    auto const tangent = [](Biarc<Vector3> const& b, double s) { return b.tangentOnBiarc(s); };
    double const beyond = first.getLength() + 0.001;
    Case const cases[] = {
        {"point beyond the end", point, &first, beyond, "Biarc::pointOnBiarc(float) : value out of bounds\n"},
        {"tangent beyond the end", tangent, &first, beyond, "Biarc::tangentOnBiarc(float) : val out of bounds\n"},
        {"point of the open end", point, &last, 0.0, "Biarc::pointOnBiarc(float) : Not a valid biarc\n"},
        {"tangent of the open end", tangent, &last, 0.0, "Biarc::tangentOnBiarc(float) : Not a valid biarc\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        Vector3 const result = c.evaluate(*c.biarc, c.s);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_TRUE(near(result, Vector3(), 0.0));
    }
}

TEST(BiarcErrors, ABiarcWithoutSuccessorStaysInvalid)
{
    Biarc<Vector3> alone(Vector3(), Vector3(1, 0, 0));
    alone.setMidPoint(Vector3(1, 1, 0));
    testing::internal::CaptureStdout();
    alone.setMidTangent(Vector3(0, 1, 0));
    std::cout.flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "C problem\n");
    EXPECT_FALSE(alone.isValid());

    testing::internal::CaptureStderr();
    Vector3 const onArc = alone.pointOnArc0(0.5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Biarc::a0(float) : not a valid biarc\n");
    EXPECT_TRUE(near(onArc, Vector3(), 0.0));
}
