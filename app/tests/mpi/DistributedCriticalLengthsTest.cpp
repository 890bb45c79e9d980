// DistributedCriticalLengths in every process of the job: the same lengths as one process on its
// threads, bit for bit, and as the oracle; a stop on rank 0 ends every process; processes that would
// compute different things compute nothing. Every test is collective: each process runs the same
// computations, and rank 0 checks the gathered results.
#include "DistributedCriticalLengths.h"
#include "MpiSession.h"
#include "ParallelCriticalLengths.h"
#include "ReferenceRods.h"
#include "SolutionSet.h"

#include <gtest/gtest.h>
#include <mpi.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string ORACLE_DIR = std::string(QUELMAR_TEST_DATA_DIR) + "/oracle/";
int const THREADS = 2;

int rank()
{
    int rank = 0;
    if (MpiSession::isActive())
        MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    return rank;
}

int processes()
{
    int size = 1;
    if (MpiSession::isActive())
        MPI_Comm_size(MPI_COMM_WORLD, &size);
    return size;
}

bool sameBits(std::vector<double> const& a, std::vector<double> const& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

std::vector<double> computedAlone(SolutionSet const& solutionSet, ComputationOptions const& options)
{
    std::vector<double> lengths;
    ParallelCriticalLengths(solutionSet, options, THREADS).run(lengths);
    return lengths;
}

} // namespace

// Both reference rods' 30 x 30 meshes, every node.
TEST(DistributedCriticalLengthsTest, EqualsOneProcessBitForBitAndTheOracle)
{
    const struct
    {
        char const* rod;
        char const* oracleFile;
    } cases[] = {{"hyperboloid", "hyperboloid-30.txt"}, {"mu1mu2", "mu1mu2-30.txt"}};
    for (auto const& c : cases) {
        SolutionSet solutionSet;
        ASSERT_TRUE(ReferenceRods::setUp(c.rod, 30, solutionSet));
        DistributedCriticalLengths distributed(solutionSet, ReferenceRods::OPTIONS, THREADS);
        std::vector<double> lengths;
        double const seconds = distributed.run(lengths);
        EXPECT_EQ(distributed.getTotalThreads(), THREADS * processes());
        if (rank() != 0)
            continue;
        EXPECT_GE(seconds, 0.0);
        EXPECT_TRUE(sameBits(lengths, computedAlone(solutionSet, ReferenceRods::OPTIONS))) << c.rod;
        const std::vector<ReferenceRods::Reference> references = ReferenceRods::read(ORACLE_DIR + c.oracleFile);
        ASSERT_EQ(references.size(), lengths.size()) << c.oracleFile;
        for (ReferenceRods::Reference const& reference : references)
            EXPECT_TRUE(ReferenceRods::agrees(lengths[reference.index], reference.length))
                << c.rod << " node " << reference.index << ": " << lengths[reference.index] << ", oracle "
                << reference.length;
    }
}

// The stop flag is read on rank 0 only: the other processes learn of it from rank 0. Stopped before
// the run, no point is computed; stopped at rank 0's first progress call, every point has either its
// full length or none, and every process has returned.
TEST(DistributedCriticalLengthsTest, StopOnRankZeroEndsEveryProcess)
{
    SolutionSet solutionSet;
    ASSERT_TRUE(ReferenceRods::setUp("mu1mu2", 30, solutionSet));
    const std::vector<double> complete = rank() == 0 ? computedAlone(solutionSet, ReferenceRods::OPTIONS)
                                                     : std::vector<double>();
    for (bool stopBefore : {true, false}) {
        std::atomic<bool> stop{stopBefore};
        DistributedCriticalLengths distributed(solutionSet, ReferenceRods::OPTIONS, THREADS,
                                               CriticalLengthMethod::CERTIFIED, &stop);
        std::vector<double> lengths;
        distributed.run(
            lengths, [&stop](int, int, double) { stop = true; }, 0.0);
        if (rank() != 0)
            continue;
        ASSERT_EQ(lengths.size(), complete.size());
        for (size_t index = 0; index < lengths.size(); ++index) {
            if (stopBefore)
                EXPECT_EQ(lengths[index], -1.0) << "node " << index;
            else
                EXPECT_TRUE(lengths[index] == -1.0 || std::memcmp(&lengths[index], &complete[index], 8) == 0)
                    << "node " << index << ": " << lengths[index] << " instead of " << complete[index];
        }
    }
}

// One process with another mesh, other options or another method than rank 0: nothing is computed
// on any process, and every process learns it.
TEST(DistributedCriticalLengthsTest, DifferentComputationsOnTheProcessesComputeNothing)
{
    int const odd = processes() - 1;
    const struct
    {
        char const* what;
        int divisions;
        double zeroMargin;
        CriticalLengthMethod method;
    } cases[] = {{"mesh", 7, 1e-10, CriticalLengthMethod::CERTIFIED},
                 {"zero margin", 6, 2e-10, CriticalLengthMethod::CERTIFIED},
                 {"method", 6, 1e-10, CriticalLengthMethod::INTEGRATE}};
    for (auto const& c : cases) {
        bool const differs = rank() == odd && odd > 0;
        SolutionSet solutionSet;
        ASSERT_TRUE(ReferenceRods::setUp("hyperboloid", differs ? c.divisions : 6, solutionSet));
        const ComputationOptions options{1e-10, differs ? c.zeroMargin : 1e-10, 3.0, 1e60};
        DistributedCriticalLengths distributed(solutionSet, options, THREADS,
                                               differs ? c.method : CriticalLengthMethod::CERTIFIED);
        std::vector<double> lengths;
        double const seconds = distributed.run(lengths);
        if (odd == 0) {
            EXPECT_GE(seconds, 0.0) << c.what;
            continue;
        }
        EXPECT_EQ(seconds, -1.0) << c.what;
        EXPECT_EQ(lengths, std::vector<double>(lengths.size(), -1.0)) << c.what;
    }
}

// A run paused on rank 0 ends once the points handed out are computed; runs that go on from where the
// last one ended give every length as one run does, bit for bit. The pause comes as soon as a run has
// computed a point, so the mesh usually takes many runs; how many depends on how much rank 0's threads
// compute before the other processes answer, so only a process on its own (which does not pause) has a
// known count: one.
TEST(DistributedCriticalLengthsTest, PausedRunsGoOnWhereTheyEndedBitForBit)
{
    SolutionSet solutionSet;
    ASSERT_TRUE(ReferenceRods::setUp("hyperboloid", 30, solutionSet));
    std::vector<double> lengths;
    int first = 0;
    int runs = 0;
    for (int goOn = 1; goOn != 0; ++runs) {
        std::atomic<bool> pause{false};
        DistributedCriticalLengths distributed(solutionSet, ReferenceRods::OPTIONS, THREADS);
        EXPECT_GE(distributed.runFrom(
                      first, &pause, lengths, [&pause](int done, int, double) { pause = done > 0; }, 0.0),
                  0.0);
        if (rank() == 0) {
            // A run that computed nothing would never end the loop.
            int const end = distributed.getEnd();
            EXPECT_GT(end, first);
            goOn = end > first && end < solutionSet.getNumPoints() ? 1 : 0;
            first = end;
        }
        if (processes() > 1)
            MPI_Bcast(&goOn, 1, MPI_INT, 0, MPI_COMM_WORLD);
    }
    if (rank() != 0)
        return;
    EXPECT_TRUE(sameBits(lengths, computedAlone(solutionSet, ReferenceRods::OPTIONS)));
    if (processes() == 1) {
        EXPECT_EQ(runs, 1);
    }
}
