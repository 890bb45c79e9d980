#include "RequestComputation.h"

#include "AnnouncedShare.h"
#include "ComputationRequest.h"
#include "RequestTask.h"
#include "SolutionSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

const ComputationOptions OPTIONS{1e-10, 1e-10, 200.0, 1e60};

std::unique_ptr<SolutionSet> mu1Mu2Set(int divisions)
{
    std::unique_ptr<SolutionSet> solutionSet(new SolutionSet());
    solutionSet->setParametrizType(SolutionSet::MU1MU2_PARAMETRIZ);
    solutionSet->setMeshParameters(divisions, divisions + 7);
    solutionSet->computeData();
    return solutionSet;
}

// Every field of built is that of reference, bit for bit.
void expectSameFields(SolutionSet const& reference, SolutionSet const& built, char const* label)
{
    ASSERT_EQ(built.getNumPoints(), reference.getNumPoints()) << label;
    for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f) {
        auto const field = static_cast<SolutionSet::DataField>(f);
        EXPECT_EQ(std::memcmp(reference.getData(field), built.getData(field),
                              sizeof(double) * static_cast<size_t>(reference.getNumPoints())),
                  0)
            << label << ", " << SolutionSet::DATA_FIELD_NAMES[f];
    }
}

} // namespace

// A request's solution set is built on the server's worker threads with the fields of the model's one
// pass; while another request computes on those threads it is built beside them, without waiting for
// that computation's end.
TEST(RequestComputation, BuildsTheModelsSolutionSetOnItsWorkersOrBesideARunningComputation)
{
    RequestComputation computation(3);
    const std::unique_ptr<SolutionSet> reference = mu1Mu2Set(90);
    const ComputationRequest request = ComputationRequest::describe(*reference, OPTIONS);
    const std::unique_ptr<SolutionSet> onWorkers = computation.buildSolutionSet(request);
    ASSERT_NE(onWorkers, nullptr);
    expectSameFields(*reference, *onWorkers, "on the workers");

    // A computation of a few seconds holds the workers until the build beside it has returned.
    const std::unique_ptr<SolutionSet> longSet = mu1Mu2Set(300);
    const ComputationRequest longRequest = ComputationRequest::describe(*longSet, OPTIONS);
    std::atomic<bool> computing{false};
    std::atomic<bool> built{false};
    std::atomic<bool> gaveUp{false};
    auto const start = std::chrono::steady_clock::now();
    std::thread running([&] {
        RequestTask task(computation, longRequest);
        if (!task.buildSolutionSet())
            return;
        AnnouncedShare(task).run(
            [&](double) {
                computing = true;
                // Only against a hang: a build that waited for the workers would wait for this.
                if (!built && std::chrono::steady_clock::now() - start > std::chrono::seconds(120))
                    gaveUp = true;
                return built || gaveUp;
            },
            [] { return false; });
    });
    while (!computing)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::unique_ptr<SolutionSet> beside = computation.buildSolutionSet(request);
    built = true;
    running.join();
    EXPECT_FALSE(gaveUp) << "the build waited for the running computation";
    ASSERT_NE(beside, nullptr);
    expectSameFields(*reference, *beside, "beside a computation");
}
