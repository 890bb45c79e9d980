/*
 * Implements test rod and birod nodes that pass their construction parameters unchanged to the
 * base classes and take all their data in one setData call. Each setData copies the inputs into
 * the base's members, records the result of the base's data check in valid, then regenerates the
 * meshes and returns that result.
 */
#include "TestRods.h"

using mathora::Quaternion;
using mathora::Vector3;

SO_NODE_SOURCE(TestRod);

void TestRod::initClass()
{
    // The check makes repeated initClass calls across tests register the type only once.
    if (getClassTypeId() == SoType::badType())
        SO_NODE_INIT_CLASS(TestRod, SoRod, "SoRod");
}

TestRod::TestRod(double tubeRadius, double ribbonWidth, int slices, int subsegments, bool showTube, bool showRibbon,
                 bool twoSidedRibbon)
    : SoRod(tubeRadius, ribbonWidth, slices, subsegments, showTube, showRibbon, twoSidedRibbon)
{
    SO_NODE_CONSTRUCTOR(TestRod);
}

TestRod::~TestRod() = default;

bool TestRod::setData(std::vector<Vector3<double>> const& points, std::vector<Quaternion<double>> const& frames)
{
    // The vectors are copied, so callers may reuse or discard theirs after the call.
    this->points = points;
    this->frames = frames;
    // The flag is set before generate() so it already reflects the new data when the meshes are
    // rebuilt; generate() runs even when the check fails.
    valid = isDataCorrect();
    generate();
    return valid;
}

SO_NODE_SOURCE(TestBirod);

void TestBirod::initClass()
{
    if (getClassTypeId() == SoType::badType())
        SO_NODE_INIT_CLASS(TestBirod, SoBirod, "SoBirod");
}

TestBirod::TestBirod(double avgTubeRadius, double tubesRadius, double avgRibbonWidth, double ribbonsWidth,
                     double strandXPos, double strandYPos, int slices, int subsegments, bool showAvgTube,
                     bool showTubes, bool showAvgRibbon, bool showRibbons, bool twoSidedRibbon)
    : SoBirod(avgTubeRadius, tubesRadius, avgRibbonWidth, ribbonsWidth, strandXPos, strandYPos, slices, subsegments,
              showAvgTube, showTubes, showAvgRibbon, showRibbons, twoSidedRibbon)
{
    SO_NODE_CONSTRUCTOR(TestBirod);
}

TestBirod::~TestBirod() = default;

bool TestBirod::setData(std::vector<Vector3<double>> const& avgPoints, std::vector<Quaternion<double>> const& avgFrames,
                        std::vector<Vector3<double>> const& strand1Points,
                        std::vector<Quaternion<double>> const& strand1Frames,
                        std::vector<Vector3<double>> const& strand2Points,
                        std::vector<Quaternion<double>> const& strand2Frames)
{
    // All six vectors are replaced together, so the check never sees a mix of old and new strands.
    this->avgPoints = avgPoints;
    this->avgFrames = avgFrames;
    this->strand1Points = strand1Points;
    this->strand1Frames = strand1Frames;
    this->strand2Points = strand2Points;
    this->strand2Frames = strand2Frames;
    // As in TestRod::setData, validity comes first, then regeneration regardless of the result.
    valid = isDataCorrect();
    generate();
    return valid;
}
