#pragma once

#include <mathora/Quaternion.h>
#include <mathora/Vector3.h>

#include <string>
#include <vector>

// Centre-line points with a frame each.
struct FramedPoints
{
    std::vector<mathora::Vector3<double>> points;
    std::vector<mathora::Quaternion<double>> frames;
};

// Reads "x y z q1 q2 q3 q4" lines from a file of the test data directory ('#' starts a comment line).
FramedPoints loadFramedPoints(std::string const& fileName);
