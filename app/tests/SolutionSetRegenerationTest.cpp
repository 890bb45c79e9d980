#include "SolutionSetRegeneration.h"

#include "SolutionSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

// A regeneration shares the rows out over every core: the set it hands over has the fields, ranges and
// closure of one pass on one thread, bit for bit, for both parametrizations (a mesh with more rows than
// cores and an uneven last block).
TEST(SolutionSetRegeneration, HandsOverTheFieldsOfOnePass)
{
    for (SolutionSet::ParametrizType type : {SolutionSet::HYPERBOLOID_PARAMETRIZ, SolutionSet::MU1MU2_PARAMETRIZ}) {
        SolutionSet reference;
        reference.setParametrizType(type);
        reference.setMeshParameters(97, 60);
        reference.computeData();

        std::unique_ptr<SolutionSet> next = reference.copyConfiguration();
        SolutionSetRegeneration regeneration;
        regeneration.start(std::move(next));
        const std::unique_ptr<SolutionSet> regenerated = regeneration.takeResult();
        ASSERT_NE(regenerated, nullptr);
        ASSERT_EQ(regenerated->getNumPoints(), reference.getNumPoints());
        const std::string label = "type " + std::to_string(type);
        for (int f = 0; f < SolutionSet::NUM_DATA_FIELDS; ++f) {
            auto const field = static_cast<SolutionSet::DataField>(f);
            EXPECT_EQ(std::memcmp(reference.getData(field), regenerated->getData(field),
                                  sizeof(double) * static_cast<size_t>(reference.getNumPoints())),
                      0)
                << label << ", " << SolutionSet::DATA_FIELD_NAMES[f];
            double referenceMin = 0, referenceMax = 0, regeneratedMin = 1, regeneratedMax = 1;
            reference.getDataFieldRange(field, referenceMin, referenceMax);
            regenerated->getDataFieldRange(field, regeneratedMin, regeneratedMax);
            EXPECT_EQ(std::memcmp(&referenceMin, &regeneratedMin, sizeof(double)), 0) << label;
            EXPECT_EQ(std::memcmp(&referenceMax, &regeneratedMax, sizeof(double)), 0) << label;
        }
        EXPECT_EQ(regenerated->isClosedAlongH(), reference.isClosedAlongH()) << label;
        EXPECT_EQ(regenerated->isClosedAlongV(), reference.isClosedAlongV()) << label;
    }
}
