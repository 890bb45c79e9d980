#pragma once

#include <array>
#include <string>

// The four options of a stability computation, named, with their valid ranges and the corrections
// applied before a computation starts. Files and the wire carry them as four doubles in the order of the
// members: IVP accuracy, zero margin, maximal length, maximal determinant.
struct ComputationOptions
{
    static constexpr int COUNT = 4;

    // Which options correct() replaced.
    struct Corrections
    {
        bool ivpAccuracy = false;
        bool zeroMargin = false;
        bool maxLength = false;
        bool maxDet = false;
    };

    // The options a computation takes when none are given.
    static constexpr double DEFAULT_IVP_ACCURACY = 1e-10;
    static constexpr double DEFAULT_ZERO_MARGIN = 1e-10;
    static constexpr double DEFAULT_MAX_LENGTH = 200.0;
    static constexpr double DEFAULT_MAX_DET = 1e60;

    // Smallest IVP accuracy taken: tighter tolerances lie below the rounding of doubles and only make
    // the integrator crawl.
    static double const MIN_IVP_ACCURACY;
    static double const MAX_IVP_ACCURACY;
    static double const MAX_ZERO_MARGIN;
    static double const MIN_MAX_LENGTH;
    static double const MIN_MAX_DET;

    double ivpAccuracy = 0.0;
    double zeroMargin = 0.0;
    double maxLength = 0.0;
    double maxDet = 0.0;

    // The options from COUNT values in the order files and the wire carry them, and back.
    static ComputationOptions fromArray(double const* values);
    std::array<double, COUNT> toArray() const;

    // Replaces options outside their valid ranges: an IVP accuracy outside [1e-14, 0.1] and a zero
    // margin outside [0, 0.01] by their defaults (1e-10), a maximal length below 1 or not finite by
    // its default (200), a maximal determinant below 10 by 10 and an infinite one by its default
    // (1e60). NaN counts as below the range.
    Corrections correct();

    // Why the options cannot be used as they are: the first option outside its valid range, named
    // with its value and the range ("maximal length -200 is outside its valid range, ..."). Empty
    // when all four are valid.
    std::string findRefusal() const;
};
