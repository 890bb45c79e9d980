/*
 * Tests for the text files a SolutionSet is saved to and read from. Written critical-length files
 * are compared byte for byte with a reference file, with the whole-file writer, and with
 * themselves after a round trip. Reads of bad or short input are checked for the status they
 * report and for what they leave in the set, using a snapshot of the configuration taken
 * beforehand. Helpers write and read temporary files, build a configured sample set and assemble
 * parameter text, so the tests share no state except the reused temporary paths.
 */
#include "ComputationFiles.h"
#include "CriticalLengthFileWriter.h"
#include "Parametrization.h"
#include "SolutionSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using mathora::Matrix3;
using mathora::Vector3;

namespace {

// Fields in order: ivpAccuracy, zeroMargin, maxLength, maxDet, the order they take in a file's
// first line and in ComputationOptions' aggregate initialisation.
const ComputationOptions SOLVER_OPTIONS{1e-6, 0.001, 100, 1e10};

std::string readFile(std::string const& path)
{
    // Binary mode, so the comparisons with the reference file see every byte as written, line
    // endings included.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void writeFile(std::string const& path, std::string const& content)
{
    // Truncating matters because the same temporary path is reused from case to case and must hold
    // only the current text.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

std::string tempPath(std::string const& name)
{
    // Names are not unique per test run; each test overwrites its own file, so they must not share
    // a name.
    return ::testing::TempDir() + "quelmar_" + name;
}

// Everything a computation file describes, plus one computed value, to tell whether a failed
// read left the solution set as it was.
struct Configuration
{
    int type;
    int hDiv;
    int vDiv;
    double params[19];
    double sampleU1;

    // sampleU1 is read at the middle node, numPoints / 2, so a recomputed or remeshed field would
    // show as a different value.
    explicit Configuration(SolutionSet const& set)
        : type(set.getParametrizType()), hDiv(set.getHDiv()), vDiv(set.getVDiv()),
          sampleU1(set.getData(SolutionSet::U1)[set.getNumPoints() / 2])
    {
        // Fills the 19 rod parameters that a computation file carries.
        set.getComputationParameters(params);
    }

    // Exact comparison with no tolerance: a refused read must leave every value exactly as it was,
    // not merely close.
    bool operator==(Configuration const& other) const
    {
        if (type != other.type || hDiv != other.hDiv || vDiv != other.vDiv || sampleU1 != other.sampleU1)
            return false;
        for (int k = 0; k < 19; ++k)
            if (params[k] != other.params[k])
                return false;
        return true;
    }
};

// A mu1-mu2 rod with digits beyond those a file keeps, a non-square mesh and a few lengths.
void configureSample(SolutionSet& set)
{
    set.setParametrizType(SolutionSet::MU1MU2_PARAMETRIZ);
    Matrix3<double> K(0.21, 0.0, 0.0, 0.0, 0.33, 0.0, 0.0, 0.0, 0.46);
    // Twelve digits in the first component, more than the nine a file keeps, so the round trip can
    // only match to rounding.
    Vector3<double> uHat(0.712345678901, -0.4, 0.6);
    Vector3<double> vHat(0.3, 0.45, 0);
    set.updateParameters(K, uHat, vHat);
    set.setParamRanges(-0.9, 0.1, -1.5, 1.25);
    // A 7 x 5 mesh has (7 + 1) x (5 + 1) = 48 nodes, so node 47 below is the last one.
    set.setMeshParameters(7, 5);
    // Lengths are set after computeData, which fills the fields for the mesh just set.
    set.computeData();
    set.setCriticalLength(0, 12.5);
    set.setCriticalLength(9, 3.14159265358979);
    set.setCriticalLength(47, 1e-3);
}

// Reads a critical-length file into set the way the main window does: the four solver options
// first, then the rest by the solution set.
SolutionSet::ParamUpdateStatus readLengthFile(std::string const& path, SolutionSet& set)
{
    std::ifstream file(path);
    ComputationOptions options;
    // The options are read only to move the stream past them to the mesh size, where
    // readCriticalLengthData starts.
    file >> options.ivpAccuracy >> options.zeroMargin >> options.maxLength >> options.maxDet;
    return set.readCriticalLengthData(file);
}

// Lines 3-15 of a computation file for the given mesh, type and rod (whitespace is free).
std::string parameterText(std::string const& mesh, std::string const& type, std::string const& rod)
{
    // Blank lines between the blocks test that the reader skips free whitespace.
    return mesh + "\n\n" + type + "\n\n" + rod;
}

// The default set's range, K, uHat and vHat, as the printed summary below shows them.
const std::string DEFAULT_ROD = "-10 10 0 1\n\n 1 0 0.5\n 0 1.5 0.6\n 0.5 0.6 1.2\n\n"
                                " 0.7 -0.4 0.6\n\n 0 0 1\n";

} // namespace

TEST(ComputationFiles, CriticalLengthFileHasTheExactLayout)
{
    SolutionSet set;
    // A 3 x 3 mesh has 16 nodes; node 15 is the last.
    set.setMeshParameters(3, 3);
    set.computeData();
    set.setCriticalLength(0, 12.5);
    set.setCriticalLength(5, 0.00123456789);
    set.setCriticalLength(15, 1e7);
    std::string expected = readFile(QUELMAR_TEST_DATA_DIR "/criticalLengths3x3.txt");
    // Guards against a missing reference file, which would otherwise turn the layout check into a
    // comparison with nothing.
    ASSERT_FALSE(expected.empty());

    std::string own = tempPath("own.txt");
    ASSERT_TRUE(writeCriticalLengthData(own, SOLVER_OPTIONS, set, nullptr));
    EXPECT_EQ(readFile(own), expected);

    // Lengths given by the caller replace the field; NaN is written as -1.
    std::vector<double> lengths(16, NAN);
    lengths[0] = 12.5;
    lengths[5] = 0.00123456789;
    lengths[15] = 1e7;
    // The data are computed again before this write, and the file must still equal the reference,
    // so its lengths come from the array passed in.
    set.computeData();
    std::string given = tempPath("given.txt");
    ASSERT_TRUE(writeCriticalLengthData(given, SOLVER_OPTIONS, set, lengths.data()));
    EXPECT_EQ(readFile(given), expected);
}

TEST(ComputationFiles, SavedParametersOfTheDefaultSetReadBackUnchanged)
{
    SolutionSet set;
    std::stringstream text;
    // The stream is switched to scientific notation with the requested precision, which the next
    // two checks read back.
    set.saveComputationParameters(text, 8);
    EXPECT_TRUE(text.flags() & std::ios::scientific);
    EXPECT_EQ(text.precision(), 8);

    int hDiv = 0, vDiv = 0, type = -1;
    double params[19];
    // Order in the text: mesh sizes, parametrization type, then the 19 parameters.
    text >> hDiv >> vDiv >> type;
    for (double& p : params)
        text >> p;
    ASSERT_FALSE(text.fail());
    SolutionSet::ParamUpdateStatus result = set.setupFromComputationParameters(
        hDiv, vDiv, static_cast<SolutionSet::ParametrizType>(type), params);
    // Reading the default set's own parameters into it reports no change and the hyperboloid
    // surface type.
    EXPECT_EQ(result.first, SolutionSet::PS_CORRECT_UNCHANGED);
    EXPECT_EQ(result.second, SolutionSet::HYPERBOLOID);
}

TEST(ComputationFiles, CriticalLengthFileRoundTrip)
{
    SolutionSet written;
    configureSample(written);
    std::string path = tempPath("roundTrip.txt");
    ASSERT_TRUE(writeCriticalLengthData(path, SOLVER_OPTIONS, written, nullptr));

    SolutionSet read;
    SolutionSet::ParamUpdateStatus result = readLengthFile(path, read);
    // The reader starts from a default set, so the read configuration counts as a change.
    EXPECT_EQ(result.first, SolutionSet::PS_CORRECT_CHANGED);
    EXPECT_EQ(result.second, 0);

    EXPECT_EQ(read.getParametrizType(), SolutionSet::MU1MU2_PARAMETRIZ);
    EXPECT_EQ(read.getHDiv(), 7);
    EXPECT_EQ(read.getVDiv(), 5);
    double expected[19], actual[19];
    written.getComputationParameters(expected);
    read.getComputationParameters(actual);
    // Nine significant digits round by at most half a unit in the ninth digit, 5e-9 relative:
    // 0.712345678901 is written as 0.712345679, off by 9.9e-11.
    for (int k = 0; k < 19; ++k)
        // Nine significant digits are written.
        EXPECT_NEAR(actual[k], expected[k], 5e-9 * std::fabs(expected[k])) << "parameter " << k;
    for (int k = 0; k < written.getNumPoints(); ++k) {
        double length = written.getCriticalLength(k);
        // Nodes without a length were written as -1 and come back as NaN from getCriticalLength.
        if (std::isnan(length))
            EXPECT_TRUE(std::isnan(read.getCriticalLength(k))) << "node " << k;
        else
            EXPECT_NEAR(read.getCriticalLength(k), length, 5e-9 * length) << "node " << k;
    }
    double min = 0, max = 0;
    read.getDataFieldRange(SolutionSet::CRITICAL_LENGTH, min, max);
    // Though reported as NaN, the -1 of a missing length still counts in the field's range.
    EXPECT_EQ(min, -1); // the -1 of a missing length widens the range
    EXPECT_EQ(max, 12.5);

    // Written again, the file is the same: -1 stays -1, nine digits stay nine digits.
    std::string again = tempPath("roundTripAgain.txt");
    ASSERT_TRUE(writeCriticalLengthData(again, SOLVER_OPTIONS, read, nullptr));
    // A second write of what was read must reproduce the first file byte for byte.
    EXPECT_EQ(readFile(again), readFile(path));
}

// A length that stayed stable beyond the maximal determinant is +infinity; the writer writes it
// as "inf", and the reader must take it back rather than refuse every node after it.
TEST(ComputationFiles, InfiniteCriticalLengthReadsBack)
{
    SolutionSet written;
    configureSample(written);
    // Node 5 comes before node 47, so a reader stopping at "inf" would lose the later nodes.
    written.setCriticalLength(5, std::numeric_limits<double>::infinity());
    std::string path = tempPath("infinite.txt");
    ASSERT_TRUE(writeCriticalLengthData(path, SOLVER_OPTIONS, written, nullptr));

    SolutionSet read;
    EXPECT_EQ(readLengthFile(path, read).first, SolutionSet::PS_CORRECT_CHANGED);
    EXPECT_EQ(read.getCriticalLength(5), std::numeric_limits<double>::infinity());
    // The nodes after it are read too (to the nine significant digits written).
    EXPECT_NEAR(read.getCriticalLength(47), written.getCriticalLength(47), 1e-11);
}

struct BadFileCase
{
    char const* what;
    // The options line is left out because readCriticalLengthData is called directly on the mesh
    // size.
    std::string text; // from the mesh size on
    SolutionSet::ParamStatus status;
    SolutionSet::USurfaceType type;
};

TEST(ComputationFiles, BadCriticalLengthFileLeavesTheSetAsItWas)
{
    // A node count of 4001 x 1001 is above the limit, while 2e9 per side overflows any allocation,
    // and 99999999999 does not fit an int at all.
    const BadFileCase cases[] = {
        {"empty", "", SolutionSet::PS_DATA_NOT_READ, SolutionSet::HYPERBOLOID},
        {"mesh size only", "4 4\n", SolutionSet::PS_DATA_NOT_READ, SolutionSet::HYPERBOLOID},
        {"garbled", "#!%& garbage\n", SolutionSet::PS_DATA_NOT_READ, SolutionSet::HYPERBOLOID},
        {"rod cut short", parameterText("4 4", "0", "-10 10 0 1\n 1 0 0.5\n"), SolutionSet::PS_DATA_NOT_READ,
         SolutionSet::HYPERBOLOID},
        {"last rod value garbled",
         parameterText("4 4", "0", "-10 10 0 1\n 1 0 0.5\n 0 1.5 0.6\n 0.5 0.6 1.2\n 0.7 -0.4 0.6\n 0 0 x\n"),
         SolutionSet::PS_DATA_NOT_READ, SolutionSet::HYPERBOLOID},
        {"type 2", parameterText("4 4", "2", DEFAULT_ROD), SolutionSet::PS_WRONG_PARAMETRIZ_TYPE,
         SolutionSet::UNCLASSIFIED_SURFACE},
        {"type -1", parameterText("4 4", "-1", DEFAULT_ROD), SolutionSet::PS_WRONG_PARAMETRIZ_TYPE,
         SolutionSet::UNCLASSIFIED_SURFACE},
        {"mesh too large to allocate", parameterText("2000000000 2000000000", "0", DEFAULT_ROD),
         SolutionSet::PS_DATA_NOT_READ, SolutionSet::HYPERBOLOID},
        {"mesh above the node limit", parameterText("4000 1000", "0", DEFAULT_ROD), SolutionSet::PS_DATA_NOT_READ,
         SolutionSet::HYPERBOLOID},
        {"mesh size beyond int", parameterText("99999999999 3", "0", DEFAULT_ROD), SolutionSet::PS_DATA_NOT_READ,
         SolutionSet::HYPERBOLOID},
        {"rod of a hyperbolic paraboloid",
         parameterText("4 4", "0", "-10 10 0 1\n 1 0 0\n 0 1.5 0.6\n 0 0.6 1.2\n 0.7 -0.4 0.6\n 0 0 1\n"),
         SolutionSet::PS_WRONG_U_SURFACE_TYPE, SolutionSet::HYPERBOLIC_PARABOLOID},
        {"mu1-mu2 rod with k1 + k2 > 1",
         parameterText("4 4", "1", "-1 0.1 -1 1\n 0.6 0 0\n 0 0.5 0\n 0 0 0\n 0.7 -0.4 0.6\n 0.3 0.4 0\n"),
         SolutionSet::PS_K_NOT_SPD, SolutionSet::UNCLASSIFIED_SURFACE},
    };
    // Each case starts from its own 10 x 10 set with node 3's length set to 7, so any partial
    // change is visible.
    for (BadFileCase const& c : cases) {
        SolutionSet set;
        set.setMeshParameters(10, 10);
        set.computeData();
        set.setCriticalLength(3, 7);
        Configuration before(set);
        std::istringstream in(c.text);
        SolutionSet::ParamUpdateStatus result = set.readCriticalLengthData(in);
        EXPECT_EQ(result.first, c.status) << c.what;
        EXPECT_EQ(result.second, c.type) << c.what;
        EXPECT_TRUE(Configuration(set) == before) << c.what;
        // Checked apart from the snapshot, which holds no critical lengths.
        EXPECT_EQ(set.getCriticalLength(3), 7) << c.what;
    }
}

TEST(ComputationFiles, ShortOrGarbledListOfLengthsKeepsWhatWasRead)
{
    std::string fifteenLengths;
    // Fifteen valid values, one short of the 16 nodes of a 3 x 3 mesh.
    for (int k = 0; k < 15; ++k)
        fifteenLengths += " 4.5\n";
    struct
    {
        char const* what;
        std::string lengths;
        int numRead; // leading nodes whose length 4.5 was stored
    } const cases[] = {
        {"list ends after three values", " 4.5\n 4.5\n -1\n", 3},
        {"last of sixteen values garbled", fifteenLengths + " abc\n", 15},
        {"last of sixteen values missing", fifteenLengths, 15},
    };
    for (auto const& c : cases) {
        SolutionSet set;
        std::istringstream in(parameterText("3 3", "0", DEFAULT_ROD) + "\n\n" + c.lengths);
        SolutionSet::ParamUpdateStatus result = set.readCriticalLengthData(in);
        // Unlike the refused files above, the mesh read here stays applied even though the status
        // is PS_DATA_NOT_READ.
        EXPECT_EQ(result.first, SolutionSet::PS_DATA_NOT_READ) << c.what;
        // The mesh and the lengths read stay applied; the one that failed is not stored.
        EXPECT_EQ(set.getNumPoints(), 16) << c.what;
        // The fields were computed for the new mesh, not left as NaN.
        EXPECT_FALSE(std::isnan(set.getData(SolutionSet::U1)[5])) << c.what;
        EXPECT_EQ(set.getCriticalLength(0), 4.5) << c.what;
        // numRead is the first node whose value was not stored; in the first case node 2 got -1
        // and node 3 nothing.
        EXPECT_TRUE(std::isnan(set.getCriticalLength(c.numRead))) << c.what;
    }
}

TEST(ComputationFiles, SetupReportsWhatChanged)
{
    struct
    {
        char const* what;
        int hDiv, vDiv;
        double par1Max;
        double k1;
        SolutionSet::ParamStatus status;
        int hDivAfter;
    } const cases[] = {
        {"same configuration", 100, 100, 10, 1, SolutionSet::PS_CORRECT_UNCHANGED, 100},
        {"other mesh", 50, 100, 10, 1, SolutionSet::PS_CORRECT_CHANGED, 50},
        {"mesh 1 x 1 is raised to 3 x 3", 1, 1, 10, 1, SolutionSet::PS_CORRECT_CHANGED, 3},
        {"other range", 100, 100, 8, 1, SolutionSet::PS_CORRECT_CHANGED, 100},
        {"other rod", 100, 100, 10, 1.1, SolutionSet::PS_CORRECT_CHANGED, 100},
    };
    // The default set has a 100 x 100 mesh, par1Max 10 and k1 1, so only the first case matches
    // it; index 1 holds par1Max and index 4 holds K's first diagonal entry.
    for (auto const& c : cases) {
        SolutionSet set;
        double params[19];
        set.getComputationParameters(params);
        params[1] = c.par1Max;
        params[4] = c.k1;
        SolutionSet::ParamUpdateStatus result = set.setupFromComputationParameters(
            c.hDiv, c.vDiv, SolutionSet::HYPERBOLOID_PARAMETRIZ, params);
        EXPECT_EQ(result.first, c.status) << c.what;
        EXPECT_EQ(set.getHDiv(), c.hDivAfter) << c.what;
        EXPECT_EQ(set.getPar1Max(), c.par1Max) << c.what;
        EXPECT_EQ(set.getK()[0][0], c.k1) << c.what;
    }
}

TEST(ComputationFiles, ReadDataForComputation)
{
    const std::string validMu1Mu2 = " 1e-06 0.001 100 1e+10\n\n"
                                    + parameterText(
                                        "6 4", "1",
                                        "-1 0.1 -1 1\n 0.2 0 0\n 0 0.3 0\n 0 0 0.5\n 0.7 -0.4 0.6\n 0.6 0 0.8\n");
    // After the refusal, K's third diagonal entry is stored corrected to 0.4901, as the last check
    // shows.
    const std::string needsCorrection = // k3 = 0.3 is below 0.49 for this K
        " 1e-06 0.001 100 1e+10\n\n"
        + parameterText("6 4", "0", "-10 10 0 1\n 1 0 0.5\n 0 1.5 0.6\n 0.5 0.6 0.3\n 0.7 -0.4 0.6\n 0 0 1\n");
    struct
    {
        char const* what;
        std::string text;
        int maxPoints;
        bool accepted;
        int type;      // afterwards
        // A 6 x 4 mesh gives 7 x 5 = 35 nodes; an unchanged default set has 101 x 101.
        int numPoints; // afterwards
    } const cases[] = {
        {"valid mu1-mu2 file", validMu1Mu2, 1000, true, 1, 35},
        {"more nodes than allowed: configured but refused", validMu1Mu2, 34, false, 1, 35},
        {"corrected rod: stored but refused", needsCorrection, 1000, false, 0, 35},
        {"options only", " 1e-06 0.001 100 1e+10\n", 1000, false, 0, 101 * 101},
        {"rod cut short", validMu1Mu2.substr(0, 60), 1000, false, 0, 101 * 101},
        {"invalid type", " 1 2 3 4\n" + parameterText("6 4", "7", DEFAULT_ROD), 1000, false, 0, 101 * 101},
        {"mesh too large", " 1 2 3 4\n" + parameterText("100000 100000", "0", DEFAULT_ROD), 1000, false, 0, 101 * 101},
    };
    for (auto const& c : cases) {
        std::string path = tempPath("parameters.txt");
        writeFile(path, c.text);
        SolutionSet set;
        // Zeroed so that the accepted cases prove the options came from the file.
        ComputationOptions options{0, 0, 0, 0};
        // With maxPoints 34 the 35-node file is refused after the set has already been configured
        // from it.
        EXPECT_EQ(readDataForComputation(path, options, c.maxPoints, set), c.accepted) << c.what;
        EXPECT_EQ(set.getParametrizType(), c.type) << c.what;
        EXPECT_EQ(set.getNumPoints(), c.numPoints) << c.what;
        if (c.accepted) {
            EXPECT_EQ(options.ivpAccuracy, 1e-6) << c.what;
            EXPECT_EQ(options.maxDet, 1e10) << c.what;
            // The fields were computed for the new mesh: node 34 is the last one.
            EXPECT_FALSE(std::isnan(set.getData(SolutionSet::MU2)[34])) << c.what;
        }
    }
    // The corrected rod of a refused file stays stored.
    SolutionSet set;
    ComputationOptions options;
    std::string path = tempPath("corrected.txt");
    writeFile(path, needsCorrection);
    EXPECT_FALSE(readDataForComputation(path, options, 1000, set));
    EXPECT_NEAR(set.getK()[2][2], 0.4901, 1e-12);
}

TEST(ComputationFiles, FilesThatCannotBeOpenedOrWritten)
{
    SolutionSet set;
    ComputationOptions options{1, 2, 3, 4};
    // The directory does not exist, so neither the read nor the write can open its file.
    EXPECT_FALSE(readDataForComputation(tempPath("missing/none.txt"), options, 1000, set));
    EXPECT_FALSE(writeCriticalLengthData(tempPath("missing/none.txt"), options, set, nullptr));
    // A device that is always full: the write fails on the way and is reported as such.
    EXPECT_FALSE(writeCriticalLengthData("/dev/full", options, set, nullptr));
}

TEST(ComputationFiles, PrintedSummary)
{
    SolutionSet set;
    const ComputationOptions options{1e-6, 0.001, 100, 1e10};
    std::ostringstream captured;
    // std::cout's buffer is swapped for the string's and restored before any check, so failure
    // messages still reach the console.
    std::streambuf* original = std::cout.rdbuf(captured.rdbuf());
    printComputationData(set, options);
    std::cout.rdbuf(original);
    EXPECT_EQ(captured.str(), "Solver parameters: 1e-06, 0.001, 100, 1e+10\n"
                              "Mesh size: 100, 100\n"
                              "Parametrization: hyperboloid parametrization\n"
                              "Param. rages: -10 to 10, 0 to 1\n"
                              "K:\n1 0 0.5 \n0 1.5 0.6 \n0.5 0.6 1.2 \n"
                              "uHat:\n0.7 -0.4 0.6\n"
                              "vHat:\n0 0 1\n");
}

// A file written in pieces as the lengths become known has the bytes of the file written at once: for
// one piece, single lines and uneven runs (NaN, -1, +inf, tiny and huge values among them).
TEST(CriticalLengthFileWriter, AFileWrittenInPiecesIsTheFileWrittenAtOnce)
{
    SolutionSet solutionSet;
    // A 20 x 15 mesh gives 21 x 16 = 336 nodes.
    solutionSet.setMeshParameters(20, 15);
    solutionSet.computeData();
    int const numPoints = solutionSet.getNumPoints();
    std::vector<double> lengths(static_cast<size_t>(numPoints));
    for (int index = 0; index < numPoints; ++index)
        lengths[index] = std::ldexp(1.0 + index / 7.0, index % 61 - 30);
    lengths[3] = NAN;
    lengths[4] = -1.0;
    lengths[5] = INFINITY;
    // The smallest positive subnormal double, to test that the writer keeps it.
    lengths[6] = 5e-324;
    const std::string whole = tempPath("whole.txt");
    ASSERT_TRUE(writeCriticalLengthData(whole, SOLVER_OPTIONS, solutionSet, lengths.data()));
    // Each list holds the ends of consecutive pieces: one piece, then single lines, then runs that
    // include empty pieces [0, 0) and [17, 17).
    const std::vector<std::vector<int>> splits = {{numPoints}, {1, 2, 3, numPoints}, {0, 17, 17, 200, numPoints}};
    for (std::vector<int> const& ends : splits) {
        const std::string pieces = tempPath("pieces.txt");
        CriticalLengthFileWriter writer;
        // open writes everything before the lengths, and each append adds the nodes from begin up
        // to, but not including, end.
        ASSERT_TRUE(writer.open(pieces, SOLVER_OPTIONS, solutionSet));
        int begin = 0;
        for (int end : ends) {
            writer.append(lengths.data(), begin, end);
            begin = end;
        }
        // The write is judged at close, and error() gives the reason on failure.
        ASSERT_TRUE(writer.close()) << writer.error();
        EXPECT_EQ(readFile(pieces), readFile(whole)) << ends.size() << " pieces";
    }
}

// A file that cannot be created is refused at open() with the system's reason.
TEST(CriticalLengthFileWriter, AFileThatCannotBeCreatedIsRefusedWithTheReason)
{
    SolutionSet solutionSet;
    solutionSet.setMeshParameters(3, 3);
    solutionSet.computeData();
    CriticalLengthFileWriter writer;
    // The folder does not exist, so open fails and error() holds the system's message for that.
    EXPECT_FALSE(writer.open("/nonexistent-quelmar-folder/lengths.txt", SOLVER_OPTIONS, solutionSet));
    EXPECT_EQ(writer.error(), "No such file or directory");
    // After a failed open, close reports failure as well.
    EXPECT_FALSE(writer.close());
}
