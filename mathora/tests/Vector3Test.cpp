/*
 * Tests Vector3 in each precision listed in Precisions. It checks that the x, y, z aliases stay
 * bound to the object's own storage through copies and assignment, that indexes are clamped, and
 * that set/get copy raw arrays. It also covers products and arithmetic on small values that are
 * exact in binary, equality and isZero against the precision's ε, and normalisation.
 */
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include <mathora/Vector3.h>

#include "ApproxCompare.h"

namespace mathora::test {
namespace {

template <class T>
class Vector3Test : public ::testing::Test
{
};

TYPED_TEST_SUITE(Vector3Test, Precisions, );

// The aliases x, y, z must point into the object's own storage after every kind of
// construction, or copies would silently write into the vector they were copied from.
TYPED_TEST(Vector3Test, AliasesBindToOwnStorageAfterEveryConstruction)
{
    using V = Vector3<TypeParam>;
    TypeParam const values[3] = {1, 2, 3};
    V const original(values);
    std::vector<V> copies{V(original), V(1, 2, 3), V(values)};
    copies.reserve(100); // reallocation copies every element once more
    for (V& copy : copies) {
        EXPECT_EQ(&copy.x, &copy[0]);
        EXPECT_EQ(&copy.y, &copy[1]);
        EXPECT_EQ(&copy.z, &copy[2]);
        // Writing through the copy's alias must reach copy[0], and original.x must stay 1
        // afterwards.
        copy.x = 9;
        EXPECT_EQ(copy[0], 9);
    }
    EXPECT_EQ(original.x, 1);

    V assigned;
    assigned = original;
    assigned.y = 7;
    EXPECT_EQ(original.y, 2);
    EXPECT_EQ(&assigned.y, &assigned[1]);
    EXPECT_EQ(V(), V(0, 0, 0));
}

TYPED_TEST(Vector3Test, IndexIsClampedIntoRange)
{
    Vector3<TypeParam> v(1, 2, 3);
    struct Case
    {
        int index;
        TypeParam expected;
    } const cases[] = {{-100, 1}, {-1, 1}, {0, 1}, {1, 2}, {2, 3}, {3, 3}, {5, 3}};
    for (Case const& c : cases) {
        EXPECT_EQ(v[c.index], c.expected) << "index " << c.index;
        EXPECT_EQ(static_cast<Vector3<TypeParam> const&>(v)[c.index], c.expected);
    }
    // An out-of-range write lands in z as well.
    v[7] = 8;
    EXPECT_EQ(v.z, 8);
}

TYPED_TEST(Vector3Test, SetAndGetCopyThreeValues)
{
    TypeParam const in[3] = {4, 5, 6};
    // The fourth slot is a sentinel that shows whether get wrote a fourth value.
    TypeParam out[4] = {0, 0, 0, -1};
    Vector3<TypeParam> v;
    v.set(in);
    v.get(out);
    EXPECT_EQ(v, Vector3<TypeParam>(4, 5, 6));
    EXPECT_EQ(out[2], 6);
    EXPECT_EQ(out[3], -1) << "get wrote past three values";
}

// Exact small-integer arithmetic: every result below is representable, so equality is
// exact in both precisions.
TYPED_TEST(Vector3Test, ProductsOfKnownVectors)
{
    using V = Vector3<TypeParam>;
    V const v(1, 2, 3);
    V const w(-4, 5, 0.5);
    // -4 + 10 + 1.5 = 7.5, exact in float and double.
    EXPECT_EQ(v.dot(w), -4 + 10 + 1.5);
    // This gives (1 - 15, -12 - 0.5, 5 + 8) = (-14, -12.5, 13).
    EXPECT_EQ(v.cross(w), V(2 * 0.5 - 3 * 5, 3 * -4 - 1 * 0.5, 1 * 5 - 2 * -4));
    // crossMatrix() is the matrix whose product with w equals v × w.
    EXPECT_EQ(v.crossMatrix() * w, v.cross(w));
    EXPECT_EQ(V(1, 0, 0).cross(V(0, 1, 0)), V(0, 0, 1));

    Matrix3<TypeParam> const outer = v.outer(w);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(outer[j][i], v[i] * w[j]) << "entry (" << i << ", " << j << ")";

    // 3² + 4² + 12² = 169 = 13², so the norm is exact.
    EXPECT_EQ(V(3, 4, 12).getNorm(), 13);
}

TYPED_TEST(Vector3Test, RowVectorTimesMatrixUsesOldComponents)
{
    using V = Vector3<TypeParam>;
    Matrix3<TypeParam> const M(1, 2, 3, 4, 5, 6, 7, 8, 10);
    V const v(1, -1, 2);
    // Component j is Σ v[i]·M(i, j) over the rows, e.g. 1·1 − 1·4 + 2·7 = 11. This is the same as
    // Mᵀ·v.
    V const expected(1 - 4 + 14, 2 - 5 + 16, 3 - 6 + 20);
    EXPECT_EQ(v * M, expected);
    EXPECT_EQ(v * M, M.getTranspose() * v);
    V inPlace = v;
    // The in-place result must equal the out-of-place one, so every new component has to be built
    // from the old components.
    inPlace *= M;
    EXPECT_EQ(inPlace, expected);
}

TYPED_TEST(Vector3Test, ComponentwiseArithmetic)
{
    using V = Vector3<TypeParam>;
    V const a(1, 2, 3);
    V const b(0.5, -1, 4);
    EXPECT_EQ(a + b, V(1.5, 1, 7));
    EXPECT_EQ(a - b, V(0.5, 3, -1));
    EXPECT_EQ(-a, V(-1, -2, -3));
    EXPECT_EQ(a * TypeParam(2), V(2, 4, 6));
    EXPECT_EQ(TypeParam(2) * a, V(2, 4, 6));
    EXPECT_EQ(a / TypeParam(4), V(0.25, 0.5, 0.75));
    V c = a;
    c += b;
    c -= a;
    c *= TypeParam(2);
    c /= TypeParam(8);
    // (a + b − a)·2/8 = b/4 = (0.125, −0.25, 1).
    EXPECT_EQ(c, V(0.125, -0.25, 1));
}

TEST(Vector3MixedPrecision, ScalarIsConvertedToTheVectorsType)
{
    // A double scalar times a float vector yields Vector3<float>, and the reverse yields
    // Vector3<double>, as the static_asserts check.
    auto const f = 2.5 * Vector3<float>(1, 2, 3);
    auto const d = 2.5f * Vector3<double>(1, 2, 3);
    static_assert(std::is_same_v<decltype(f), Vector3<float> const>);
    static_assert(std::is_same_v<decltype(d), Vector3<double> const>);
    // Exact: every product is representable.
    EXPECT_TRUE(f.compare(Vector3<float>(2.5f, 5, 7.5f), 0)) << f;
    EXPECT_TRUE(d.compare(Vector3<double>(2.5, 5, 7.5), 0)) << d;
}

// ε separates equal from different: 1e-12 in double, 1e-5 in float.
template <class T>
struct ToleranceCase
{
    char const* what;
    T offset;
    bool equal;
};

template <class T>
std::vector<ToleranceCase<T>> toleranceCases()
{
    T const e = eps<T>();
    // An offset of ε/2 stays equal and 3ε does not. A NaN offset fails every comparison.
    return {{"exactly equal", 0, true},
            {"half of epsilon apart", e / 2, true},
            {"three epsilons apart", 3 * e, false},
            {"NaN is never equal", std::numeric_limits<T>::quiet_NaN(), false}};
}

TYPED_TEST(Vector3Test, EqualityUsesThePrecisionsTolerance)
{
    using V = Vector3<TypeParam>;
    for (auto const& c : toleranceCases<TypeParam>()) {
        for (int component = 0; component < 3; ++component) {
            V const a(1, -2, 0.5);
            V b = a;
            b[component] += c.offset;
            EXPECT_EQ(a == b, c.equal) << c.what << ", component " << component;
            EXPECT_EQ(a != b, !c.equal) << c.what << ", component " << component;
            // With a 4ε tolerance every finite offset here passes, since 3ε < 4ε; NaN still fails.
            EXPECT_EQ(b.compare(a, 4 * eps<TypeParam>()), !std::isnan(c.offset)) << c.what;
        }
    }
}

TEST(Vector3IsZero, DependsOnThePrecision)
{
    // 1e-13 is below the double ε of 1e-12, and 1e-6 is below the float ε of 1e-5, while -1e-4 is
    // above it. NaN is never zero.
    EXPECT_TRUE(Vector3<double>(1e-13, 0, 0).isZero());
    EXPECT_FALSE(Vector3<double>(1e-6, 0, 0).isZero());
    EXPECT_TRUE(Vector3<float>(1e-6f, 0, 0).isZero());
    EXPECT_TRUE(Vector3<float>(0, -1e-6f, 1e-6f).isZero());
    EXPECT_FALSE(Vector3<float>(0, 0, -1e-4f).isZero());
    EXPECT_FALSE(Vector3<double>(0, std::nan(""), 0).isZero());
}

TYPED_TEST(Vector3Test, NormalizeGivesUnitVectorAndNaNForZero)
{
    using V = Vector3<TypeParam>;
    V v(3, 0, -4);
    EXPECT_EQ(v.getUnit(), V(0.6, 0, -0.8));
    EXPECT_EQ(v, V(3, 0, -4)) << "getUnit changed the vector";
    v.normalize();
    EXPECT_PRED_FORMAT3(approxEqual, v, V(0.6, 0, -0.8), eps<TypeParam>());

    V zero;
    zero.normalize();
    // A zero vector has norm 0, and the test expects normalize to give NaN in every component.
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
}

} // namespace
} // namespace mathora::test
