/*
 * Checks and repairs the four computation options against fixed ranges. Each option has an
 * OptionRange giving its bounds and replacement values. correct() applies those ranges in place
 * and reports which options changed, while findRefusal() only tests them, in the same member
 * order, and describes the first failure. fromArray and toArray map to and from the ordered
 * four-value form that files and the wire use.
 */
#include "ComputationOptions.h"

#include <cfloat>
#include <sstream>

double const ComputationOptions::MIN_IVP_ACCURACY = 1e-14;
double const ComputationOptions::MAX_IVP_ACCURACY = 0.1;
double const ComputationOptions::MAX_ZERO_MARGIN = 0.01;
double const ComputationOptions::MIN_MAX_LENGTH = 1.0;
double const ComputationOptions::MIN_MAX_DET = 10.0;

namespace {

// One option's valid range [min, max] and what replaces a value below or above it.
struct OptionRange
{
    char const* name;
    double min;
    double max;
    double belowReplacement;
    double aboveReplacement;

    // Every comparison with NaN is false, so NaN is never contained.
    bool contains(double value) const { return value >= min && value <= max; }

    // Replaces a value outside the range; true when it did. NaN counts as below.
    bool correct(double& value) const
    {
        if (contains(value))
            return false;
        // NaN fails value > max, so it takes belowReplacement; an infinite maximal determinant
        // exceeds DBL_MAX and takes aboveReplacement, 1e60, while a maximal determinant of 5
        // becomes 10.
        value = value > max ? aboveReplacement : belowReplacement;
        return true;
    }

    std::string describe() const
    {
        std::ostringstream text;
        // Open-ended ranges use DBL_MAX as their max, so they are described by their lower bound
        // alone; an infinity still lies outside them.
        if (max == DBL_MAX)
            text << "a finite number of at least " << min;
        else
            text << "[" << min << ", " << max << "]";
        return text.str();
    }
};

OptionRange const IVP_ACCURACY_RANGE{"IVP accuracy", ComputationOptions::MIN_IVP_ACCURACY,
                                     ComputationOptions::MAX_IVP_ACCURACY, ComputationOptions::DEFAULT_IVP_ACCURACY,
                                     ComputationOptions::DEFAULT_IVP_ACCURACY};
OptionRange const ZERO_MARGIN_RANGE{"zero margin", 0.0, ComputationOptions::MAX_ZERO_MARGIN,
                                    ComputationOptions::DEFAULT_ZERO_MARGIN, ComputationOptions::DEFAULT_ZERO_MARGIN};
OptionRange const MAX_LENGTH_RANGE{"maximal length", ComputationOptions::MIN_MAX_LENGTH, DBL_MAX,
                                   ComputationOptions::DEFAULT_MAX_LENGTH, ComputationOptions::DEFAULT_MAX_LENGTH};
// The one range whose replacements differ: a maximal determinant of 3 becomes the minimum, 10, and
// an infinite one becomes the default, 1e60.
OptionRange const MAX_DET_RANGE{"maximal determinant", ComputationOptions::MIN_MAX_DET, DBL_MAX,
                                ComputationOptions::MIN_MAX_DET, ComputationOptions::DEFAULT_MAX_DET};
}

ComputationOptions ComputationOptions::fromArray(double const* values)
{
    // Expects values to hold at least COUNT entries, in member order.
    return ComputationOptions{values[0], values[1], values[2], values[3]};
}

std::array<double, ComputationOptions::COUNT> ComputationOptions::toArray() const
{
    return {ivpAccuracy, zeroMargin, maxLength, maxDet};
}

ComputationOptions::Corrections ComputationOptions::correct()
{
    Corrections corrections;
    corrections.ivpAccuracy = IVP_ACCURACY_RANGE.correct(ivpAccuracy);
    corrections.zeroMargin = ZERO_MARGIN_RANGE.correct(zeroMargin);
    corrections.maxLength = MAX_LENGTH_RANGE.correct(maxLength);
    corrections.maxDet = MAX_DET_RANGE.correct(maxDet);
    return corrections;
}

std::string ComputationOptions::findRefusal() const
{
    // Same order as correct() and the file layout, so the option reported is the first invalid one
    // as the file lists them.
    std::pair<OptionRange const*, double> const options[] = {{&IVP_ACCURACY_RANGE, ivpAccuracy},
                                                             {&ZERO_MARGIN_RANGE, zeroMargin},
                                                             {&MAX_LENGTH_RANGE, maxLength},
                                                             {&MAX_DET_RANGE, maxDet}};
    for (auto const& option : options) {
        if (option.first->contains(option.second))
            continue;
        std::ostringstream text;
        text << option.first->name << " " << option.second << " is outside its valid range, "
             << option.first->describe();
        return text.str();
    }
    return std::string();
}
