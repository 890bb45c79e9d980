/*
 * Tests the batch computation end to end. BatchCommandLine parses the arguments, and
 * BatchComputation runs a parameter file's mesh, writing the critical-length file and an optional
 * fields CSV; its helpers format the progress and summary lines. The fixture gives each test a
 * temporary folder and runs the computation in-process, capturing standard output and keeping the
 * error stream. Expected values are recomputed with SolutionSet and computeCriticalLength for the
 * default rod, which the small mesh file holds. Hostile inputs are made by replacing exact
 * substrings of that file.
 */
#include "BatchCommandLine.h"
#include "BatchComputation.h"
#include "ComputationParameterFile.h"
#include "CriticalLength.h"
#include "SolutionSet.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set by the build: the folder of the test's parameter files.
const std::string DATA_DIR = QUELMAR_TEST_DATA_DIR;
// A 6 x 5 mesh (42 points) of the default rod with maximal length 3.
const std::string SMALL_MESH = DATA_DIR + "/small-mesh.txt";

// Empty when the file cannot be opened, so two missing files would compare equal; the thread test
// checks for this.
std::string readFile(std::string const& name)
{
    std::ifstream file(name);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// A trailing separator yields no empty last part: "a\nb\n" gives two parts. That is why a CSV with
// a header and 42 rows splits into 43.
std::vector<std::string> split(std::string const& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

class BatchComputationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops the test before any path is built from a folder that could not be made.
        ASSERT_TRUE(folder.isValid());
        directory = folder.path();
    }

    // The names in the test's folder, used to show that a run leaves no temporaries behind.
    std::vector<std::string> listDirectory() const { return folder.names(); }

    std::string path(std::string const& name) const { return directory + "/" + name; }

    // Runs the program's computation; standard output is captured and dropped, errors kept.
    int run(std::vector<std::string> const& arguments)
    {
        // A parse failure is recorded but the run goes on, so the computation's own error message
        // still shows.
        BatchCommandLine commandLine;
        EXPECT_TRUE(commandLine.parse(arguments)) << commandLine.getError();
        std::ostringstream errors;
        ::testing::internal::CaptureStdout();
        int const status = BatchComputation(errors, false).run(commandLine);
        output = ::testing::internal::GetCapturedStdout();
        errorText = errors.str();
        return status;
    }

    TemporaryFolder folder{"quelmar-batch"};
    std::string directory;
    std::string output;
    std::string errorText;
};

} // namespace

TEST(BatchCommandLineTest, AcceptsTheDocumentedForms)
{
    struct Case
    {
        char const* what;
        std::vector<std::string> arguments;
        int threads;
        char const* fields;
        CriticalLengthMethod method;
    };
    const CriticalLengthMethod certified = CriticalLengthMethod::CERTIFIED;
    // Without --threads the count is 0, and without --fields the name is empty. Options may stand
    // before, between or after the two files, which always come in the order parameter file, then
    // critical-length file.
    const Case cases[] = {
        {"two files", {"in.txt", "out.txt"}, 0, "", certified},
        {"threads and fields before the files",
         {"--threads", "4", "--fields", "f.csv", "in.txt", "out.txt"},
         4,
         "f.csv",
         certified},
        {"options between and after the files",
         {"in.txt", "--fields", "f.csv", "out.txt", "--threads", "1"},
         1,
         "f.csv",
         certified},
        {"integrating method", {"--method", "integrate", "in.txt", "out.txt"}, 0, "", CriticalLengthMethod::INTEGRATE},
        {"certified method named", {"in.txt", "out.txt", "--method", "certified"}, 0, "", certified},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        BatchCommandLine commandLine;
        ASSERT_TRUE(commandLine.parse(c.arguments)) << commandLine.getError();
        EXPECT_FALSE(commandLine.isHelpRequested());
        EXPECT_EQ(commandLine.getThreads(), c.threads);
        EXPECT_EQ(commandLine.getFieldsFile(), c.fields);
        EXPECT_EQ(commandLine.getMethod(), c.method);
        EXPECT_EQ(commandLine.getParameterFile(), "in.txt");
        EXPECT_EQ(commandLine.getCriticalLengthFile(), "out.txt");
    }
    BatchCommandLine help;
    // --help alone parses even though both files are missing.
    EXPECT_TRUE(help.parse({"--help"}));
    EXPECT_TRUE(help.isHelpRequested());
}

TEST(BatchCommandLineTest, RefusesUsageErrors)
{
    struct Case
    {
        char const* what;
        std::vector<std::string> arguments;
        char const* errorMentions;
    };
    // Each error must mention the offending count or text; a thread count of 0 is refused just
    // like a word, a number with trailing text, or 100000.
    const Case cases[] = {
        {"no files", {}, "got 0"},
        {"one file", {"in.txt"}, "got 1"},
        {"three files", {"a", "b", "c"}, "got 3"},
        {"unknown option", {"--fast", "in.txt", "out.txt"}, "--fast"},
        {"threads without value", {"in.txt", "out.txt", "--threads"}, "--threads"},
        {"threads zero", {"--threads", "0", "in.txt", "out.txt"}, "'0'"},
        {"threads not a number", {"--threads", "four", "in.txt", "out.txt"}, "'four'"},
        {"threads with trailing text", {"--threads", "4x", "in.txt", "out.txt"}, "'4x'"},
        {"threads beyond the limit", {"--threads", "100000", "in.txt", "out.txt"}, "'100000'"},
        {"fields without value", {"in.txt", "out.txt", "--fields"}, "--fields"},
        {"method without value", {"in.txt", "out.txt", "--method"}, "--method"},
        {"unknown method", {"--method", "fast", "in.txt", "out.txt"}, "'fast'"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        BatchCommandLine commandLine;
        EXPECT_FALSE(commandLine.parse(c.arguments));
        EXPECT_NE(commandLine.getError().find(c.errorMentions), std::string::npos) << commandLine.getError();
    }
}

TEST(BatchProgressTest, LinesSayCountsRatesAndTimeLeft)
{
    // 250 of 1000 points in 5 s is 50 points/s, so the 750 left take 15 s. With nothing done, the
    // rate is unknown, and so is the time left.
    EXPECT_EQ(BatchComputation::formatProgress(250, 1000, 5.0), "250/1000 points (25.0%), 50.0 points/s, 15 s left");
    EXPECT_EQ(BatchComputation::formatProgress(0, 1000, 0.5), "0/1000 points (0.0%), time left unknown");
    // 961 points in 2 s is 480.5 points/s. One thread is written in the singular, and a fourth
    // argument adds the count over the work bound.
    EXPECT_EQ(BatchComputation::formatSummary(961, 2.0, 8), "961 points in 2.000 s, 480.5 points/s, 8 threads");
    EXPECT_EQ(BatchComputation::formatSummary(16, 0.5, 1), "16 points in 0.500 s, 32.0 points/s, 1 thread");
    EXPECT_EQ(BatchComputation::formatSummary(16, 0.5, 1, 3),
              "16 points in 0.500 s, 32.0 points/s, 1 thread, 3 over the work bound");
}

// Without --threads the host's cores are shared out among the job's processes on that host.
TEST(BatchThreadsTest, RequestedThreadsOrTheHostsCoresSharedOut)
{
    int const cores = static_cast<int>(std::thread::hardware_concurrency());
    const struct
    {
        int requested;
        int processesOnHost;
        int threads;
    } cases[] = {{3, 1, 3}, {3, 4, 3}, {0, 1, cores}, {0, 2, std::max(1, cores / 2)}, {0, 2 * cores, 1}, {0, 0, cores}};
    for (auto const& c : cases)
        EXPECT_EQ(BatchComputation::threadsFor(c.requested, c.processesOnHost), c.threads)
            << c.requested << " threads requested, " << c.processesOnHost << " processes";
}

TEST_F(BatchComputationTest, ComputesAndWritesBothOutputs)
{
    // Two threads, both outputs and the small mesh; the status must be SUCCESS before the outputs
    // are examined.
    ASSERT_EQ(run({"--threads", "2", "--fields", path("fields.csv"), SMALL_MESH, path("lengths.txt")}),
              BatchComputation::SUCCESS)
        << errorText;
    EXPECT_NE(output.find("Mesh size: 6, 5"), std::string::npos) << output;
    // 6 x 5 divisions give 7 x 6 = 42 points.
    EXPECT_NE(output.find("42 points in "), std::string::npos) << output;
    EXPECT_NE(output.find(", 2 threads"), std::string::npos) << output;
    EXPECT_EQ(errorText, "");

    // The critical-length file reads back into a solution set with one value per node.
    SolutionSet expected;
    // The reference uses the same defaults and mesh as the small mesh file, so its nodes match the
    // computed ones index by index.
    expected.setMeshParameters(6, 5);
    expected.computeData();
    double params[CLP_SIZE];
    fillRodParameters(expected, params);
    SolutionSet readBack;
    std::ifstream lengths(path("lengths.txt"));
    ComputationOptions options;
    // The critical-length file begins with the four computation options, followed by the data that
    // readCriticalLengthData reads.
    lengths >> options.ivpAccuracy >> options.zeroMargin >> options.maxLength >> options.maxDet;
    EXPECT_EQ(options.maxLength, 3.0);
    ASSERT_FALSE(SolutionSet::isError(readBack.readCriticalLengthData(lengths).first));
    ASSERT_EQ(readBack.getNumPoints(), 42);
    const std::vector<std::string> rows = split(readFile(path("fields.csv")), '\n');
    // One header row and one row per node: 43 rows.
    ASSERT_EQ(rows.size(), 43u);
    EXPECT_EQ(rows[0], "index,i,j,u1,u2,u3,m1,m2,m3,n1,n2,n3,energy density,critical length,axial force,"
                       "axial moment,theta,rise,mu1,mu2,Lagrangian,dual energy density,lambda1,lambda2,"
                       "dual Lagrangian");
    for (int index = 0; index < 42; ++index) {
        SCOPED_TRACE(::testing::Message() << "index " << index);
        fillHelixParameters(expected, index, params);
        // The same options as the file's option line: IVP accuracy 1e-10, zero margin 1e-10,
        // maximal length 3 and maximal determinant 1e60.
        double const length = computeCriticalLength(params, 1e-10, 1e-10, 3.0, 1e60);
        const std::vector<std::string> columns = split(rows[index + 1], ',');
        // index, i, j and the 22 fields make 25 columns. The fields start at column 3, hence the
        // offset 3 + SolutionSet::CRITICAL_LENGTH.
        ASSERT_EQ(columns.size(), 25u);
        int i, j;
        expected.getMeshIndices(index, i, j);
        EXPECT_EQ(columns[0] + "," + columns[1] + "," + columns[2],
                  std::to_string(index) + "," + std::to_string(i) + "," + std::to_string(j));
        // -1 marks a node without a critical length; both outputs hold NaN for it.
        if (length == -1.0) {
            EXPECT_TRUE(std::isnan(readBack.getCriticalLength(index)));
            EXPECT_EQ(columns[3 + SolutionSet::CRITICAL_LENGTH], "nan");
        } else {
            // The file keeps 9 significant digits; the CSV's 17 digits read back exactly.
            EXPECT_NEAR(readBack.getCriticalLength(index), length, 1e-8 * length);
            EXPECT_EQ(std::stod(columns[3 + SolutionSet::CRITICAL_LENGTH]), length);
        }
        EXPECT_EQ(std::stod(columns[3 + SolutionSet::U3]), expected.getData(SolutionSet::U3)[index]);
    }
    // Only lengths.txt and fields.csv are left: no temporary of either output remains.
    EXPECT_EQ(listDirectory().size(), 2u) << "temporary files left behind";
}

// Each method's lengths are written as that method computes them one by one.
TEST_F(BatchComputationTest, MethodOptionChoosesTheComputation)
{
    SolutionSet expected;
    expected.setMeshParameters(6, 5);
    expected.computeData();
    double params[CLP_SIZE];
    fillRodParameters(expected, params);
    // Both runs write the same f.csv and l.txt, the second overwriting the first.
    for (CriticalLengthMethod method : {CriticalLengthMethod::CERTIFIED, CriticalLengthMethod::INTEGRATE}) {
        SCOPED_TRACE(criticalLengthMethodName(method));
        ASSERT_EQ(
            run({"--method", criticalLengthMethodName(method), "--fields", path("f.csv"), SMALL_MESH, path("l.txt")}),
            0)
            << errorText;
        const std::vector<std::string> rows = split(readFile(path("f.csv")), '\n');
        ASSERT_EQ(rows.size(), 43u);
        for (int index = 0; index < 42; ++index) {
            fillHelixParameters(expected, index, params);
            // The method is passed on, so each column is checked against that method's own
            // one-by-one result.
            double const length = computeCriticalLength(params, 1e-10, 1e-10, 3.0, 1e60, method);
            const std::string column = split(rows[index + 1], ',')[3 + SolutionSet::CRITICAL_LENGTH];
            if (length == -1.0)
                EXPECT_EQ(column, "nan") << "index " << index;
            else
                EXPECT_EQ(std::stod(column), length) << "index " << index;
        }
    }
}

TEST_F(BatchComputationTest, OutputDoesNotDependOnTheNumberOfThreads)
{
    ASSERT_EQ(run({"--threads", "1", "--fields", path("f1.csv"), SMALL_MESH, path("l1.txt")}), 0) << errorText;
    ASSERT_EQ(run({"--threads", "4", "--fields", path("f4.csv"), SMALL_MESH, path("l4.txt")}), 0) << errorText;
    // Both files compared byte for byte: splitting the work over threads must change neither order
    // nor rounding.
    EXPECT_EQ(readFile(path("l1.txt")), readFile(path("l4.txt")));
    EXPECT_EQ(readFile(path("f1.csv")), readFile(path("f4.csv")));
    // Guards against two missing or empty files, which readFile would return as equal empty
    // strings.
    EXPECT_FALSE(readFile(path("l1.txt")).empty());
}

TEST_F(BatchComputationTest, FailuresNameTheFileAndTheReasonAndLeaveNothingBehind)
{
    const std::string missingDirectory = path("missing") + "/out.txt";
    // A usable computation followed by a megabyte of blanks.
    TemporaryFolder elsewhere("quelmar-batch-input");
    const std::string padded = elsewhere.file("padded.txt");
    // The mesh text followed by MAX_SIZE blanks is longer than MAX_SIZE, however short the mesh
    // text is.
    std::ofstream(padded) << readFile(SMALL_MESH) << std::string(ComputationParameterFile::MAX_SIZE, ' ');
    struct Case
    {
        char const* what;
        std::string parameterFile;
        std::string fieldsFile;
        std::string lengthsFile;
        int status;
        std::string named;
        char const* reason;
    };
    // In the huge mesh, 100000 x 100000 divisions give 100001 squared, which is 10000200001
    // points. The directory cases use the test folder itself as an output's name.
    const Case cases[] = {
        {"input missing", path("nothing-here.txt"), "", path("out.txt"), BatchComputation::INPUT_ERROR,
         path("nothing-here.txt"), "No such file or directory"},
        {"input truncated after the ranges", DATA_DIR + "/truncated.txt", "", path("out.txt"),
         BatchComputation::INPUT_ERROR, DATA_DIR + "/truncated.txt", "value 12 (K(0,0)) is missing"},
        {"invalid parametrization type", DATA_DIR + "/wrong-type.txt", "", path("out.txt"),
         BatchComputation::INPUT_ERROR, DATA_DIR + "/wrong-type.txt", "parametrization type 2 is neither 0 nor 1"},
        {"mesh too large", DATA_DIR + "/huge-mesh.txt", "", path("out.txt"), BatchComputation::INPUT_ERROR,
         DATA_DIR + "/huge-mesh.txt", "its 100000 x 100000 mesh has 10000200001 points, more than 4000000"},
        {"rod refused by the parametrization", DATA_DIR + "/refused-rod.txt", "", path("out.txt"),
         BatchComputation::INPUT_ERROR, DATA_DIR + "/refused-rod.txt",
         "K is not symmetric positive definite: K(0,0) = -1 is negative"},
        {"rod that needs correction (k3 below its bound)", DATA_DIR + "/corrected-rod.txt", "", path("out.txt"),
         BatchComputation::INPUT_ERROR, DATA_DIR + "/corrected-rod.txt",
         "rod had to be corrected for the hyperboloid parametrization: K(2,2) = 0.3 would become 0.4901"},
        {"input longer than the limit", padded, "", path("out.txt"), BatchComputation::INPUT_ERROR, padded,
         "longer than 1048576 bytes"},
        {"critical-length file in a missing directory", SMALL_MESH, "", missingDirectory,
         BatchComputation::OUTPUT_ERROR, missingDirectory, "No such file or directory"},
        {"fields file in a missing directory", SMALL_MESH, missingDirectory, path("out.txt"),
         BatchComputation::OUTPUT_ERROR, missingDirectory, "No such file or directory"},
        {"critical-length file is a directory", SMALL_MESH, "", directory, BatchComputation::OUTPUT_ERROR, directory,
         "it is a directory"},
        {"fields file is a directory", SMALL_MESH, directory, path("out.txt"), BatchComputation::OUTPUT_ERROR,
         directory, "it is a directory"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {c.parameterFile, c.lengthsFile};
        // --fields goes first, so the two files keep their positions.
        if (!c.fieldsFile.empty())
            arguments.insert(arguments.begin(), {"--fields", c.fieldsFile});
        EXPECT_EQ(run(arguments), c.status);
        EXPECT_NE(errorText.find("'" + c.named + "'"), std::string::npos) << errorText;
        EXPECT_NE(errorText.find(c.reason), std::string::npos) << errorText;
        // Exactly one newline: the error takes a single line.
        EXPECT_EQ(std::count(errorText.begin(), errorText.end(), '\n'), 1) << errorText;
        // Refused before the computation starts: not even the summary of the input is printed.
        EXPECT_EQ(output, "");
        // Neither a partial output nor a temporary remains; front() is only evaluated when the
        // expectation fails, that is, when the list is not empty.
        EXPECT_TRUE(listDirectory().empty()) << "left behind: " << listDirectory().front();
    }
}

TEST_F(BatchComputationTest, RefusedInputKeepsAnEarlierOutput)
{
    {
        std::ofstream earlier(path("out.txt"));
        earlier << "an earlier result\n";
    }
    EXPECT_EQ(run({DATA_DIR + "/truncated.txt", path("out.txt")}), BatchComputation::INPUT_ERROR);
    // The input is refused before the output is opened, so the earlier file keeps its text.
    EXPECT_EQ(readFile(path("out.txt")), "an earlier result\n");
}

namespace {

// text with the first occurrence of original replaced.
std::string replaced(std::string text, std::string const& original, std::string const& replacement)
{
    // A missing original fails the test, rather than letting an unchanged file pass as a hostile
    // one.
    const size_t start = text.find(original);
    EXPECT_NE(start, std::string::npos) << original;
    if (start != std::string::npos)
        text.replace(start, original.size(), replacement);
    return text;
}

// The small mesh's parameter file with one piece of text replaced.
std::string smallMeshWith(std::string const& original, std::string const& replacement)
{
    return replaced(readFile(SMALL_MESH), original, replacement);
}

// Exact lines of the small mesh file: the options, K's first two columns and vHat. Their spacing
// must match the file for replaced to find them.
const std::string OPTION_LINE = "           1e-10           1e-10               3           1e+60";
const std::string K_COLUMN_0 = "  1.00000000e+00  0.00000000e+00  5.00000000e-01";
const std::string K_COLUMN_1 = "  0.00000000e+00  1.50000000e+00  6.00000000e-01";
const std::string V_HAT_LINE = "  0.00000000e+00  0.00000000e+00  1.00000000e+00";

} // namespace

// Values a file may hold but the computation cannot honour: refused before anything is computed or
// written, with the value named (by option, entry or position) and the reason.
TEST_F(BatchComputationTest, HostileValuesAreRefusedNamingTheValueAndTheReason)
{
    struct Case
    {
        char const* what;
        std::string text;
        char const* reason;
    };
    // A mu1-mu2 rod as the window writes it, but for K(2,2), which that parametrization derives as 0.5.
    const std::string mu1Mu2File = "1e-10 1e-10 3 1e+60\n6 5\n1\n-1 0.12 -1 1\n0.2 0 0\n0 0.3 0\n0 0 0.7\n"
                                   "0.7 -0.4 0.6\n0.3 0.4 8.66025404e-01\n";
    // Values are numbered from 1 in file order: the four options, hDiv and vDiv (5, 6), the type
    // (7), the four ranges (8 ... 11), K column by column (12 ... 20), then uHat (21 ... 23) and
    // vHat. Hence K(1,1) is value 16.
    const Case cases[] = {
        {"IVP accuracy 0", smallMeshWith(OPTION_LINE, "0 1e-10 3 1e+60"),
         "IVP accuracy 0 is outside its valid range, [1e-14, 0.1]"},
        {"negative IVP accuracy", smallMeshWith(OPTION_LINE, "-1e-8 1e-10 3 1e+60"), "IVP accuracy -1e-08 is outside"},
        {"IVP accuracy 10", smallMeshWith(OPTION_LINE, "10 1e-10 3 1e+60"), "IVP accuracy 10 is outside"},
        {"IVP accuracy 1e-20", smallMeshWith(OPTION_LINE, "1e-20 1e-10 3 1e+60"), "IVP accuracy 1e-20 is outside"},
        {"zero margin 1", smallMeshWith(OPTION_LINE, "1e-10 1 3 1e+60"),
         "zero margin 1 is outside its valid range, [0, 0.01]"},
        {"maximal length 0", smallMeshWith(OPTION_LINE, "1e-10 1e-10 0 1e+60"),
         "maximal length 0 is outside its valid range, a finite number of at least 1"},
        {"maximal length -200", smallMeshWith(OPTION_LINE, "1e-10 1e-10 -200 1e+60"), "maximal length -200 is outside"},
        {"maximal determinant 0", smallMeshWith(OPTION_LINE, "1e-10 1e-10 3 0"),
         "maximal determinant 0 is outside its valid range, a finite number of at least 10"},
        {"maximal determinant -1", smallMeshWith(OPTION_LINE, "1e-10 1e-10 3 -1"), "maximal determinant -1 is outside"},
        {"NaN option", smallMeshWith(OPTION_LINE, "nan 1e-10 3 1e+60"),
         "value 1 (IVP accuracy) is 'nan', not a finite number"},
        {"NaN in K", smallMeshWith(K_COLUMN_0, "nan 0 0.5"), "value 12 (K(0,0)) is 'nan', not a finite number"},
        {"infinity in uHat", smallMeshWith("  7.00000000e-01", "-inf"),
         "value 21 (uHat1) is '-inf', not a finite number"},
        {"1e400 in K", smallMeshWith(K_COLUMN_1, "0 1e400 0.6"), "value 16 (K(1,1)) is '1e400', not a finite number"},
        {"a word for vDiv", smallMeshWith("               5\n", "        five\n"),
         "value 6 (vDiv) is 'five', not a whole number"},
        {"asymmetric K", smallMeshWith(K_COLUMN_0, "1 0.3 0.5"), "K is not symmetric: K(0,1) = 0 but K(1,0) = 0.3"},
        {"symmetric K12 that the hyperboloid parametrization sets to 0",
         replaced(smallMeshWith(K_COLUMN_1, "0.3 1.5 0.6"), K_COLUMN_0, "1 0.3 0.5"),
         "K(1,0) = 0.3 cannot be taken by the hyperboloid parametrization, which would use 0"},
        {"vHat (0, 0, 2) for the default rod", smallMeshWith(V_HAT_LINE, "0 0 2"),
         "its rod had to be corrected for the hyperboloid parametrization: vHat3 = 2 would become 1"},
        {"vHat (0, 0, 1e300) for the default rod", smallMeshWith(V_HAT_LINE, "0 0 1e300"),
         "vHat3 = 1e+300 would become 1"},
        {"K = -I",
         replaced(replaced(smallMeshWith(K_COLUMN_0, "-1 0 0"), K_COLUMN_1, "0 -1 0"),
                  "  5.00000000e-01  6.00000000e-01  1.20000000e+00", "0 0 -1"),
         "K is not symmetric positive definite: K(0,0) = -1 is negative"},
        {"k1 = 0", smallMeshWith(K_COLUMN_0, "0 0 0.5"), "K is not symmetric positive definite: K(0,0) = 0 is zero"},
        {"K(2,2) that the mu1-mu2 parametrization derives otherwise", mu1Mu2File,
         "K(2,2) = 0.7 cannot be taken by the mu1, mu2 parametrization, which would use 0.5"},
    };
    // K is written column by column. Replacing only the first column sets K(1,0) to 0.3 while
    // K(0,1) stays 0, which is the asymmetric case. Replacing both columns keeps K symmetric,
    // leaving only the hyperboloid parametrization's rule to refuse it.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream file(path("hostile.txt"));
            file << c.text;
        }
        // Every case reuses hostile.txt, and out.txt must never appear.
        EXPECT_EQ(run({path("hostile.txt"), path("out.txt")}), BatchComputation::INPUT_ERROR);
        EXPECT_NE(errorText.find(c.reason), std::string::npos) << errorText;
        EXPECT_EQ(std::count(errorText.begin(), errorText.end(), '\n'), 1) << errorText;
        EXPECT_EQ(output, "");
        // access fails when out.txt does not exist: not even an empty file was created.
        EXPECT_NE(access(path("out.txt").c_str(), F_OK), 0);
    }
}

// The summary counts the nodes without a critical length, and says why when that is all of them.
TEST_F(BatchComputationTest, SummaryCountsNodesWithoutACriticalLength)
{
    SolutionSet solutionSet;
    // 4 x 4 divisions give 25 points.
    solutionSet.setMeshParameters(4, 4);
    solutionSet.computeData();
    int const numPoints = solutionSet.getNumPoints();
    std::vector<double> lengths(numPoints, 2.5);
    lengths[3] = lengths[7] = lengths[11] = -1;
    solutionSet.setCriticalLengthData(lengths.data());
    EXPECT_EQ(BatchComputation::formatMissingLengths(solutionSet, 1e-10), ", 3 nodes without a critical length");

    std::fill(lengths.begin(), lengths.end(), -1.0);
    solutionSet.setCriticalLengthData(lengths.data());
    // With every length -1, the reason depends on the zero margin. At 1e-10, ten nodes are
    // straight rods. A negative margin makes none straight, so the integration failed everywhere,
    // and a margin of 1e3 makes every node straight.
    EXPECT_EQ(BatchComputation::formatMissingLengths(solutionSet, 1e-10),
              ", 25 nodes without a critical length (10 straight rods within the zero margin, the integration failed "
              "at the 15 others)");
    EXPECT_EQ(BatchComputation::formatMissingLengths(solutionSet, -1),
              ", 25 nodes without a critical length (the integration failed at every node: K, uHat or the parameter "
              "ranges may be too large for the solver)");
    // A zero margin larger than every strain makes every node a straight rod.
    EXPECT_EQ(BatchComputation::formatMissingLengths(solutionSet, 1e3),
              ", 25 nodes without a critical length (every node is a straight rod: u1 and u2 within the zero margin; "
              "are the parameter ranges degenerate?)");
}

// Only a regular file or a new name is written: anything else at an output's name is refused before
// the computation, named, and left as it was.
TEST_F(BatchComputationTest, OutputsThatAreNotRegularFilesAreRefusedUntouched)
{
    {
        std::ofstream earlier(path("earlier.txt"));
        earlier << "an earlier result\n";
    }
    // A FIFO, a link to a regular file and a link to a missing file; each must be refused without
    // being opened, followed or replaced.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink(path("earlier.txt").c_str(), path("link").c_str()), 0);
    ASSERT_EQ(symlink(path("nowhere.txt").c_str(), path("dangling").c_str()), 0);
    struct Case
    {
        char const* what;
        std::vector<std::string> arguments;
        std::string named;
        char const* reason;
    };
    const Case cases[] = {
        {"critical-length file is a FIFO", {SMALL_MESH, path("fifo")}, path("fifo"), "it is a FIFO"},
        {"critical-length file is a symbolic link", {SMALL_MESH, path("link")}, path("link"), "it is a symbolic link"},
        {"critical-length file is a dangling symbolic link",
         {SMALL_MESH, path("dangling")},
         path("dangling"),
         "it is a symbolic link"},
        {"fields file is a FIFO",
         {"--fields", path("fifo"), SMALL_MESH, path("out.txt")},
         path("fifo"),
         "it is a FIFO"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.arguments), BatchComputation::OUTPUT_ERROR);
        EXPECT_NE(errorText.find("cannot write '" + c.named + "': " + c.reason), std::string::npos) << errorText;
        EXPECT_EQ(output, "");
        struct stat status;
        // After every case, each special file is still what it was, and the link's target keeps
        // its text. The dangling link's target was not created, and the folder still holds exactly
        // the four entries made above.
        ASSERT_EQ(lstat(path("fifo").c_str(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode));
        ASSERT_EQ(lstat(path("link").c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode));
        EXPECT_EQ(readFile(path("earlier.txt")), "an earlier result\n");
        EXPECT_NE(access(path("nowhere.txt").c_str(), F_OK), 0);
        EXPECT_EQ(listDirectory().size(), 4u);
    }
}

// A device node at an output's name is refused and left a device. The node is a private copy of the null
// device in the test's own folder, so that a regression could never replace the system's /dev/null.
TEST_F(BatchComputationTest, DeviceNodeOutputIsRefusedUntouched)
{
    // Making the node needs privileges; without them the test is skipped, not failed.
    if (mknod(path("null").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        GTEST_SKIP() << "making a device node needs the right to do so (root)";
    EXPECT_EQ(run({SMALL_MESH, path("null")}), BatchComputation::OUTPUT_ERROR);
    EXPECT_NE(errorText.find("cannot write '" + path("null") + "': it is a device"), std::string::npos) << errorText;
    struct stat status;
    ASSERT_EQ(lstat(path("null").c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    // Only the node itself remains: no temporary was left.
    EXPECT_EQ(listDirectory().size(), 1u);
}

// A temporary left by a run that was killed is removed by the next run for the same output; those
// of a running process, of another output or of another form are left alone.
TEST_F(BatchComputationTest, TemporariesOfEndedRunsForTheSameOutputAreRemoved)
{
    // The child exits at once and is reaped, so its pid names a process that has ended.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string ended = std::to_string(child);
    // getppid() names a process that is still running while the test runs.
    const std::string running = std::to_string(getppid());
    // Kept: a live process's temporary, one for another output, and two whose suffix is not a pid,
    // a dash and a number.
    const std::vector<std::string> kept = {"out.txt.quelmar-tmp-" + running + "-0",
                                           "other.txt.quelmar-tmp-" + ended + "-0", "out.txt.quelmar-tmp-notes",
                                           "out.txt.quelmar-tmp-" + ended + "-x"};
    // Removed: the temporaries of out.txt whose process has ended, whatever their trailing number.
    const std::vector<std::string> removed = {"out.txt.quelmar-tmp-" + ended + "-0",
                                              "out.txt.quelmar-tmp-" + ended + "-17"};
    for (std::string const& name : kept)
        std::ofstream(path(name)) << "partial";
    for (std::string const& name : removed)
        std::ofstream(path(name)) << "partial";

    ASSERT_EQ(run({SMALL_MESH, path("out.txt")}), BatchComputation::SUCCESS) << errorText;
    std::vector<std::string> expected = kept;
    expected.push_back("out.txt");
    std::vector<std::string> names = listDirectory();
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    // Both lists are sorted so that listDirectory's order does not matter.
    EXPECT_EQ(names, expected);
}

// Runs that end without any critical length say so, and why, on their last line.
TEST_F(BatchComputationTest, RunsWithoutAnyCriticalLengthSayWhy)
{
    struct Case
    {
        char const* what;
        std::string text;
        char const* summary;
    };
    // Zeroing the four ranges makes every node a straight rod; scaling uHat by 1e300 makes the
    // integration fail at every node. Both runs still end with SUCCESS.
    const Case cases[] = {
        {"degenerate parameter ranges",
         smallMeshWith(" -1.00000000e+01  1.00000000e+01  0.00000000e+00  1.00000000e+00", "0 0 0 0"),
         "42 nodes without a critical length (every node is a straight rod"},
        {"uHat too large for the solver",
         smallMeshWith("  7.00000000e-01 -4.00000000e-01  6.00000000e-01", "7e300 -4e300 6e300"),
         "42 nodes without a critical length (the integration failed at every node"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path("input.txt")) << c.text;
        EXPECT_EQ(run({path("input.txt"), path("out.txt")}), BatchComputation::SUCCESS) << errorText;
        EXPECT_NE(output.find(c.summary), std::string::npos) << output;
    }
}
