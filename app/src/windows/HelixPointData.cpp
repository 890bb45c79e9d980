/*
 * Reads one mesh point's helix data out of a solution set and turns it into the viewer's text.
 * readHelixPointData fills a HelixPointData from the data arrays, and formatHelixPointData prints
 * it through one printf format, sized by a first measuring call.
 */
#include "HelixPointData.h"

#include "SolutionSet.h"

#include <cstdio>
#include <vector>

using mathora::Vector3;

namespace {

char const* const DATA_FORMAT = "Data at index %d:\n"
                                "u = (%10f, %10f, %10f), |u| = %10f\n"
                                "m = (%10f, %10f, %10f), |m| = %10f\n"
                                "n = (%10f, %10f, %10f), |n| = %10f\n"
                                "l_crit = %-10f\n"
                                "mu1 =    %-10f\n"
                                "mu2 =    %-10f\n"
                                "theta =  %-10f\n"
                                "rise =   %-10f\n";

// No bounds check: index must lie within the mesh, as HelixDialog::setIndex makes sure before
// reading.
double field(SolutionSet const& solutionSet, SolutionSet::DataField f, int index)
{
    return solutionSet.getData(f)[index];
}

// The three components are first, first + 1 and first + 2, so U1, M1 and N1 must each lead three
// consecutive fields.
Vector3<double> vectorField(SolutionSet const& solutionSet, SolutionSet::DataField first, int index)
{
    return Vector3<double>(field(solutionSet, first, index),
                           field(solutionSet, static_cast<SolutionSet::DataField>(first + 1), index),
                           field(solutionSet, static_cast<SolutionSet::DataField>(first + 2), index));
}

} // namespace

HelixPointData readHelixPointData(SolutionSet const& solutionSet, int index)
{
    HelixPointData data;
    data.u = vectorField(solutionSet, SolutionSet::U1, index);
    data.m = vectorField(solutionSet, SolutionSet::M1, index);
    data.n = vectorField(solutionSet, SolutionSet::N1, index);
    // The compute thread may be writing critical lengths meanwhile: read through the shared access.
    data.criticalLength = solutionSet.getCriticalLength(index);
    data.mu1 = field(solutionSet, SolutionSet::MU1, index);
    data.mu2 = field(solutionSet, SolutionSet::MU2, index);
    data.theta = field(solutionSet, SolutionSet::THETA, index);
    data.rise = field(solutionSet, SolutionSet::RISE, index);
    return data;
}

QString formatHelixPointData(int index, HelixPointData const& d)
{
    // Measured first, so that even huge numbers are never cut off.
    auto print = [&](char* buffer, std::size_t size) {
        return std::snprintf(buffer, size, DATA_FORMAT, index, d.u[0], d.u[1], d.u[2], d.u.getNorm(), d.m[0], d.m[1],
                             d.m[2], d.m.getNorm(), d.n[0], d.n[1], d.n[2], d.n.getNorm(), d.criticalLength, d.mu1,
                             d.mu2, d.theta, d.rise);
    };
    // A null buffer of size 0 makes snprintf return the length the text needs, without the
    // terminator; a negative result is an encoding error and gives an empty string.
    int const length = print(nullptr, 0);
    if (length < 0)
        return QString();
    // One more byte for the terminator that snprintf always writes.
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    print(text.data(), text.size());
    // Passing length leaves the terminator out of the string.
    return QString::fromLatin1(text.data(), length);
}
