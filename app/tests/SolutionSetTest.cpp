/*
 * Checks SolutionSet, which holds a mesh of nodes over two parameters of the current
 * parametrization and, at each node, a fixed list of data fields derived from a rod given by K,
 * uHat and vHat. The tests keep one order of calls: set the type, mesh, ranges or rod, call
 * computeData serially or with a worker count and a runner, then read fields, ranges, closure
 * flags and critical lengths. The serial computation is the reference that the parallel one must
 * match bit for bit. Other tests check every node against the equilibrium of a helix, and show
 * that copyConfiguration followed by swap gives the same set as the same changes made in place.
 */
#include "SolutionSet.h"

#include "Mu1Mu2Parametrization.h"
#include "Parametrization.h"
#include "RunOnThreads.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using mathora::Matrix3;
using mathora::Vector3;

namespace {

// Reads the three strain fields at one flat node index; the set must already hold fields, because
// getData is indexed directly.
Vector3<double> nodeStrain(SolutionSet const& set, int index)
{
    return Vector3<double>(set.getData(SolutionSet::U1)[index], set.getData(SolutionSet::U2)[index],
                           set.getData(SolutionSet::U3)[index]);
}

// Switches to the mu1-mu2 parametrization with a diagonal K = diag(k1, k2, 1 - k1 - k2).
void useMu1Mu2Rod(SolutionSet& set, double k1, double k2, double vHat1, double vHat2)
{
    // The switch comes first so that updateParameters below sets the rod while the mu1-mu2
    // parametrization is current.
    set.setParametrizType(SolutionSet::MU1MU2_PARAMETRIZ);
    // The diagonal sums to 1 for any k1 and k2: for example 0.2 and 0.3 leave 0.5 for the third
    // entry.
    Matrix3<double> K(k1, 0.0, 0.0, 0.0, k2, 0.0, 0.0, 0.0, 1 - k1 - k2);
    Vector3<double> uHat(0.7, -0.4, 0.6);
    // The third component is passed as 0; per FieldsOfOneHelix the parametrization derives it from
    // the first two, so (0.6, 0) becomes (0.6, 0, 0.8).
    Vector3<double> vHat(vHat1, vHat2, 0);
    // This is a fatal assertion inside a void helper, so a failure returns from this helper only
    // and the calling test goes on with whatever rod the set then holds.
    ASSERT_FALSE(SolutionSet::isError(set.updateParameters(K, uHat, vHat).first));
}

// Compares bit patterns, so a NaN matches a NaN with the same bits and 0 does not match -0;
// operator== would fail every comparison between NaN range ends.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Pins enumeration values and field names. The four error statuses are neither correct nor
// changed, while PS_FIXED counts as a correct change just as PS_CORRECT_CHANGED does.
TEST(SolutionSet, EnumerationsAndNames)
{
    EXPECT_EQ(SolutionSet::NUM_DATA_FIELDS, 22);
    EXPECT_EQ(SolutionSet::CRITICAL_LENGTH, 10);
    EXPECT_EQ(SolutionSet::DATA_FIELD_NAMES[SolutionSet::CRITICAL_LENGTH], "critical length");
    EXPECT_EQ(SolutionSet::DATA_FIELD_NAMES[SolutionSet::LAGRANGIAN], "Lagrangian");
    EXPECT_EQ(SolutionSet::DATA_FIELD_NAMES[SolutionSet::DUAL_LAGRANGIAN], "dual Lagrangian");
    EXPECT_EQ(SolutionSet::PS_DATA_NOT_READ, -4);
    EXPECT_EQ(SolutionSet::MOVE_H_FORWARD_V_FORWARD, 7);

    const SolutionSet::ParamStatus errors[] = {SolutionSet::PS_DATA_NOT_READ, SolutionSet::PS_WRONG_PARAMETRIZ_TYPE,
                                               SolutionSet::PS_WRONG_U_SURFACE_TYPE, SolutionSet::PS_K_NOT_SPD};
    for (SolutionSet::ParamStatus s : errors) {
        EXPECT_TRUE(SolutionSet::isError(s)) << s;
        EXPECT_FALSE(SolutionSet::isCorrectAndChanged(s)) << s;
    }
    EXPECT_FALSE(SolutionSet::isError(SolutionSet::PS_CORRECT_UNCHANGED));
    EXPECT_FALSE(SolutionSet::isCorrectAndChanged(SolutionSet::PS_CORRECT_UNCHANGED));
    EXPECT_TRUE(SolutionSet::isCorrectAndChanged(SolutionSet::PS_CORRECT_CHANGED));
    EXPECT_TRUE(SolutionSet::isCorrectAndChanged(SolutionSet::PS_FIXED));
    // Type 2 lies past the two parametrizations named below and is refused, as field -1 is.
    EXPECT_FALSE(SolutionSet::isParametrizValid(static_cast<SolutionSet::ParametrizType>(2)));
    EXPECT_FALSE(SolutionSet::isDataFieldCorrect(static_cast<SolutionSet::DataField>(-1)));

    SolutionSet set;
    EXPECT_EQ(set.getUsedParametrizNames(),
              (std::vector<std::string>{"hyperboloid parametrization", "mu1, mu2 parametrization"}));
}

TEST(SolutionSet, ConstructedWithTheDefaultHyperboloidMesh)
{
    SolutionSet set;
    EXPECT_EQ(set.getParametrizType(), SolutionSet::HYPERBOLOID_PARAMETRIZ);
    EXPECT_EQ(set.getParametrizName(), "hyperboloid parametrization");
    EXPECT_EQ(set.getHDiv(), 100);
    EXPECT_EQ(set.getVDiv(), 100);
    // 100 divisions give 101 nodes along each direction, hence 101*101 = 10201 nodes.
    EXPECT_EQ(set.getNumPoints(), 101 * 101);
    EXPECT_TRUE(set.isMeshCorrect());
    // The second parameter runs over a full turn: the lines of constant H close.
    EXPECT_TRUE(set.isClosedAlongH());
    EXPECT_FALSE(set.isClosedAlongV());
    for (int k = 0; k < set.getNumPoints(); ++k)
        ASSERT_TRUE(std::isnan(set.getCriticalLength(k))) << k;
    // The unstressed rod: u = uHat, m = 0, W = 0.
    EXPECT_EQ(set.getUHatData(SolutionSet::U1), 0.7);
    EXPECT_EQ(set.getUHatData(SolutionSet::M2), 0);
    EXPECT_EQ(set.getUHatData(SolutionSet::ENERGY_DENSITY), 0);
}

TEST(SolutionSet, MeshSizeIsRaisedToThreeAndReportsChanges)
{
    SolutionSet set;
    // Divisions below 3 are raised to 3, so (2, 1) becomes 3 by 3 and 4*4 = 16 nodes. The return
    // value reports whether the mesh changed: false when (3, 3) is asked again, true for (5, 3),
    // which gives 6*4 = 24.
    EXPECT_TRUE(set.setMeshParameters(2, 1));
    EXPECT_EQ(set.getHDiv(), 3);
    EXPECT_EQ(set.getVDiv(), 3);
    EXPECT_EQ(set.getNumPoints(), 16);
    EXPECT_FALSE(set.setMeshParameters(3, 3));
    EXPECT_TRUE(set.setMeshParameters(5, 3));
    EXPECT_EQ(set.getNumPoints(), 24);
}

TEST(SolutionSet, MeshTooLargeToAllocateIsRefused)
{
    struct
    {
        char const* what;
        int h, v;
    } const cases[] = {
        {"node count above the limit", 4000, 1000},
        {"node count overflows int", 2000000000, 2000000000},
        {"largest int in one direction", INT_MAX, 3},
    };
    // Node 7 of U1 is sampled so that each refusal can be shown to leave the computed fields as
    // they were. The first case needs 4001*1001 = 4,005,001 nodes and is refused, while 1001*1001
    // = 1,002,001 is accepted. The second case overflows int in the product, and the third
    // overflows as soon as INT_MAX is raised by one.
    SolutionSet set;
    set.setMeshParameters(10, 10);
    set.computeData();
    double u1 = set.getData(SolutionSet::U1)[7];
    for (auto const& c : cases) {
        EXPECT_FALSE(set.setMeshParameters(c.h, c.v)) << c.what;
        EXPECT_EQ(set.getHDiv(), 10) << c.what;
        EXPECT_EQ(set.getVDiv(), 10) << c.what;
        EXPECT_EQ(set.getData(SolutionSet::U1)[7], u1) << c.what;
    }
    // The largest mesh the main window offers fits.
    EXPECT_TRUE(set.setMeshParameters(1000, 1000));
    EXPECT_EQ(set.getNumPoints(), 1001 * 1001);
}

TEST(SolutionSet, FlatIndexAndMeshIndices)
{
    SolutionSet set;
    int i = -1, j = -1;
    // With 101 nodes per row the flat index is i*101 + j, so 2*101 + 3 = 205, and getDataIndex
    // inverts getMeshIndices.
    EXPECT_EQ(set.getMeshIndices(205, i, j), 2);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 3);
    EXPECT_EQ(set.getDataIndex(2, 3), 205);
}

TEST(SolutionSet, MoveIndexClampsAlongHAndWrapsAlongV)
{
    SolutionSet set;
    // Divisions 4 and 5 give i in 0..4 and j in 0..5. i stops at its ends while j wraps, so moving
    // back from 0 lands on 5 and moving forward from 5 lands on 0. The directions -1 and 8 leave
    // the index where it was.
    set.setMeshParameters(4, 5);
    struct
    {
        char const* what;
        int i, j;
        int direction;
        int iAfter, jAfter;
    } const cases[] = {
        {"H back at the first row stays", 0, 0, SolutionSet::MOVE_H_BACK, 0, 0},
        {"V back at the first column wraps", 0, 0, SolutionSet::MOVE_V_BACK, 0, 5},
        {"both forward at the last node", 4, 5, SolutionSet::MOVE_H_FORWARD_V_FORWARD, 4, 0},
        {"H forward inside", 1, 2, SolutionSet::MOVE_H_FORWARD, 2, 2},
        {"H forward at the last row stays", 4, 2, SolutionSet::MOVE_H_FORWARD, 4, 2},
        {"V forward inside", 1, 2, SolutionSet::MOVE_V_FORWARD, 1, 3},
        {"H back, V back", 2, 2, SolutionSet::MOVE_H_BACK_V_BACK, 1, 1},
        {"H back, V forward", 2, 5, SolutionSet::MOVE_H_BACK_V_FORWARD, 1, 0},
        {"H forward, V back", 2, 0, SolutionSet::MOVE_H_FORWARD_V_BACK, 3, 5},
        {"no move", 2, 2, -1, 2, 2},
        {"unknown direction", 2, 2, 8, 2, 2},
    };
    for (auto const& c : cases) {
        // Each case maps mesh indices to a flat index, moves, and compares with the flat index of
        // the expected node, so the index mapping is exercised as well.
        int moved = set.moveIndex(set.getDataIndex(c.i, c.j), static_cast<SolutionSet::MoveDirection>(c.direction));
        EXPECT_EQ(moved, set.getDataIndex(c.iAfter, c.jAfter)) << c.what;
    }
}

TEST(SolutionSet, FieldIndicesAreClamped)
{
    SolutionSet set;
    // getData and getUHatData clamp an out-of-range field to the nearest valid one: -3 to U1, 40
    // to DUAL_LAGRANGIAN, and -1 gives U1's uHat value 0.7.
    EXPECT_EQ(set.getData(static_cast<SolutionSet::DataField>(-3)), set.getData(SolutionSet::U1));
    EXPECT_EQ(set.getData(static_cast<SolutionSet::DataField>(40)), set.getData(SolutionSet::DUAL_LAGRANGIAN));
    EXPECT_EQ(set.getUHatData(static_cast<SolutionSet::DataField>(-1)), 0.7);
    // At u = uHat the multipliers vanish, so the last field (dual Lagrangian) is not available.
    EXPECT_TRUE(std::isnan(set.getUHatData(static_cast<SolutionSet::DataField>(30))));

    double min = 123, max = 456;
    // getDataFieldRange instead leaves its outputs untouched for field 22, one past the last, and
    // getMaxAbsDataField answers -1 for an invalid field.
    set.getDataFieldRange(static_cast<SolutionSet::DataField>(22), min, max);
    EXPECT_EQ(min, 123);
    EXPECT_EQ(max, 456);
    EXPECT_EQ(set.getMaxAbsDataField(static_cast<SolutionSet::DataField>(-1)), -1);
}

TEST(SolutionSet, FieldRangesSpanTheMesh)
{
    // No computeData call is made, because the constructed set already holds fields over its
    // default mesh. Critical lengths are skipped since they stay NaN until set and have range
    // rules of their own.
    SolutionSet set;
    for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f) {
        if (f == SolutionSet::CRITICAL_LENGTH)
            continue;
        SolutionSet::DataField field = static_cast<SolutionSet::DataField>(f);
        double const* values = set.getData(field);
        // Starting from HUGE_VAL and -HUGE_VAL, the first non-NaN value replaces both; NaN nodes
        // are skipped, as the set's own range must skip them.
        double lowest = HUGE_VAL, highest = -HUGE_VAL;
        for (int k = 0; k < set.getNumPoints(); ++k) {
            if (!std::isnan(values[k])) {
                lowest = std::fmin(lowest, values[k]);
                highest = std::fmax(highest, values[k]);
            }
        }
        double min = 0, max = 0;
        set.getDataFieldRange(field, min, max);
        EXPECT_EQ(min, lowest) << SolutionSet::DATA_FIELD_NAMES[f];
        EXPECT_EQ(max, highest) << SolutionSet::DATA_FIELD_NAMES[f];
        // The largest magnitude is max(-min, max): a range from -3 to 5 gives 5.
        EXPECT_EQ(set.getMaxAbsDataField(field), std::fmax(-lowest, highest)) << SolutionSet::DATA_FIELD_NAMES[f];
    }
}

// Rows shared out over threads give the fields, ranges, closure and mesh check of one pass, bit for
// bit: with more workers than rows, uneven blocks, and a mesh the hyperboloid's own check refuses.
TEST(SolutionSet, FieldsComputedInParallelAreThoseOfOnePass)
{
    // One mesh per case, with the worker count, the upper end of the first parameter, and whether
    // isMeshCorrect must accept the mesh.
    struct Case
    {
        SolutionSet::ParametrizType type;
        int hDiv;
        int vDiv;
        int workers;
        double par1Max;
        bool meshCorrect;
    };
    // The last mesh fails the check only in its later rows, which copies of the parametrization compute.
    const Case cases[] = {{SolutionSet::HYPERBOLOID_PARAMETRIZ, 40, 31, 4, 10.0, true},
                          {SolutionSet::MU1MU2_PARAMETRIZ, 33, 20, 3, 0.12, true},
                          {SolutionSet::HYPERBOLOID_PARAMETRIZ, 3, 3, 8, 10.0, true},
                          {SolutionSet::MU1MU2_PARAMETRIZ, 50, 50, 1, 0.12, true},
                          {SolutionSet::HYPERBOLOID_PARAMETRIZ, 60, 10, 7, 1000.0, false}};
    // The cases cover 41 rows on 4 workers (an uneven split), 4 rows on 8 workers, one worker
    // alone, and a first parameter stretched to 1000, where the mesh check fails.
    for (Case const& c : cases) {
        SolutionSet serial;
        SolutionSet parallel;
        for (SolutionSet* set : {&serial, &parallel}) {
            set->setParametrizType(c.type);
            set->setMeshParameters(c.hDiv, c.vDiv);
            // Only the upper end of the first parameter changes; the other three ends are read
            // back so they keep the parametrization's values.
            set->setParamRanges(set->getPar1Min(), c.par1Max, set->getPar2Min(), set->getPar2Max());
        }
        serial.computeData();
        // This overload takes a worker count and a runner that spreads the row blocks over
        // threads; the serial call above is the reference.
        parallel.computeData(c.workers, runOnThreads);
        const std::string label = "type " + std::to_string(c.type) + ", " + std::to_string(c.workers) + " workers";
        for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f) {
            auto const field = static_cast<SolutionSet::DataField>(f);
            EXPECT_EQ(std::memcmp(serial.getData(field), parallel.getData(field),
                                  sizeof(double) * static_cast<size_t>(serial.getNumPoints())),
                      0)
                << label << ", " << SolutionSet::DATA_FIELD_NAMES[f];
            // The two pairs start from different values, so a getDataFieldRange that wrote nothing
            // would be caught.
            double serialMin = 0, serialMax = 0, parallelMin = 1, parallelMax = 1;
            serial.getDataFieldRange(field, serialMin, serialMax);
            parallel.getDataFieldRange(field, parallelMin, parallelMax);
            EXPECT_TRUE(sameBits(serialMin, parallelMin) && sameBits(serialMax, parallelMax))
                << label << ", range of " << SolutionSet::DATA_FIELD_NAMES[f];
            // The fields at u = uHat do not depend on the mesh and must also agree bit for bit.
            EXPECT_TRUE(sameBits(serial.getUHatData(field), parallel.getUHatData(field))) << label;
        }
        EXPECT_EQ(serial.isClosedAlongH(), parallel.isClosedAlongH()) << label;
        EXPECT_EQ(serial.isClosedAlongV(), parallel.isClosedAlongV()) << label;
        EXPECT_EQ(serial.isMeshCorrect(), c.meshCorrect) << label;
        EXPECT_EQ(parallel.isMeshCorrect(), c.meshCorrect) << label;
    }
}

// A set without fields (as the batch program prepares one) takes a file's mesh without allocating it,
// refuses one too large as a set with fields does, and computes the fields of a set that had them.
TEST(SolutionSet, ASetWithoutFieldsTakesAFilesMeshAndComputesItsFields)
{
    SolutionSet reference;
    // Nineteen doubles from getComputationParameters, handed back to
    // setupFromComputationParameters together with the divisions and the type.
    double params[19];
    reference.getComputationParameters(params);
    ASSERT_EQ(reference.setupFromComputationParameters(40, 30, SolutionSet::HYPERBOLOID_PARAMETRIZ, params).first,
              SolutionSet::PS_CORRECT_CHANGED);
    reference.computeData();

    SolutionSet bare;
    // After clear, getData returns nullptr (checked below) while the mesh sizes stay readable.
    bare.clear();
    // A 5000 by 5000 mesh (5001*5001 = 25,010,001 nodes) is refused with PS_DATA_NOT_READ even
    // though nothing would be allocated, and the division count stays at DEF_MESH_SIZE.
    EXPECT_EQ(bare.setupFromComputationParameters(5000, 5000, SolutionSet::HYPERBOLOID_PARAMETRIZ, params).first,
              SolutionSet::PS_DATA_NOT_READ);
    EXPECT_EQ(bare.getHDiv(), SolutionSet::DEF_MESH_SIZE);
    ASSERT_EQ(bare.setupFromComputationParameters(40, 30, SolutionSet::HYPERBOLOID_PARAMETRIZ, params).first,
              SolutionSet::PS_CORRECT_CHANGED);
    // The accepted mesh sets the node count, 41*31 = 1271, but no fields are allocated until
    // computeData.
    EXPECT_EQ(bare.getData(SolutionSet::U1), nullptr);
    EXPECT_EQ(bare.getNumPoints(), 41 * 31);
    // Computing on three workers allocates and fills the fields, which must equal the reference's
    // serial result bit for bit.
    bare.computeData(3, runOnThreads);
    for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f) {
        auto const field = static_cast<SolutionSet::DataField>(f);
        EXPECT_EQ(std::memcmp(reference.getData(field), bare.getData(field),
                              sizeof(double) * static_cast<size_t>(reference.getNumPoints())),
                  0)
            << SolutionSet::DATA_FIELD_NAMES[f];
    }
}

TEST(SolutionSet, CriticalLengthsAndTheirRange)
{
    SolutionSet set;
    // Divisions 3 and 3 give 16 nodes, the length of the array passed below.
    set.setMeshParameters(3, 3);
    set.computeData();

    std::vector<double> lengths(16, 5.0);
    lengths[2] = -3;
    lengths[3] = 2;
    lengths[4] = NAN;
    set.setCriticalLengthData(lengths.data());
    double min = 0, max = 0;
    // The range skips the NaN at node 4: the minimum is -3 from node 2 and the maximum is 5.
    set.getDataFieldRange(SolutionSet::CRITICAL_LENGTH, min, max);
    EXPECT_EQ(min, -3);
    EXPECT_EQ(max, 5);
    EXPECT_EQ(set.getMaxAbsDataField(SolutionSet::CRITICAL_LENGTH), 5);
    EXPECT_TRUE(std::isnan(set.getCriticalLength(4)));

    // -1 means "not computed": stored as NaN, but it widens the range.
    set.setCriticalLength(7, -1);
    EXPECT_TRUE(std::isnan(set.getCriticalLength(7)));
    // Writing 9 at node 3 raises the reported maximum from 5 to 9.
    set.setCriticalLength(3, 9);
    set.getDataFieldRange(SolutionSet::CRITICAL_LENGTH, min, max);
    EXPECT_EQ(max, 9);
    // Out-of-range indices: writes are ignored, reads give node 0.
    set.setCriticalLength(16, 1000);
    set.setCriticalLength(-1, 1000);
    set.getDataFieldRange(SolutionSet::CRITICAL_LENGTH, min, max);
    EXPECT_EQ(max, 9);
    // Indices 16 and -5 both read node 0, whose length is 5.
    EXPECT_EQ(set.getCriticalLength(16), 5);
    EXPECT_EQ(set.getCriticalLength(-5), 5);

    // A new computation forgets them.
    set.computeData();
    EXPECT_TRUE(std::isnan(set.getCriticalLength(3)));
}

TEST(SolutionSet, FieldsAreNotAvailableWhereTheMultipliersAreNot)
{
    // Indices of the fields that must be NaN in every case below.
    int const undefined[] = {6, 7, 8, 11, 15, 16, 17, 19, 20, 21};
    struct
    {
        char const* what;
        Vector3<double> u;
        bool axialDefined; // fields 12 (axial moment) and 14 (rise)
    } const cases[] = {
        {"straight rod u = 0", {0, 0, 0}, false},
        {"pure twist u = (0, 0, 2)", {0, 0, 2}, true},
        {"u1, u2 within 1e-12 of zero", {1e-13, -1e-13, 0.5}, true},
    };
    // updateData fills one array of fields for a single strain u, independent of the mesh; the
    // default rod's vHat is e3, as HyperboloidFieldsAgreeWithTheMultipliersAlongE3 relies on.
    SolutionSet set;
    double values[SolutionSet::NUM_DATA_FIELDS];
    for (auto const& c : cases) {
        // First components within 1e-12 of zero count as parallel to e3, so the third case gets
        // NaN multipliers just as the straight rod does. Its norm of 0.5 still defines the axial
        // moment and rise, which u = 0 leaves undefined.
        set.updateData(values, c.u);
        for (int f : undefined)
            EXPECT_TRUE(std::isnan(values[f])) << c.what << ", field " << f;
        EXPECT_TRUE(std::isnan(values[SolutionSet::CRITICAL_LENGTH])) << c.what;
        EXPECT_EQ(std::isnan(values[SolutionSet::AXIAL_MOMENT]), !c.axialDefined) << c.what;
        EXPECT_EQ(std::isnan(values[SolutionSet::RISE]), !c.axialDefined) << c.what;
        EXPECT_FALSE(std::isnan(values[SolutionSet::ENERGY_DENSITY])) << c.what;
        EXPECT_FALSE(std::isnan(values[SolutionSet::M3])) << c.what;
    }
}

TEST(SolutionSet, FieldsOfOneHelix)
{
    // A mu1-mu2 rod with K = diag(0.2, 0.3, 0.5), uHat = (0.7, -0.4, 0.6), vHat = (0.6, 0, 0.8).
    // Its helix of multipliers mu1 = -0.8, mu2 = 0.2 solves (K - mu1*I) u = K*uHat + mu2*vHat
    // component by component.
    SolutionSet set;
    // vHat is given as (0.6, 0) here and completed to (0.6, 0, 0.8) by the parametrization.
    useMu1Mu2Rod(set, 0.2, 0.3, 0.6, 0);
    double const k[3] = {0.2, 0.3, 0.5};
    double const uHat[3] = {0.7, -0.4, 0.6};
    double const vHat[3] = {0.6, 0, 0.8};
    double const mu1 = -0.8;
    double const mu2 = 0.2;
    double u[3], m[3];
    double W = 0, mu = 0, uu = 0, uv = 0;
    for (int c = 0; c < 3; ++c) {
        // Solves (k_c - mu1) u_c = k_c uHat_c + mu2 vHat_c component by component; for c = 0 this
        // is (0.2*0.7 + 0.2*0.6)/(0.2 + 0.8) = 0.26.
        u[c] = (k[c] * uHat[c] + mu2 * vHat[c]) / (k[c] - mu1);
        // m = K(u - uHat), W is its energy density, mu = m.u, uu = |u|^2 and uv = u.vHat: the
        // pieces the expected fields are built from.
        m[c] = k[c] * (u[c] - uHat[c]);
        W += 0.5 * m[c] * (u[c] - uHat[c]);
        mu += m[c] * u[c];
        uu += u[c] * u[c];
        uv += u[c] * vHat[c];
    }
    double norm = std::sqrt(uu);
    double values[SolutionSet::NUM_DATA_FIELDS];
    set.updateData(values, Vector3<double>(u[0], u[1], u[2]));
    // Expected values: n = mu2*u, axial force mu2*|u|, axial moment m.u/|u|, rise u3/|u|, lambda1
    // = -mu1/mu2^2 = 0.8/0.04 = 20, and lambda2 = 1/mu2 = 5.
    struct
    {
        int field;
        double expected;
    } const expected[] = {
        {SolutionSet::U2, u[1]},
        {SolutionSet::M1, m[0]},
        {SolutionSet::M3, m[2]},
        {SolutionSet::N1, mu2 * u[0]},
        {SolutionSet::N2, mu2 * u[1]},
        {SolutionSet::N3, mu2 * u[2]},
        {SolutionSet::ENERGY_DENSITY, W},
        {SolutionSet::AXIAL_FORCE, mu2 * norm},
        {SolutionSet::AXIAL_MOMENT, mu / norm},
        {SolutionSet::THETA, norm},
        {SolutionSet::RISE, u[2] / norm},
        {SolutionSet::MU1, mu1},
        {SolutionSet::MU2, mu2},
        {SolutionSet::LAGRANGIAN, W - 0.5 * mu1 * uu - mu2 * uv},
        {SolutionSet::DUAL_ENERGY_DENSITY, W},
        {SolutionSet::LAMBDA1, -mu1 / (mu2 * mu2)},
        {SolutionSet::LAMBDA2, 1 / mu2},
        {SolutionSet::DUAL_LAGRANGIAN, W + 0.5 * mu1 * uu - mu},
    };
    for (auto const& e : expected)
        // A few products and quotients of O(1) numbers (lambda1 = 20): rounding only, and the
        // vHat3 = sqrt(1 - 0.6^2) that the parametrization derives.
        EXPECT_NEAR(values[e.field], e.expected, 1e-13 * (1 + std::fabs(e.expected)))
            << SolutionSet::DATA_FIELD_NAMES[e.field];
    // updateData does not compute critical lengths; the field stays NaN.
    EXPECT_TRUE(std::isnan(values[SolutionSet::CRITICAL_LENGTH]));
}

// One rod per instantiation; the four numbers feed useMu1Mu2Rod and are ignored for the
// hyperboloid type.
struct EquilibriumCase
{
    char const* what;
    SolutionSet::ParametrizType type;
    double k1, k2, vHat1, vHat2; // the rod, for the mu1-mu2 parametrization
};

// gtest calls PrintTo to show a parameter in failure messages, so a case is printed by its
// description instead of its bytes.
void PrintTo(EquilibriumCase const& c, std::ostream* os)
{
    *os << c.what;
}

// Empty fixture: TEST_P needs a class derived from TestWithParam to carry an EquilibriumCase.
class SolutionSetEquilibrium : public ::testing::TestWithParam<EquilibriumCase>
{
};

// At every node with defined multipliers: K(u - uHat) = mu1*u + mu2*vHat and n = mu2*u.
TEST_P(SolutionSetEquilibrium, EveryNodeIsAHelixInEquilibrium)
{
    EquilibriumCase const& c = GetParam();
    SolutionSet set;
    if (c.type == SolutionSet::MU1MU2_PARAMETRIZ)
        useMu1Mu2Rod(set, c.k1, c.k2, c.vHat1, c.vHat2);
    // 60 divisions give 61*61 = 3721 nodes.
    set.setMeshParameters(60, 60);
    set.computeData();

    // K, uHat and vHat are read back from the set, so vHat includes its derived third component.
    Matrix3<double> K = set.getK();
    Vector3<double> uHat = set.getUHat();
    Vector3<double> vHat = set.getVHat();
    int defined = 0;
    for (int k = 0; k < set.getNumPoints(); ++k) {
        double mu1 = set.getData(SolutionSet::MU1)[k];
        double mu2 = set.getData(SolutionSet::MU2)[k];
        if (std::isnan(mu1) || std::isnan(mu2))
            continue;
        ++defined;
        Vector3<double> u = nodeStrain(set, k);
        // m is rebuilt from K(u - uHat) rather than read from the M fields, which ties the strain
        // fields to the multiplier fields.
        Vector3<double> m = K * (u - uHat);
        Vector3<double> n(set.getData(SolutionSet::N1)[k], set.getData(SolutionSet::N2)[k],
                          set.getData(SolutionSet::N3)[k]);
        // Relative to the size of the terms (observed below 1e-14): the multipliers are
        // quotients of cross products, which may lose a few digits where u nearly parallels vHat.
        double scale = m.getNorm() + std::fabs(mu1) * u.getNorm() + std::fabs(mu2);
        ASSERT_LT((m - u * mu1 - vHat * mu2).getNorm(), 1e-12 * scale) << c.what << ", node " << k;
        // n must equal mu2 times u up to the rounding of one product per component.
        ASSERT_LT((n - u * mu2).getNorm(), 1e-15 * (1 + n.getNorm())) << c.what << ", node " << k;
        ASSERT_NEAR(set.getData(SolutionSet::AXIAL_FORCE)[k], mu2 * u.getNorm(),
                    1e-14 * (1 + std::fabs(mu2) * u.getNorm()))
            << c.what << ", node " << k;
    }
    // Only the straight rod and nodes parallel to vHat lack multipliers.
    EXPECT_GT(defined, set.getNumPoints() * 9 / 10) << c.what;
}

// The descriptions hold spaces and commas, which gtest test names cannot carry, so the generator
// names the cases case0 to case4 and PrintTo shows the description.
INSTANTIATE_TEST_SUITE_P(
    BothParametrizations, SolutionSetEquilibrium,
    ::testing::Values(
        EquilibriumCase{"hyperboloid, default rod", SolutionSet::HYPERBOLOID_PARAMETRIZ, 0, 0, 0, 0},
        EquilibriumCase{"mu1-mu2, default vHat (0.3, 0.4)", SolutionSet::MU1MU2_PARAMETRIZ, 0.2, 0.3, 0.3, 0.4},
        EquilibriumCase{"mu1-mu2, vHat = e3", SolutionSet::MU1MU2_PARAMETRIZ, 0.2, 0.3, 0, 0},
        EquilibriumCase{"mu1-mu2, vHat in the 1-2 plane", SolutionSet::MU1MU2_PARAMETRIZ, 0.2, 0.3, 0.6, 0.8},
        EquilibriumCase{"mu1-mu2, other rod and vHat", SolutionSet::MU1MU2_PARAMETRIZ, 0.5, 0.1, -0.5, 0.1}),
    [](::testing::TestParamInfo<EquilibriumCase> const& info) { return "case" + std::to_string(info.index); });

TEST(SolutionSet, Mu1Mu2FieldsRecoverTheMultipliersOfEachNode)
{
    SolutionSet set;
    useMu1Mu2Rod(set, 0.2, 0.3, 0.3, 0.4);
    set.setMeshParameters(20, 20);
    set.computeData();
    for (int i = 0; i <= 20; ++i) {
        for (int j = 0; j <= 20; ++j) {
            // Node (i, j) was generated from these multipliers: mu2 steps by 0.1, from -1 at j = 0
            // to 1 at j = 20, and mu1 is -1 plus 1.12 times the distribution of the first
            // parameter.
            double mu1 = -1 + 1.12 * Mu1Mu2Parametrization::param1Distrib(i / 20.0);
            double mu2 = -1 + 0.1 * j;
            int k = set.getDataIndex(i, j);
            // Quotients of cross products of O(1) vectors: rounding only.
            EXPECT_NEAR(set.getData(SolutionSet::MU1)[k], mu1, 1e-12) << i << ", " << j;
            EXPECT_NEAR(set.getData(SolutionSet::MU2)[k], mu2, 1e-12) << i << ", " << j;
        }
    }
}

TEST(SolutionSet, HyperboloidFieldsAgreeWithTheMultipliersAlongE3)
{
    // With vHat = e3 the multipliers also follow from two components of m = mu1*u + mu2*e3.
    SolutionSet set;
    // 30 divisions give 31*31 = 961 nodes.
    set.setMeshParameters(30, 30);
    set.computeData();
    for (int k = 0; k < set.getNumPoints(); ++k) {
        Vector3<double> u = nodeStrain(set, k);
        // This is the same 1e-12 threshold under which updateData treats u as parallel to e3.
        if (std::fabs(u[0]) <= 1e-12 && std::fabs(u[1]) <= 1e-12) {
            // Parallel to e3 (the straight rod included): no multipliers.
            EXPECT_TRUE(std::isnan(set.getData(SolutionSet::MU1)[k])) << k;
            continue;
        }
        double m1 = set.getData(SolutionSet::M1)[k];
        double m2 = set.getData(SolutionSet::M2)[k];
        double m3 = set.getData(SolutionSet::M3)[k];
        // Take the larger in-plane component to divide by, so the reference itself is accurate.
        double mu1 = std::fabs(u[0]) > std::fabs(u[1]) ? m1 / u[0] : m2 / u[1];
        // With vHat = e3, mu2 enters only the third component: m3 = mu1*u3 + mu2.
        double mu2 = m3 - u[2] * mu1;
        double scale = 1 + std::fabs(mu1) + std::fabs(mu2);
        ASSERT_NEAR(set.getData(SolutionSet::MU1)[k], mu1, 1e-10 * scale) << k;
        ASSERT_NEAR(set.getData(SolutionSet::MU2)[k], mu2, 1e-10 * scale) << k;
    }
}

TEST(SolutionSet, CriticalLengthsWrittenByAnotherThreadWhileRead)
{
    SolutionSet set;
    set.setMeshParameters(50, 50);
    set.computeData();
    int numPoints = set.getNumPoints();
    // The worker writes k + 1 at node k in increasing order, so node 0 receives 1 first and the
    // minimum is 1 from the first write on.
    std::thread worker([&set, numPoints] {
        for (int k = 0; k < numPoints; ++k)
            set.setCriticalLength(k, k + 1.0);
    });
    for (int pass = 0; pass < 20; ++pass) {
        // Every seventh node is read while writes go on; the check holds only if each read sees a
        // whole double.
        for (int k = 0; k < numPoints; k += 7) {
            double length = set.getCriticalLength(k);
            // Whole values only: not yet written (NaN) or the value written.
            ASSERT_TRUE(std::isnan(length) || length == k + 1.0) << k;
        }
        double min = 0, max = 0;
        set.getDataFieldRange(SolutionSet::CRITICAL_LENGTH, min, max);
        // Reset by computeData to the single-precision extremes, then widened by each write.
        ASSERT_TRUE(min == FLT_MAX || min == 1) << min;
        ASSERT_TRUE(max == -FLT_MAX || (max >= 1 && max <= numPoints)) << max;
    }
    worker.join();
    double min = 0, max = 0;
    set.getDataFieldRange(SolutionSet::CRITICAL_LENGTH, min, max);
    EXPECT_EQ(min, 1);
    // After the join every node has been written, so the maximum is numPoints = 51*51 = 2601.
    EXPECT_EQ(max, numPoints);
}

namespace {

// Whether two solution sets hold the same configuration and the same values (NaN equal to NaN).
void expectSameSolutionSet(SolutionSet const& a, SolutionSet const& b)
{
    // Assertions inside this void helper return only from it; a different type or node count stops
    // the comparison before fields of unequal length are indexed.
    ASSERT_EQ(a.getParametrizType(), b.getParametrizType());
    ASSERT_EQ(a.getNumPoints(), b.getNumPoints());
    EXPECT_EQ(a.getHDiv(), b.getHDiv());
    EXPECT_EQ(a.isClosedAlongH(), b.isClosedAlongH());
    EXPECT_EQ(a.isClosedAlongV(), b.isClosedAlongV());
    EXPECT_EQ(a.isMeshCorrect(), b.isMeshCorrect());
    EXPECT_EQ(a.getPar1Min(), b.getPar1Min());
    EXPECT_EQ(a.getPar2Max(), b.getPar2Max());
    for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f) {
        auto const field = static_cast<SolutionSet::DataField>(f);
        double const* x = a.getData(field);
        double const* y = b.getData(field);
        for (int k = 0; k < a.getNumPoints(); ++k)
            ASSERT_TRUE(x[k] == y[k] || (std::isnan(x[k]) && std::isnan(y[k]))) << "field " << f << " node " << k;
        EXPECT_TRUE(a.getUHatData(field) == b.getUHatData(field) || std::isnan(a.getUHatData(field)));
        // The two pairs start from different values, so a range left unwritten on one side shows
        // up.
        double minA = 0, maxA = 0, minB = 1, maxB = 1;
        a.getDataFieldRange(field, minA, maxA);
        b.getDataFieldRange(field, minB, maxB);
        EXPECT_EQ(minA, minB) << "field " << f;
        EXPECT_EQ(maxA, maxB) << "field " << f;
    }
}

} // namespace

// A regeneration prepared on a configuration copy and swapped in ends exactly as the same changes
// made in place; the copy leaves the original untouched until the swap.
TEST(SolutionSet, RegenerationOnAConfigurationCopyEqualsTheRegenerationInPlace)
{
    // Each change is a named edit, applied identically to the in-place set and to the copy.
    struct Change
    {
        char const* what;
        std::function<void(SolutionSet&)> apply;
    };
    std::vector<Change> const changes = {
        {"mesh size", [](SolutionSet& s) { s.setMeshParameters(40, 25); }},
        {"ranges", [](SolutionSet& s) { s.setParamRanges(-2.0, 3.0, 0.1, 0.6); }},
        {"parametrization", [](SolutionSet& s) { s.setParametrizType(SolutionSet::MU1MU2_PARAMETRIZ); }},
        {"rod",
         [](SolutionSet& s) {
             Matrix3<double> K(2.0, 0.0, 0.3, 0.0, 1.5, 0.1, 0.3, 0.1, 1.0);
             Vector3<double> uHat(0.2, 0.1, 0.4);
             Vector3<double> vHat(0.0, 0.0, 1.0);
             s.updateParameters(K, uHat, vHat);
         }},
    };
    for (Change const& change : changes) {
        SCOPED_TRACE(change.what);
        SolutionSet inPlace;
        SolutionSet swapped;
        change.apply(inPlace);
        inPlace.computeData();

        // copyConfiguration returns a new set with this set's configuration. Changing and
        // computing that copy must leave swapped equal to a freshly made default set.
        std::unique_ptr<SolutionSet> next = swapped.copyConfiguration();
        change.apply(*next);
        next->computeData();
        SolutionSet untouched;
        expectSameSolutionSet(swapped, untouched);
        // swap exchanges whole contents: swapped then matches the in-place result, and next holds
        // the former default contents.
        swapped.swap(*next);
        expectSameSolutionSet(swapped, inPlace);
        expectSameSolutionSet(*next, untouched);
    }
}

// The copy carries the parametrization that is not current as well: switching to it afterwards
// finds the rod it had.
TEST(SolutionSet, ConfigurationCopyKeepsEveryParametrization)
{
    SolutionSet original;
    original.setParametrizType(SolutionSet::MU1MU2_PARAMETRIZ);
    original.setParamRanges(-1.0, 0.5, -0.25, 0.75);
    // The ranges were set while mu1-mu2 was current; making the hyperboloid current again means
    // the copy is taken with mu1-mu2 in the background.
    original.setParametrizType(SolutionSet::HYPERBOLOID_PARAMETRIZ);
    std::unique_ptr<SolutionSet> copy = original.copyConfiguration();
    // Switching the copy to mu1-mu2 finds the ranges the original gave it, -1.0 to 0.5 and -0.25
    // to 0.75.
    copy->setParametrizType(SolutionSet::MU1MU2_PARAMETRIZ);
    EXPECT_EQ(copy->getPar1Min(), -1.0);
    EXPECT_EQ(copy->getPar2Max(), 0.75);
    // Independent copies: changing the copy leaves the original's parametrization as it was.
    copy->setParamRanges(0.0, 1.0, 0.0, 1.0);
    // The original, switched the same way, still shows -1.0, so the copy's edit reached only the
    // copy.
    original.setParametrizType(SolutionSet::MU1MU2_PARAMETRIZ);
    EXPECT_EQ(original.getPar1Min(), -1.0);
}
