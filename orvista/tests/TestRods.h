/*
 * Declares test subclasses of the rod and birod nodes that each replace their whole data in one
 * setData call and make the base's generate() public. Their destructors are protected, so
 * instances cannot live on the stack or be deleted directly; they are created with new and
 * released through ref and unref.
 */
#pragma once

#include <orvista/SoBirod.h>
#include <orvista/SoRod.h>

// The smallest concrete rod: takes its data as a whole, checks it and generates its meshes.
class TestRod : public SoRod
{
    SO_NODE_HEADER(TestRod);

public:
    // Registers the class on first use.
    static void initClass();

    // Every argument has a default, so a bare TestRod() builds a tube with a one-sided ribbon.
    TestRod(double tubeRadius = 0.2, double ribbonWidth = 0.6, int slices = 12, int subsegments = 4,
            bool showTube = true, bool showRibbon = true, bool twoSidedRibbon = false);

    // The data's validity.
    bool setData(std::vector<mathora::Vector3<double>> const& points,
                 std::vector<mathora::Quaternion<double>> const& frames);
    using SoRod::generate;

protected:
    ~TestRod() override;
};

// The smallest concrete birod, likewise.
class TestBirod : public SoBirod
{
    SO_NODE_HEADER(TestBirod);

public:
    static void initClass();

    // Every argument has a default, so a bare TestBirod() shows all tubes and ribbons, with a
    // one-sided ribbon.
    TestBirod(double avgTubeRadius = 0.2, double tubesRadius = 0.1, double avgRibbonWidth = 0.5,
              double ribbonsWidth = 0.3, double strandXPos = 0.0, double strandYPos = 1.0, int slices = 12,
              int subsegments = 4, bool showAvgTube = true, bool showTubes = true, bool showAvgRibbon = true,
              bool showRibbons = true, bool twoSidedRibbon = false);

    // Takes the average curve and both strands as point and frame vectors, and returns the
    // validity from the base's check.
    bool setData(std::vector<mathora::Vector3<double>> const& avgPoints,
                 std::vector<mathora::Quaternion<double>> const& avgFrames,
                 std::vector<mathora::Vector3<double>> const& strand1Points,
                 std::vector<mathora::Quaternion<double>> const& strand1Frames,
                 std::vector<mathora::Vector3<double>> const& strand2Points,
                 std::vector<mathora::Quaternion<double>> const& strand2Frames);
    using SoBirod::generate;

protected:
    ~TestBirod() override;
};
