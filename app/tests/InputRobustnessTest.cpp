// Damaged input from outside: computation-parameter and critical-length files, the batch program's
// command line and files, and the computation server's replies. Each reader must survive every
// mutation of a valid input, answer with its success or error status, and on an error leave the
// solution set as it was (or, where documented, with the values read before the failure applied and
// the whole set still consistent). QUELMAR_FUZZ_ITERATIONS raises the number of mutations.
#include "BatchCommandLine.h"
#include "BatchComputation.h"
#include "ComputationFiles.h"
#include "ComputeThread.h"
#include "LoopbackServer.h"
#include "ParallelCriticalLengths.h"
#include "SolutionSet.h"
#include "TemporaryFolder.h"
#include "TextMutator.h"
#include "ThreadEnd.h"
#include "ViewerLayoutFile.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string DATA_DIR = QUELMAR_TEST_DATA_DIR;
const ComputationOptions SOLVER_OPTIONS{1e-9, 1e-11, 150.0, 1e50};
double const STORED_LENGTH = 7.25;
int const NUM_PARAMS = 19;

std::string readFile(std::string const& name)
{
    std::ifstream file(name);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

void writeFile(std::string const& name, std::string const& content)
{
    std::ofstream file(name, std::ios::out | std::ios::trunc | std::ios::binary);
    file << content;
}

// Bitwise equality, so that NaN fields compare equal to themselves.
bool sameBits(double const* a, double const* b, int count)
{
    return std::memcmp(a, b, sizeof(double) * static_cast<size_t>(count)) == 0;
}

// Everything a reader may change: configuration, every field and the field ranges.
struct Snapshot
{
    int hDiv;
    int vDiv;
    int type;
    double params[NUM_PARAMS];
    std::vector<std::vector<double>> fields;
    std::vector<double> ranges;

    explicit Snapshot(SolutionSet const& solutionSet)
        : hDiv(solutionSet.getHDiv()), vDiv(solutionSet.getVDiv()), type(solutionSet.getParametrizType())
    {
        solutionSet.getComputationParameters(params);
        int const numPoints = solutionSet.getNumPoints();
        for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f) {
            double const* field = solutionSet.getData(static_cast<SolutionSet::DataField>(f));
            // Reads every node: an array shorter than the mesh is an ASan report here.
            fields.emplace_back(field, field + numPoints);
            double min = 0.0, max = 0.0;
            solutionSet.getDataFieldRange(static_cast<SolutionSet::DataField>(f), min, max);
            ranges.push_back(min);
            ranges.push_back(max);
        }
    }

    bool operator==(Snapshot const& other) const
    {
        if (hDiv != other.hDiv || vDiv != other.vDiv || type != other.type
            || !sameBits(params, other.params, NUM_PARAMS) || ranges.size() != other.ranges.size()
            || !sameBits(ranges.data(), other.ranges.data(), static_cast<int>(ranges.size())))
            return false;
        for (size_t f = 0; f < fields.size(); ++f)
            if (fields[f].size() != other.fields[f].size()
                || !sameBits(fields[f].data(), other.fields[f].data(), static_cast<int>(fields[f].size())))
                return false;
        return true;
    }
};

// The solution set after any reader call, successful or not: a mesh within bounds, a valid
// parametrization and fields that cover every node.
void expectConsistent(SolutionSet const& solutionSet)
{
    EXPECT_GE(solutionSet.getHDiv(), 3);
    EXPECT_GE(solutionSet.getVDiv(), 3);
    EXPECT_LE(solutionSet.getNumPoints(), SolutionSet::MAX_NUM_POINTS);
    EXPECT_EQ(solutionSet.getNumPoints(), (solutionSet.getHDiv() + 1) * (solutionSet.getVDiv() + 1));
    EXPECT_TRUE(SolutionSet::isParametrizValid(solutionSet.getParametrizType()));
    Snapshot const reachable(solutionSet);
    EXPECT_EQ(reachable.fields[SolutionSet::CRITICAL_LENGTH].size(), static_cast<size_t>(solutionSet.getNumPoints()));
}

// A small solution set with a critical length at every node, so that a reader that touches the
// lengths shows.
void prepare(SolutionSet& solutionSet, int hDiv, int vDiv)
{
    solutionSet.setMeshParameters(hDiv, vDiv);
    solutionSet.computeData();
    for (int index = 0; index < solutionSet.getNumPoints(); ++index)
        solutionSet.setCriticalLength(index, STORED_LENGTH + index);
}

// How many mutated inputs were taken and how many refused: a test whose mutations are all refused
// (or all harmless) would not exercise the reader.
struct Outcomes
{
    int taken = 0;
    int refused = 0;
    void count(bool wasTaken) { ++(wasTaken ? taken : refused); }
    void expectBoth() const
    {
        EXPECT_GT(taken, 0) << "no mutated input was taken";
        EXPECT_GT(refused, 0) << "no mutated input was refused";
    }
};

// A critical-length file as the program writes it, of the given solution set.
std::string criticalLengthText(SolutionSet& solutionSet, TemporaryFolder const& directory)
{
    std::string const name = directory.file("written.txt");
    EXPECT_TRUE(writeCriticalLengthData(name, SOLVER_OPTIONS, solutionSet, nullptr));
    return readFile(name);
}

// The critical-length file reader after the window's own reading of the option line: up to four
// numbers, stopping at the first that is none.
SolutionSet::ParamUpdateStatus readAfterOptions(SolutionSet& solutionSet, std::string const& text)
{
    std::istringstream stream(text);
    double option = 0.0;
    for (int k = 0; k < 4 && stream.good(); ++k)
        stream >> option;
    return solutionSet.readCriticalLengthData(stream);
}

// Checks one reader outcome against the rule for its status.
void expectStatusRule(SolutionSet::ParamStatus status, Snapshot const& before, SolutionSet const& after)
{
    Snapshot const now(after);
    switch (status) {
    case SolutionSet::PS_WRONG_PARAMETRIZ_TYPE:
    case SolutionSet::PS_WRONG_U_SURFACE_TYPE:
    case SolutionSet::PS_K_NOT_SPD:
        EXPECT_TRUE(now == before) << "a refused rod changed the solution set";
        break;
    case SolutionSet::PS_DATA_NOT_READ:
        // Either refused before anything changed, or stopped in the lengths after the header applied.
        expectConsistent(after);
        break;
    case SolutionSet::PS_CORRECT_CHANGED:
        expectConsistent(after);
        break;
    default:
        ADD_FAILURE() << "unexpected status " << status;
    }
}

TEST(InputRobustnessTest, MutatedCriticalLengthFilesAreReadOrRefused)
{
    TemporaryFolder directory("quelmar-robustness");
    ASSERT_TRUE(directory.isValid());
    SolutionSet source;
    prepare(source, 6, 5);
    std::vector<std::string> const originals = {criticalLengthText(source, directory),
                                                readFile(DATA_DIR + "/criticalLengths3x3.txt")};
    ASSERT_FALSE(originals[1].empty());

    SolutionSet solutionSet;
    TextMutator mutator(20261216);
    int const iterations = TextMutator::iterations(300);
    Outcomes outcomes;
    for (int n = 0; n < iterations; ++n) {
        std::string const text = mutator.mutate(originals[static_cast<size_t>(n) % originals.size()]);
        prepare(solutionSet, 4 + n % 3, 4);
        Snapshot const before(solutionSet);
        SolutionSet::ParamUpdateStatus const status = readAfterOptions(solutionSet, text);
        SCOPED_TRACE("iteration " + std::to_string(n));
        expectStatusRule(status.first, before, solutionSet);
        outcomes.count(status.first == SolutionSet::PS_CORRECT_CHANGED);
        if (HasFailure())
            FAIL() << "input:\n" << text.substr(0, 2000);
    }
    outcomes.expectBoth();
}

TEST(InputRobustnessTest, MutatedComputationParameterFilesAreReadOrRefused)
{
    TemporaryFolder directory("quelmar-robustness");
    ASSERT_TRUE(directory.isValid());
    std::string const name = directory.file("parameters.txt");
    std::vector<std::string> const originals = {readFile(DATA_DIR + "/small-mesh.txt"),
                                                readFile(DATA_DIR + "/criticalLengths3x3.txt")};
    // Few enough nodes that no mutated mesh is ever computed at length.
    int const maxPoints = 2000;

    SolutionSet solutionSet;
    TextMutator mutator(4242);
    int const iterations = TextMutator::iterations(300);
    Outcomes outcomes;
    for (int n = 0; n < iterations; ++n) {
        std::string const text = mutator.mutate(originals[static_cast<size_t>(n) % originals.size()]);
        writeFile(name, text);
        prepare(solutionSet, 5, 4);
        ComputationOptions options{-2, -2, -2, -2};
        bool const read = readDataForComputation(name, options, maxPoints, solutionSet);
        SCOPED_TRACE("iteration " + std::to_string(n));
        expectConsistent(solutionSet);
        outcomes.count(read);
        if (read) {
            EXPECT_LE(solutionSet.getNumPoints(), maxPoints);
            // Every node was computed afresh: no stored length survives a successful read.
            EXPECT_TRUE(std::isnan(solutionSet.getCriticalLength(0)));
        }
        if (HasFailure())
            FAIL() << "input:\n" << text.substr(0, 2000);
    }
    outcomes.expectBoth();
}

// Headers whose mesh size is far out of range: refused with the error status, nothing changed.
TEST(InputRobustnessTest, OutOfRangeMeshSizesAreRefusedUnchanged)
{
    struct Case
    {
        char const* what;
        char const* mesh;
    };
    Case const cases[] = {
        {"largest int along H", "2147483647 5"},
        {"largest int along V", "5 2147483647"},
        {"product beyond the node limit", "100000 100000"},
        {"beyond int", "2147483648 5"},
        {"negative beyond int", "-2147483649 5"},
    };
    std::string const original = readFile(DATA_DIR + "/criticalLengths3x3.txt");
    size_t const meshStart = original.find("3               3");
    ASSERT_NE(meshStart, std::string::npos);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = original;
        text.replace(meshStart, std::strlen("3               3"), c.mesh);
        SolutionSet solutionSet;
        prepare(solutionSet, 4, 4);
        Snapshot const before(solutionSet);
        EXPECT_EQ(readAfterOptions(solutionSet, text).first, SolutionSet::PS_DATA_NOT_READ);
        EXPECT_TRUE(Snapshot(solutionSet) == before);
    }
}

// Whether a parameter file describes a rod or ranges far from the fixture's scales. Such files are
// valid, but their stiff equations take minutes per node (K3 = 1.2e6 alone keeps the fixture's 42
// nodes busy for over a minute), so the batch run skips them; the reader tests above cover them.
bool isFarFromFixtureScale(std::string const& fileName)
{
    SolutionSet scratch;
    ComputationOptions options;
    if (!readDataForComputation(fileName, options, SolutionSet::MAX_NUM_POINTS, scratch))
        return false;
    double params[NUM_PARAMS];
    scratch.getComputationParameters(params);
    double const largest = 100.0;
    double const smallestDiagonal = 0.01;
    for (double value : params)
        if (!(std::fabs(value) <= largest))
            return true;
    return !(params[4] >= smallestDiagonal && params[8] >= smallestDiagonal && params[12] >= smallestDiagonal);
}

TEST(InputRobustnessTest, BatchProgramSurvivesMutatedParameterFiles)
{
    TemporaryFolder directory("quelmar-robustness");
    ASSERT_TRUE(directory.isValid());
    std::string const input = directory.file("input.txt");
    std::string const output = directory.file("lengths.txt");
    std::string const original = readFile(DATA_DIR + "/small-mesh.txt");
    // The option line stays intact: a mutated maximal length or accuracy could ask for a computation of
    // hours.
    size_t const optionsEnd = original.find('\n') + 1;
    ASSERT_GT(optionsEnd, 1u);

    TextMutator mutator(777);
    int const iterations = TextMutator::iterations(60);
    Outcomes outcomes;
    for (int n = 0; n < iterations; ++n) {
        std::string const text = original.substr(0, optionsEnd) + mutator.mutate(original.substr(optionsEnd));
        writeFile(input, text);
        unlink(output.c_str());
        if (isFarFromFixtureScale(input))
            continue;
        BatchCommandLine commandLine;
        ASSERT_TRUE(commandLine.parse({"--threads", "2", input, output}));
        std::ostringstream errors;
        int const status = BatchComputation(errors, false).run(commandLine);
        SCOPED_TRACE("iteration " + std::to_string(n));
        outcomes.count(status == BatchComputation::SUCCESS);
        if (status == BatchComputation::SUCCESS) {
            // What the program wrote reads back as a complete critical-length file.
            SolutionSet readBack;
            EXPECT_EQ(readAfterOptions(readBack, readFile(output)).first, SolutionSet::PS_CORRECT_CHANGED);
        } else {
            EXPECT_EQ(status, BatchComputation::INPUT_ERROR) << errors.str();
            EXPECT_NE(access(output.c_str(), F_OK), 0) << "a refused input left an output file";
            std::string const message = errors.str();
            EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        }
        if (HasFailure())
            FAIL() << "input:\n" << text.substr(0, 2000);
    }
    outcomes.expectBoth();
}

// The refusal message of a mesh at the int limit counts its nodes without overflowing.
TEST(InputRobustnessTest, BatchProgramNamesTheNodeCountOfAHugeMesh)
{
    TemporaryFolder directory("quelmar-robustness");
    ASSERT_TRUE(directory.isValid());
    std::string const input = directory.file("input.txt");
    std::string text = readFile(DATA_DIR + "/small-mesh.txt");
    size_t const meshStart = text.find("6               5");
    ASSERT_NE(meshStart, std::string::npos);
    text.replace(meshStart, std::strlen("6               5"), "2147483647 5");
    writeFile(input, text);
    BatchCommandLine commandLine;
    ASSERT_TRUE(commandLine.parse({input, directory.file("lengths.txt")}));
    std::ostringstream errors;
    EXPECT_EQ(BatchComputation(errors, false).run(commandLine), BatchComputation::INPUT_ERROR);
    EXPECT_NE(errors.str().find("2147483647 x 5 mesh has 12884901888 points"), std::string::npos) << errors.str();
}

TEST(InputRobustnessTest, MutatedCommandLinesAreParsedOrRefused)
{
    std::vector<std::string> const pool = {"--threads", "--fields", "-h",
                                           "--help",    "-",        "--",
                                           "",          "a.txt",    "b.txt",
                                           "4",         "0",        "-1",
                                           "1025",      "1024",     "99999999999999999999",
                                           "0x10",      " 4",       "4 ",
                                           "+3",        "--thread", std::string(5000, 'x')};
    TextMutator mutator(99);
    std::mt19937 random(12345);
    int const iterations = TextMutator::iterations(2000);
    for (int n = 0; n < iterations; ++n) {
        std::vector<std::string> arguments(std::uniform_int_distribution<size_t>(0, 6)(random));
        for (std::string& argument : arguments) {
            argument = pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(random)];
            if (random() % 4 == 0)
                argument = mutator.mutate(argument);
        }
        BatchCommandLine commandLine;
        bool const parsed = commandLine.parse(arguments);
        SCOPED_TRACE("iteration " + std::to_string(n));
        if (!parsed) {
            EXPECT_FALSE(commandLine.getError().empty());
        } else if (!commandLine.isHelpRequested()) {
            EXPECT_FALSE(commandLine.getParameterFile().empty());
            EXPECT_FALSE(commandLine.getCriticalLengthFile().empty());
            EXPECT_GE(commandLine.getThreads(), 0);
            EXPECT_LE(commandLine.getThreads(), int(ParallelCriticalLengths::MAX_THREADS));
        }
    }
}

double littleEndianDouble(unsigned char const* bytes)
{
    uint64_t bits = 0;
    for (int k = 7; k >= 0; --k)
        bits = (bits << 8) | bytes[k];
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A layout with every key but a broken section header is refused, and refused again when opened a
// second time (Qt's settings cache remembers the parsed file but not its format error).
TEST(InputRobustnessTest, GarbledLayoutIsRefusedEveryTime)
{
    TemporaryFolder directory("quelmar-robustness");
    ASSERT_TRUE(directory.isValid());
    std::string const name = directory.file("layout.ini");
    {
        SolutionSet solutionSet;
        QSettings settings(QString::fromStdString(name), QSettings::IniFormat);
        ViewerLayoutFile::writeWindow(settings, {10, 20, 300, 400});
        ViewerLayoutFile::writeParams(settings, solutionSet);
        ViewerLayoutFile::writeSolver(
            settings, {"1e-10", "1e-10", "200", "1e+60", "0", "1234", "localhost", "certified", 0, QString()});
    }
    std::string const valid = readFile(name);
    struct Case
    {
        char const* what;
        std::string text;
        bool readable;
    };
    Case const cases[] = {
        {"the layout as written", valid, true},
        {"an unclosed section header after it", valid + "\n[helixViewers\n", false},
        {"an unclosed section header before it", "[window\n" + valid, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(name, c.text);
        for (int attempt = 1; attempt <= 3; ++attempt)
            EXPECT_EQ(ViewerLayoutFile::isReadable(QString::fromStdString(name)), c.readable) << "attempt " << attempt;
    }
}

// A loopback exchange takes milliseconds; this only bounds a broken run.
unsigned long const RUN_LIMIT_MS = 20000;

TEST(InputRobustnessTest, MutatedServerRepliesAreTakenOrRefused)
{
    SolutionSet solutionSet;
    prepare(solutionSet, 5, 4);
    int const numPoints = solutionSet.getNumPoints();
    std::vector<unsigned char> valid;
    LoopbackServer::appendLittleEndian(valid, 1);
    for (int index = 0; index < numPoints; ++index)
        LoopbackServer::appendLittleEndian(valid, 0.5 * index);
    LoopbackServer::appendLittleEndian(valid, 2.5);

    TextMutator mutator(31337);
    int const iterations = TextMutator::iterations(40);
    Outcomes outcomes;
    for (int n = 0; n < iterations; ++n) {
        std::vector<unsigned char> reply = mutator.mutateBytes(valid);
        prepare(solutionSet, 5, 4);
        Snapshot const before(solutionSet);
        LoopbackServer server(reply);
        ComputeThread thread(&solutionSet, "127.0.0.1", server.getPort(), SOLVER_OPTIONS.ivpAccuracy,
                             SOLVER_OPTIONS.zeroMargin, SOLVER_OPTIONS.maxLength, SOLVER_OPTIONS.maxDet);
        ThreadEnd end(thread);
        thread.start();
        SCOPED_TRACE("iteration " + std::to_string(n));
        ASSERT_TRUE(end.wait(RUN_LIMIT_MS));
        int const result = thread.getResult();
        bool const complete = reply.size() >= valid.size();
        outcomes.count(result == ComputeThread::NO_ERROR);
        if (result == ComputeThread::NO_ERROR) {
            ASSERT_TRUE(complete) << "a truncated reply was taken";
            EXPECT_EQ(thread.getState(), ComputeThread::FINISHED);
            EXPECT_EQ(std::vector<unsigned char>(reply.begin(), reply.begin() + 4),
                      (std::vector<unsigned char>{1, 0, 0, 0}))
                << "a reply with another acknowledgment than 1 was taken";
            // The lengths are the reply's values as they arrived, -1 meaning none.
            for (int index = 0; index < numPoints; ++index) {
                double const value = littleEndianDouble(reply.data() + 4 + 8 * index);
                double const stored = solutionSet.getCriticalLength(index);
                EXPECT_TRUE(value == -1 ? std::isnan(stored) : sameBits(&value, &stored, 1) || stored == value)
                    << "node " << index;
            }
        } else {
            EXPECT_TRUE(result == ComputeThread::REQUEST_REJECTED || result == ComputeThread::RECEIVE_FAILED
                        || result == ComputeThread::INVALID_RESULTS)
                << "result " << result;
            EXPECT_TRUE(Snapshot(solutionSet) == before) << "a refused reply changed the solution set";
        }
    }
    outcomes.expectBoth();
}

} // namespace
