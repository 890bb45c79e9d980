#pragma once

#include "SolutionSet.h"

// The extent of a data field over the solution set's points, counting finite values only: NaN
// marks a point without a value (no critical length, no Lagrange multiplier at uHat), and the
// solution set's own running range starts at the float limits and lets a "none" of -1 widen it.
struct FieldRange
{
    // False when no point has a finite value; min and max are then 0.
    bool found = false;
    double min = 0.0;
    double max = 0.0;
    // Whether any point has a value at all: a finite one or an infinity (a helix stable at any
    // length has a critical length, +infinity). NaN is no value.
    bool anyValue = false;

    // The finite range of field; critical lengths are read through the solution set's shared
    // access, since a running computation writes them.
    static FieldRange of(SolutionSet const& set, SolutionSet::DataField field);
};
