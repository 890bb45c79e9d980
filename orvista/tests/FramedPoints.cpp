/*
 * Reads a file from the test data directory into parallel point and frame lists. The first three
 * numbers of a line form a point and the last four form a quaternion. Blank lines, '#' lines and
 * lines without seven readable numbers are skipped, so the two lists stay the same length.
 */
#include "FramedPoints.h"

#include <fstream>
#include <sstream>

FramedPoints loadFramedPoints(std::string const& fileName)
{
    FramedPoints data;
    std::ifstream in(std::string(QUELMAR_TEST_DATA_DIR) + "/" + fileName);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        double v[7];
        for (double& value : v)
            fields >> value;
        if (!fields)
            continue;
        data.points.emplace_back(v[0], v[1], v[2]);
        data.frames.emplace_back(v[3], v[4], v[5], v[6]);
    }
    return data;
}
