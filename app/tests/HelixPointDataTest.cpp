// The data text of a helix viewer: what is read from the solution set, and its fixed layout.
#include "HelixPointData.h"

#include "SolutionSet.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using mathora::Vector3;

namespace {

// Values chosen so the norms come out round (|u| = 5, |m| = 2.5, |n| = 0.25) and so six decimals
// visibly round: mu2 = 1e-7 prints as 0.000000 and theta as 3.141593.
HelixPointData sampleData()
{
    HelixPointData data;
    data.u = Vector3<double>(3, 4, 0);
    data.m = Vector3<double>(-1.5, 0, 2);
    data.n = Vector3<double>(0, 0, -0.25);
    data.criticalLength = 12.5;
    data.mu1 = -0.125;
    data.mu2 = 1e-7;
    data.theta = 3.14159265;
    data.rise = 123456.5;
    return data;
}

TEST(HelixPointData, TextHasNineLinesWithRightAlignedVectorsAndLeftAlignedScalars)
{
    // Vector components are right-aligned in ten characters with six decimals; each scalar starts
    // at the ninth column, left-aligned in ten characters, and a longer value such as the rise
    // overflows without padding.
    QString const expected = "Data at index 42:\n"
                             "u = (  3.000000,   4.000000,   0.000000), |u| =   5.000000\n"
                             "m = ( -1.500000,   0.000000,   2.000000), |m| =   2.500000\n"
                             "n = (  0.000000,   0.000000,  -0.250000), |n| =   0.250000\n"
                             "l_crit = 12.500000 \n"
                             "mu1 =    -0.125000 \n"
                             "mu2 =    0.000000  \n"
                             "theta =  3.141593  \n"
                             "rise =   123456.500000\n";
    QString const text = formatHelixPointData(42, sampleData());
    EXPECT_EQ(text.toStdString(), expected.toStdString());
    // The final newline leaves an empty piece after splitting, which SkipEmptyParts drops.
    EXPECT_EQ(text.split('\n', Qt::SkipEmptyParts).size(), 9);
}

TEST(HelixPointData, UnknownAndHugeValuesAreWrittenInFull)
{
    HelixPointData data = sampleData();
    data.criticalLength = std::numeric_limits<double>::quiet_NaN();
    data.u = Vector3<double>(1e30, 0, 0);
    QStringList const lines = formatHelixPointData(0, data).split('\n');
    // Index 4 is the critical length line after the header and the three vectors; NaN prints as
    // nan, padded to the same ten characters.
    EXPECT_EQ(lines[4].toStdString(), "l_crit = nan       ");
    // Fixed notation prints 1e30 with every digit of its double, with no exponent and no cut to
    // the field width.
    EXPECT_TRUE(lines[1].startsWith("u = (1000000000000000019884624838656.000000,")) << lines[1].toStdString();
}

TEST(HelixPointData, ReadsTheNodesFieldsFromTheSolutionSet)
{
    SolutionSet solutionSet;
    int const index = solutionSet.getNumPoints() / 3;
    // A real value is stored first because the checks below use EXPECT_EQ, which would fail for a
    // NaN compared with itself.
    solutionSet.setCriticalLength(index, 7.25);
    HelixPointData const data = readHelixPointData(solutionSet, index);
    struct FieldCheck
    {
        char const* what;
        double read;
        SolutionSet::DataField field;
    };
    FieldCheck const checks[] = {
        {"u1", data.u[0], SolutionSet::U1},     {"u2", data.u[1], SolutionSet::U2},
        {"u3", data.u[2], SolutionSet::U3},     {"m1", data.m[0], SolutionSet::M1},
        {"m3", data.m[2], SolutionSet::M3},     {"n1", data.n[0], SolutionSet::N1},
        {"n3", data.n[2], SolutionSet::N3},     {"mu1", data.mu1, SolutionSet::MU1},
        {"mu2", data.mu2, SolutionSet::MU2},    {"theta", data.theta, SolutionSet::THETA},
        {"rise", data.rise, SolutionSet::RISE}, {"critical length", data.criticalLength, SolutionSet::CRITICAL_LENGTH},
    };
    for (FieldCheck const& check : checks)
        EXPECT_EQ(check.read, solutionSet.getData(check.field)[index]) << check.what;
    EXPECT_EQ(data.criticalLength, 7.25);
}

// A helix viewer may show a point while the compute thread writes its critical length: every read
// gives one of the values written (the ThreadSanitizer build also checks that the accesses are shared
// ones and do not race).
TEST(HelixPointData, ReadsTheCriticalLengthWhileTheComputationWritesIt)
{
    SolutionSet solutionSet;
    int const index = 5;
    int const rounds = 20000;
    // The writer alternates 2.5 and 1.5; the last round, k = 19999, is odd, so 1.5 is the final
    // value.
    std::thread writer([&solutionSet] {
        for (int k = 0; k < rounds; ++k)
            solutionSet.setCriticalLength(index, k % 2 ? 1.5 : 2.5);
    });
    int unexpected = 0;
    for (int k = 0; k < rounds; ++k) {
        double const read = readHelixPointData(solutionSet, index).criticalLength;
        // A NaN read is tolerated as the state before the writer's first store; anything else must
        // be one of the two written values.
        if (!std::isnan(read) && read != 1.5 && read != 2.5)
            ++unexpected;
    }
    // Joining first makes the writer's last store the one the final read sees.
    writer.join();
    EXPECT_EQ(unexpected, 0);
    EXPECT_EQ(readHelixPointData(solutionSet, index).criticalLength, 1.5);
}

} // namespace
