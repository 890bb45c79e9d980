/*
 * Explains a refused parameter file by reading its 26 values as tokens, stopping at the first that
 * cannot be parsed, and then running the checks one after another: the parametrization type, the
 * mesh point count, K's symmetry, the status of a scratch solution set built from the rod, and
 * whether that set keeps each rod value as given. Each check returns a sentence naming the value
 * at fault, or an empty string when it passes. The first non-empty sentence is the answer.
 */
#include "ParameterFileRefusal.h"

#include "ComputationFiles.h"
#include "Parametrization.h"
#include "SolutionSet.h"
#include "SurfaceTypeText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <locale>
#include <sstream>

namespace {

// The file's layout is four solver options, then hDiv, vDiv and the type, then the parameter
// vector, so the vector starts at value 7.
int const NUM_SOLVER_OPTIONS = 4;
int const NUM_HEADER_INTEGERS = 3;
int const NUM_PARAMS = 19;
// Index of the parameter vector's first value among the file's values.
int const FIRST_PARAM = NUM_SOLVER_OPTIONS + NUM_HEADER_INTEGERS;
// These offsets count within the 19-value parameter vector: four range bounds, nine K entries from
// 4, uHat from 13 and vHat from 16.
int const FIRST_K = 4;
int const FIRST_U_HAT = 13;
int const FIRST_V_HAT = 16;

std::string number(double value)
{
    // The stream's default formatting, with six significant digits, shows a value in the message
    // as a stream prints it.
    std::ostringstream text;
    text << value;
    return text.str();
}

// "value 12 (K(0,0))": the position counted from 1, as a reader of the file counts.
std::string valueLabel(int index)
{
    return "value " + std::to_string(index + 1) + " (" + ParameterFileRefusal::valueName(index) + ")";
}

std::string paramLabel(int paramIndex, double value)
{
    // paramIndex counts within the parameter vector, so FIRST_PARAM is added to name it; for
    // example, index 4 gives "K(0,0) = 2".
    return ParameterFileRefusal::valueName(FIRST_PARAM + paramIndex) + " = " + number(value);
}

// Reads the value at index as a whole token, the way the file's writer separates values, with the
// number parsing of the reader; the reason it cannot be used otherwise, empty when it can.
std::string readToken(std::istream& file, int index, bool whole, double& value)
{
    std::string token;
    // When no token is left, the file ended before this value.
    if (!(file >> token))
        return valueLabel(index) + " is missing";
    std::istringstream number(token);
    // The classic locale keeps a global locale with another decimal point from changing which
    // tokens are accepted.
    number.imbue(std::locale::classic());
    int wholeValue = 0;
    // Whole values are read into an int, so "2.5" stops after the 2 and an overflowing token
    // fails; the end-of-input test below rejects anything left unread.
    bool const parsed = whole ? static_cast<bool>(number >> wholeValue) : static_cast<bool>(number >> value);
    // The token counts only if parsing consumed all of it: "12abc" parses as 12 but leaves
    // characters behind.
    if (parsed && number.peek() == std::char_traits<char>::eof()) {
        if (whole)
            value = wholeValue;
        return std::string();
    }
    const std::string label = valueLabel(index) + " is '" + token + "', ";
    if (whole)
        return label + "not a whole number within the int range";
    // The reader takes neither NaN nor infinities nor magnitudes beyond the doubles.
    char* end = nullptr;
    // strtod accepts text that the stream's extraction refused, so a full strtod parse separates
    // those tokens from text that is no number at all.
    double const meant = std::strtod(token.c_str(), &end);
    if (end == token.c_str() || *end != '\0')
        return label + "not a number";
    // A finite strtod result gets the out-of-range wording, and an infinite or NaN result gets the
    // not-finite wording.
    return label + (std::isfinite(meant) ? "a number out of the range of doubles" : "not a finite number");
}

// K entry (r, c) at its place in the parameter vector (column by column).
int kIndex(int row, int column)
{
    // The layout is column-major: K(1,0) sits at 4 + 0 + 1 = 5 and K(0,1) at 4 + 3 + 0 = 7.
    return FIRST_K + 3 * column + row;
}

std::string asymmetry(double const* params)
{
    // Each of the three entries above the diagonal is compared exactly with its mirror, and the
    // first unequal pair is reported; a NaN also reads as unequal.
    for (int row = 0; row < 3; ++row)
        for (int column = row + 1; column < 3; ++column)
            if (params[kIndex(row, column)] != params[kIndex(column, row)])
                return "K is not symmetric: " + paramLabel(kIndex(row, column), params[kIndex(row, column)]) + " but "
                       + paramLabel(kIndex(column, row), params[kIndex(column, row)]);
    return std::string();
}

// The diagonal entry that keeps K from being positive definite for the parametrization.
std::string notPositiveDefinite(SolutionSet::ParametrizType type, double const* params)
{
    const std::string prefix = "K is not symmetric positive definite: ";
    for (int k = 0; k < 2; ++k) {
        double const entry = params[kIndex(k, k)];
        // Only K(0,0) and K(1,1) are tested: the hyperboloid type needs each strictly positive, so
        // NaN fails as well, while the other type rejects only negatives.
        if (type == SolutionSet::HYPERBOLOID_PARAMETRIZ ? !(entry > 0) : entry < 0)
            return prefix + paramLabel(kIndex(k, k), entry) + (entry == 0 ? " is zero" : " is negative");
    }
    // Once both entries pass, the mu1-mu2 message blames the derived K(2,2); for example, k1 = 0.6
    // and k2 = 0.5 give 1 - 0.6 - 0.5 = -0.1.
    if (type == SolutionSet::MU1MU2_PARAMETRIZ)
        return prefix + "1 - K(0,0) - K(1,1) = " + number(1 - params[kIndex(0, 0)] - params[kIndex(1, 1)])
               + " would be K(2,2), and it is negative";
    return prefix + "no K(2,2) is large enough, as K(0,2)^2/K(0,0) + K(1,2)^2/K(1,1) is not finite";
}

// The first rod value that validation would correct, with its corrected value.
std::string correction(Parametrization& parametrization, double const* params)
{
    // K is filled with the same [column][row] indexing used below to read it back, so each entry
    // returns to its own slot in the vector.
    mathora::Matrix3<double> K(false);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            K[column][row] = params[kIndex(row, column)];
    mathora::Vector3<double> uHat(params[FIRST_U_HAT], params[FIRST_U_HAT + 1], params[FIRST_U_HAT + 2]);
    mathora::Vector3<double> vHat(params[FIRST_V_HAT], params[FIRST_V_HAT + 1], params[FIRST_V_HAT + 2]);
    // The arguments are corrected in place; the returned status is not needed because rodRefusal
    // calls this only for PS_FIXED.
    parametrization.validateParameters(K, uHat, vHat);
    double corrected[NUM_PARAMS];
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            corrected[kIndex(row, column)] = K[column][row];
    for (int k = 0; k < 3; ++k) {
        corrected[FIRST_U_HAT + k] = uHat[k];
        corrected[FIRST_V_HAT + k] = vHat[k];
    }
    // The loop starts at FIRST_K because the range bounds never went through validation and
    // corrected holds nothing for them; the !(==) test treats a NaN as a change.
    for (int index = FIRST_K; index < NUM_PARAMS; ++index)
        if (!(corrected[index] == params[index]))
            return "its rod had to be corrected for the " + parametrization.getName() + ": "
                   + paramLabel(index, params[index]) + " would become " + number(corrected[index]);
    // This is reached when validation reported a correction but every rod value compares equal
    // afterwards.
    return "its rod had to be corrected for the " + parametrization.getName();
}

std::string rodRefusal(SolutionSet& scratch, SolutionSet::ParametrizType type, SolutionSet::ParamUpdateStatus status,
                       double const* params)
{
    // Symmetry is tested first, so an asymmetric K is reported before any status from the scratch
    // setup.
    const std::string symmetry = asymmetry(params);
    if (!symmetry.empty())
        return symmetry;
    Parametrization& parametrization = *scratch.getCurrentParametriz();
    switch (status.first) {
    case SolutionSet::PS_K_NOT_SPD:
        return notPositiveDefinite(type, params);
    case SolutionSet::PS_WRONG_U_SURFACE_TYPE:
        return "the " + parametrization.getName()
               + " does not cover the solution set of its rod: " + SurfaceTypeText::sentence(status.second);
    case SolutionSet::PS_FIXED:
        return correction(parametrization, params);
    default:
        break;
    }
    // A negative index is treated as no such value, which leaves the refusal empty.
    int const index = findRodValueNotTaken(scratch, params);
    if (index < 0)
        return std::string();
    // stored is indexed like params, so the message pairs the file's value with the one the
    // scratch set holds at the same index.
    double stored[NUM_PARAMS];
    scratch.getComputationParameters(stored);
    return paramLabel(index, params[index]) + " cannot be taken by the " + parametrization.getName()
           + ", which would use " + number(stored[index]);
}

} // namespace

std::string ParameterFileRefusal::valueName(int index)
{
    static char const* const HEADER[FIRST_PARAM] = {
        "IVP accuracy", "zero margin", "maximal length", "maximal determinant", "hDiv", "vDiv", "parametrization type"};
    static char const* const RANGES[4] = {"par1Min", "par1Max", "par2Min", "par2Max"};
    // Indices outside 0 to 25 get a fixed phrase rather than a read beyond the tables.
    if (index < 0 || index >= FIRST_PARAM + NUM_PARAMS)
        return "beyond the file's values";
    if (index < FIRST_PARAM)
        return HEADER[index];
    int const param = index - FIRST_PARAM;
    if (param < FIRST_K)
        return RANGES[param];
    if (param < FIRST_U_HAT)
        return "K(" + std::to_string((param - FIRST_K) % 3) + "," + std::to_string((param - FIRST_K) / 3) + ")";
    if (param < FIRST_V_HAT)
        return "uHat" + std::to_string(param - FIRST_U_HAT + 1);
    return "vHat" + std::to_string(param - FIRST_V_HAT + 1);
}

std::string ParameterFileRefusal::explain(std::istream& file, int maxPoints)
{
    double values[FIRST_PARAM + NUM_PARAMS];
    // All 26 values are parsed before any check runs, so a malformed token is reported even when
    // an earlier value would also be refused.
    for (int index = 0; index < FIRST_PARAM + NUM_PARAMS; ++index) {
        // Only values 4 to 6 (hDiv, vDiv and the type) must be whole; the solver options and the
        // parameter vector are read as doubles.
        bool const whole = index >= NUM_SOLVER_OPTIONS && index < FIRST_PARAM;
        const std::string reason = readToken(file, index, whole, values[index]);
        if (!reason.empty())
            return reason;
    }
    // The three whole values were parsed into an int, so casting them back is exact.
    return explain(static_cast<int>(values[NUM_SOLVER_OPTIONS]), static_cast<int>(values[NUM_SOLVER_OPTIONS + 1]),
                   static_cast<int>(values[NUM_SOLVER_OPTIONS + 2]), values + FIRST_PARAM, maxPoints);
}

std::string ParameterFileRefusal::explain(int hDiv, int vDiv, int typeNumber, double const* params, int maxPoints)
{
    auto const type = static_cast<SolutionSet::ParametrizType>(typeNumber);
    if (!SolutionSet::isParametrizValid(type))
        return "parametrization type " + std::to_string(typeNumber) + " is neither 0 nor 1";
    const std::string meshSize = std::to_string(hDiv) + " x " + std::to_string(vDiv) + " mesh";
    // Counted in 64 bits before the +1: a mesh size of INT_MAX must not overflow.
    const int64_t numPoints = (static_cast<int64_t>(std::max(hDiv, 3)) + 1)
                              * (static_cast<int64_t>(std::max(vDiv, 3)) + 1);
    // The stricter of the caller's limit and the solution set's own limit applies.
    const int64_t limit = std::min<int64_t>(maxPoints, SolutionSet::MAX_NUM_POINTS);
    if (numPoints > limit)
        return "its " + meshSize + " has " + std::to_string(numPoints) + " points, more than " + std::to_string(limit);

    // The scratch set is set up on a 3 x 3 mesh, so the rod is checked without allocating the
    // file's mesh.
    SolutionSet scratch;
    double rod[NUM_PARAMS];
    // Setup receives a copy, so params stays as the file gave it for the comparisons in
    // rodRefusal.
    std::copy(params, params + NUM_PARAMS, rod);
    const SolutionSet::ParamUpdateStatus status = scratch.setupFromComputationParameters(3, 3, type, rod);
    const std::string refusal = rodRefusal(scratch, type, status, params);
    if (!refusal.empty())
        return refusal;
    // When no value is at fault, the reason given is the mesh allocation.
    return "its " + meshSize + " cannot be allocated";
}
