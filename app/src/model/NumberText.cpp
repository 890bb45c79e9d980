#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// 128-bit products of a significand and a power of ten (a GCC and Clang extension).
__extension__ typedef unsigned __int128 Wide;

// The largest power of ten by which every 53-bit significand can be multiplied within 128 bits.
constexpr int MAX_EXACT_SCALE = 22;
constexpr int SIGNIFICAND_BITS = 52;
constexpr int EXPONENT_BIAS = 1075;
constexpr int EXPONENT_MASK = 0x7ff;
constexpr double LOG10_OF_2 = 0.30102999566398119521;

constexpr int MAX_SHIFT = 126;

Wide powerOfTen(int exponent)
{
    static auto const table = [] {
        struct Table
        {
            Wide powers[MAX_EXACT_SCALE + 1];
        } result{};
        result.powers[0] = 1;
        for (int k = 1; k <= MAX_EXACT_SCALE; ++k)
            result.powers[k] = result.powers[k - 1] * 10;
        return result;
    }();
    return table.powers[exponent];
}

// floor(log10(2^(52 - shift))) for the shifts roundDigits takes: the decimal exponent of the
// smallest significand at that shift.
int smallestDecimalExponent(int shift)
{
    static auto const table = [] {
        struct Table
        {
            int exponents[MAX_SHIFT + 1];
        } result{};
        for (int k = 0; k <= MAX_SHIFT; ++k)
            result.exponents[k] = static_cast<int>(std::floor((SIGNIFICAND_BITS - k) * LOG10_OF_2));
        return result;
    }();
    return table.exponents[shift];
}

// The count significant decimal digits of the positive finite value x, rounded as printf rounds
// (to nearest, ties to even), as one integer of exactly count digits, and the decimal exponent of
// the first digit. The arithmetic is exact: x = m 2^e is scaled to m 10^s 2^e in 128-bit integers.
// False where that does not reach (subnormal, below about 10^-6, or 2^53 and above): the caller
// then leaves the value to the library.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): what a number is written as, in order
bool roundDigits(double x, int count, uint64_t& digits, int& exponent)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int const biased = static_cast<int>(bits >> SIGNIFICAND_BITS) & EXPONENT_MASK;
    if (biased == 0 || biased == EXPONENT_MASK)
        return false;
    const uint64_t significand = (bits & ((uint64_t(1) << SIGNIFICAND_BITS) - 1)) | (uint64_t(1) << SIGNIFICAND_BITS);
    int const shift = EXPONENT_BIAS - biased;
    if (shift < 0 || shift > MAX_SHIFT)
        return false;
    // x lies in [2^(52 - shift), 2^(53 - shift)): its decimal exponent is this or one more.
    int decimal = smallestDecimalExponent(shift);
    const Wide limit = powerOfTen(count);
    for (;;) {
        int const scale = count - 1 - decimal;
        if (scale < 0 || scale > MAX_EXACT_SCALE)
            return false;
        const Wide scaled = Wide(significand) * powerOfTen(scale);
        Wide rounded = scaled >> shift;
        if (rounded >= limit) {
            ++decimal;
            continue;
        }
        if (shift > 0) {
            const Wide rest = scaled - (rounded << shift);
            const Wide half = Wide(1) << (shift - 1);
            if (rest > half || (rest == half && (rounded & 1) != 0))
                ++rounded;
        }
        if (rounded == limit) {
            rounded = limit / 10;
            ++decimal;
        }
        digits = static_cast<uint64_t>(rounded);
        exponent = decimal;
        return true;
    }
}

// The digits of a number: its significant digits and room for copyDigits to read past them.
constexpr int DIGITS_ROOM = 2 * NumberText::MAX_PRECISION + 2;

// Copies count digits (at most MAX_PRECISION). It always moves MAX_PRECISION bytes, a fixed move
// the compiler inlines; the caller's room (MAX_LENGTH, DIGITS_ROOM) takes the excess.
char* copyDigits(char* out, char const* from, int count)
{
    std::memcpy(out, from, NumberText::MAX_PRECISION);
    return out + count;
}

// The count digits of value, zero-padded, ending just before end; two at a time.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a value, then its digit count
void writeDigitsBefore(char* end, uint32_t value, int count)
{
    static char const pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                "8081828384858687888990919293949596979899";
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, pairs + 2 * (value % 100), 2);
        value /= 100;
    }
    if (count > 0)
        end[-1] = static_cast<char>('0' + value);
}

// The count digits of value into digits. Eight low digits and the high ones are two independent
// chains of divisions, which the processor runs side by side.
void writeDigits(char* digits, uint64_t value, int count)
{
    constexpr int LOW_DIGITS = 8;
    constexpr uint64_t LOW_LIMIT = 100000000;
    if (count <= LOW_DIGITS) {
        writeDigitsBefore(digits + count, static_cast<uint32_t>(value), count);
        return;
    }
    writeDigitsBefore(digits + count, static_cast<uint32_t>(value % LOW_LIMIT), LOW_DIGITS);
    writeDigitsBefore(digits + count - LOW_DIGITS, static_cast<uint32_t>(value / LOW_LIMIT), count - LOW_DIGITS);
}

// "e+05", "e-12", "e+123": printf's exponent, at least two digits.
char* writeExponent(char* out, int exponent)
{
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    int const magnitude = std::abs(exponent);
    if (magnitude < 10)
        *out++ = '0';
    return std::to_chars(out, out + 4, magnitude).ptr;
}

// d.ddd followed by the exponent: the first digit, then the others after a point if there are any.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): digit count, then exponent, as written
char* writeExponential(char* out, char const* digits, int count, int exponent)
{
    *out++ = digits[0];
    if (count > 1) {
        *out++ = '.';
        out = copyDigits(out, digits + 1, count - 1);
    }
    return writeExponent(out, exponent);
}

} // namespace

char* NumberText::general(char* out, double value, int precision)
{
    precision = precision < 1 ? 1 : precision;
    uint64_t rounded = 0;
    int exponent = 0;
    if (!roundDigits(std::fabs(value), precision, rounded, exponent))
        return std::to_chars(out, out + MAX_LENGTH, value, std::chars_format::general, precision).ptr;
    if (std::signbit(value))
        *out++ = '-';
    char digits[DIGITS_ROOM] = {};
    writeDigits(digits, rounded, precision);
    // Trailing zeros are dropped, as printf drops them without its '#' flag.
    int count = precision;
    while (count > 1 && digits[count - 1] == '0')
        --count;
    if (exponent < -4 || exponent >= precision)
        return writeExponential(out, digits, count, exponent);
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        std::memset(out, '0', static_cast<size_t>(-exponent - 1));
        return copyDigits(out - exponent - 1, digits, count);
    }
    out = copyDigits(out, digits, exponent + 1);
    if (count > exponent + 1) {
        *out++ = '.';
        out = copyDigits(out, digits + exponent + 1, count - exponent - 1);
    }
    return out;
}

char* NumberText::scientific(char* out, double value, int precision)
{
    uint64_t rounded = 0;
    int exponent = 0;
    if (!roundDigits(std::fabs(value), precision + 1, rounded, exponent))
        return std::to_chars(out, out + MAX_LENGTH, value, std::chars_format::scientific, precision).ptr;
    if (std::signbit(value))
        *out++ = '-';
    char digits[DIGITS_ROOM] = {};
    writeDigits(digits, rounded, precision + 1);
    return writeExponential(out, digits, precision + 1, exponent);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): precision, then width, as in printf
char* NumberText::scientific(char* out, double value, int precision, int width)
{
    char text[MAX_LENGTH];
    int const length = static_cast<int>(scientific(text, value, precision) - text);
    if (length < width) {
        std::memset(out, ' ', static_cast<size_t>(width - length));
        out += width - length;
    }
    std::memcpy(out, text, static_cast<size_t>(length));
    return out + length;
}

char* NumberText::integer(char* out, long long value)
{
    return std::to_chars(out, out + MAX_LENGTH, value).ptr;
}
