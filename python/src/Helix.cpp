#include "Helix.h"

#include "ComputationOptions.h"
#include "HelixSamples.h"

#include <mathora/Matrix3.h>

#include <algorithm>
#include <cmath>

Helix::Helix(SolutionSet const& solutionSet, int index)
{
    for (int field = 0; field < SolutionSet::NUM_DATA_FIELDS; ++field)
        values[field] = solutionSet.getData(static_cast<SolutionSet::DataField>(field))[index];
    fillRodParameters(solutionSet, rodParams);
}

Helix::Helix(SolutionSet& solutionSet, mathora::Vector3<double> const& u)
{
    solutionSet.updateData(values.data(), u);
    fillRodParameters(solutionSet, rodParams);
}

double Helix::computeCriticalLength(ComputationOptions const& options, CriticalLengthMethod method) const
{
    double params[CLP_SIZE];
    std::copy(rodParams, rodParams + CLP_U, params);
    // "u1" ... "n3" are the nine consecutive fields that start at U1, as the parameter block holds them.
    std::copy(values.begin() + SolutionSet::U1, values.begin() + SolutionSet::N3 + 1, params + CLP_U);
    double const length = ::computeCriticalLength(params, options, method);
    return length == -1.0 ? NAN : length;
}

void Helix::sample(double length, int count, std::vector<double>& positions, std::vector<double>& frames) const
{
    // The sampler's points are s_i = i * arcLength / count, i < count: this arc length puts the last one at length.
    const mathora::Vector3<double> u(values[SolutionSet::U1], values[SolutionSet::U2], values[SolutionSet::U3]);
    const HelixSamples samples = sampleHelix(u, length * count / (count - 1), count);
    positions.resize(3 * static_cast<size_t>(count));
    frames.resize(9 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const mathora::Matrix3<double> frame(samples.frames[i]);
        for (int row = 0; row < 3; ++row) {
            positions[3 * i + row] = samples.positions[i][row];
            for (int column = 0; column < 3; ++column)
                frames[9 * i + 3 * row + column] = frame[column][row];
        }
    }
}
