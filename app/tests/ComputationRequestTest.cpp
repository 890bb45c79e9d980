#include "ComputationRequest.h"
#include "LoopbackServer.h"
#include "SolutionSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

const ComputationOptions OPTIONS{1e-9, 1e-11, 150.0, 1e50};

// A mu1-mu2 solution set on a mesh whose sides differ, so that swapped divisions show.
void setUp(SolutionSet& solutionSet)
{
    solutionSet.setParametrizType(SolutionSet::MU1MU2_PARAMETRIZ);
    solutionSet.setMeshParameters(7, 9);
    solutionSet.computeData();
}

// The request's bytes as the protocol lays them out, built from bit patterns independently of the code.
std::vector<unsigned char> expectedBytes(SolutionSet const& solutionSet)
{
    std::vector<unsigned char> bytes;
    for (double option : {OPTIONS.ivpAccuracy, OPTIONS.zeroMargin, OPTIONS.maxLength, OPTIONS.maxDet})
        LoopbackServer::appendLittleEndian(bytes, option);
    LoopbackServer::appendLittleEndian(bytes, solutionSet.getHDiv());
    LoopbackServer::appendLittleEndian(bytes, solutionSet.getVDiv());
    LoopbackServer::appendLittleEndian(bytes, static_cast<int>(solutionSet.getParametrizType()));
    double rod[19];
    solutionSet.getComputationParameters(rod);
    for (double value : rod)
        LoopbackServer::appendLittleEndian(bytes, value);
    return bytes;
}

} // namespace

TEST(ComputationRequestTest, WireBytesFollowTheProtocolBothWays)
{
    SolutionSet solutionSet;
    setUp(solutionSet);
    const std::vector<unsigned char> expected = expectedBytes(solutionSet);
    ASSERT_EQ(expected.size(), size_t{ComputationRequest::SIZE});

    std::vector<unsigned char> encoded(ComputationRequest::SIZE);
    ComputationRequest::describe(solutionSet, OPTIONS).encode(encoded.data());
    EXPECT_EQ(encoded, expected);

    const ComputationRequest decoded = ComputationRequest::decode(expected.data());
    EXPECT_EQ(decoded.getHDiv(), 7);
    EXPECT_EQ(decoded.getVDiv(), 9);
    EXPECT_EQ(decoded.getParametrizType(), SolutionSet::MU1MU2_PARAMETRIZ);
    EXPECT_EQ(decoded.countPoints(), 80);
    EXPECT_EQ(decoded.getOptions().ivpAccuracy, OPTIONS.ivpAccuracy);
    EXPECT_EQ(decoded.getOptions().zeroMargin, OPTIONS.zeroMargin);
    EXPECT_EQ(decoded.getOptions().maxLength, OPTIONS.maxLength);
    EXPECT_EQ(decoded.getOptions().maxDet, OPTIONS.maxDet);
    std::vector<unsigned char> reencoded(ComputationRequest::SIZE);
    decoded.encode(reencoded.data());
    EXPECT_EQ(reencoded, expected);
}

// The server's solution set is the client's: every field at every node, bit for bit.
TEST(ComputationRequestTest, BuiltSolutionSetEqualsTheDescribedOne)
{
    SolutionSet solutionSet;
    setUp(solutionSet);
    const ComputationRequest request = ComputationRequest::describe(solutionSet, OPTIONS);
    ASSERT_EQ(request.findRefusal(SolutionSet::MAX_NUM_POINTS), "");
    std::unique_ptr<SolutionSet> built = request.buildSolutionSet();
    ASSERT_TRUE(built);
    ASSERT_EQ(built->getNumPoints(), solutionSet.getNumPoints());
    for (int field = 0; field < SolutionSet::NUM_DATA_FIELDS; ++field) {
        auto const f = static_cast<SolutionSet::DataField>(field);
        for (int index = 0; index < solutionSet.getNumPoints(); ++index) {
            double const expected = solutionSet.getData(f)[index];
            double const actual = built->getData(f)[index];
            EXPECT_TRUE(std::memcmp(&expected, &actual, sizeof(double)) == 0
                        || (std::isnan(expected) && std::isnan(actual)))
                << SolutionSet::DATA_FIELD_NAMES[field] << " at " << index;
        }
    }
}

TEST(ComputationRequestTest, RefusalsNameTheirReason)
{
    double const NaN = std::numeric_limits<double>::quiet_NaN();
    SolutionSet solutionSet;
    setUp(solutionSet);
    const std::vector<unsigned char> valid = expectedBytes(solutionSet);
    // Byte offsets: options at 0, mesh at 32, rod and ranges at 44.
    auto setDouble = [](std::vector<unsigned char>& bytes, size_t offset, double value) {
        std::vector<unsigned char> encoded;
        LoopbackServer::appendLittleEndian(encoded, value);
        std::copy(encoded.begin(), encoded.end(), bytes.begin() + offset);
    };
    auto setInt = [](std::vector<unsigned char>& bytes, size_t offset, int value) {
        std::vector<unsigned char> encoded;
        LoopbackServer::appendLittleEndian(encoded, value);
        std::copy(encoded.begin(), encoded.end(), bytes.begin() + offset);
    };
    struct Case
    {
        char const* what;
        std::function<void(std::vector<unsigned char>&)> change;
        int maxPoints;
        char const* reason; // a part of the refusal; empty: accepted
    };
    const Case cases[] = {
        {"as described", [](std::vector<unsigned char>&) {}, 80, ""},
        {"one node over the limit", [](std::vector<unsigned char>&) {}, 79, "mesh 7 x 9 has 80 points, more than 79"},
        {"beyond the model's limit", [&](std::vector<unsigned char>& b) { setInt(b, 32, 2000000); },
         SolutionSet::MAX_NUM_POINTS, "more than 4000000"},
        {"side of 2 divisions", [&](std::vector<unsigned char>& b) { setInt(b, 36, 2); }, 80,
         "has a side of fewer than 3 divisions"},
        {"parametrization type -1", [&](std::vector<unsigned char>& b) { setInt(b, 40, -1); }, 80,
         "unknown parametrization type -1"},
        {"NaN maximal determinant", [&](std::vector<unsigned char>& b) { setDouble(b, 24, NaN); }, 80,
         "maximal determinant nan is outside its valid range"},
        {"infinite range bound", [&](std::vector<unsigned char>& b) { setDouble(b, 44 + 8, INFINITY); }, 80,
         "rod value 1 is inf"},
        {"K not positive definite", [&](std::vector<unsigned char>& b) { setDouble(b, 44 + 8 * 4, -2.0); }, 80,
         "the model does not take the rod as it is: K is not symmetric positive definite!"},
        {"ranges in reverse",
         [&](std::vector<unsigned char>& b) {
             std::vector<unsigned char> low(b.begin() + 44, b.begin() + 52);
             std::copy(b.begin() + 52, b.begin() + 60, b.begin() + 44);
             std::copy(low.begin(), low.end(), b.begin() + 52);
         },
         80, "the model changes rod value 0"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = valid;
        c.change(bytes);
        const std::string refusal = ComputationRequest::decode(bytes.data()).findRefusal(c.maxPoints);
        if (std::string(c.reason).empty())
            EXPECT_EQ(refusal, "");
        else
            EXPECT_NE(refusal.find(c.reason), std::string::npos) << refusal;
    }
}
