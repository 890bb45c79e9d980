#pragma once

#include <string>

// Test oracle for critical lengths, independent of the application's methods: the system matrix A is
// built from its block formulas in multiple precision (MPFR), the six solutions are propagated by a
// Taylor exp(gA) on a fixed grid of step g = 1/128 (smaller where large forces or moments make them turn
// fast), det X is evaluated directly on every grid point
// (no orthonormalisation, no logarithms), and the first sign change is refined by bisection to below
// 1e-16. Solutions grow exponentially and det X is tiny beside its entries, so every grid value is
// certified: the bits lost (log2 of the product of the column norms over |det X|) must stay 64 below
// the working precision; otherwise the node is computed again with twice the precision.
// A root pair closer than g is not seen; the tests' strong cases check such pairs separately.
class CriticalLengthOracle
{
public:
    enum Category { STRAIGHT = 0, INFINITE = 1, MAX_LENGTH = 2, CROSSING = 3, UNCERTIFIED = 4 };

    struct Answer
    {
        Category category;
        double length; // -1, +infinity, the maximal length or the crossing
        int precision; // bits used
    };

    // params: the 21-value parameter block of one helix.
    static Answer compute(double const* params, double zeroMargin, double maxLength, double maxDet);

    static std::string categoryName(Category category);
    static Category categoryOf(double length, double maxLength);

    static double const GRID_STEP; // the largest grid step
    static int const MAX_PRECISION = 4096;
};
