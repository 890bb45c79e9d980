#pragma once

// Decimal text of doubles, exactly as printf (and so an output stream) writes it, at a fraction of
// its cost: the large files write tens of millions of numbers. Every function writes into out,
// which must have room for MAX_LENGTH characters, and returns the end of what it wrote (no
// terminating zero).
class NumberText
{
public:
    // Longest text of any function below, width padding included.
    static constexpr int MAX_LENGTH = 40;
    // The most significant digits a double carries into text that reads back the same.
    static constexpr int MAX_PRECISION = 17;

    // printf's "%.<precision>g" (an output stream's default format with that precision), for a
    // precision of 1 to MAX_PRECISION; NaN as "nan" or "-nan".
    static char* general(char* out, double value, int precision);
    // printf's "%.<precision>e" (std::scientific with that precision), precision 0 to
    // MAX_PRECISION - 1.
    static char* scientific(char* out, double value, int precision);
    // scientific() right-aligned in width characters (std::setw(width) with std::right), width up
    // to MAX_LENGTH.
    static char* scientific(char* out, double value, int precision, int width);
    // The integer in decimal.
    static char* integer(char* out, long long value);
};
