#pragma once

#include <iosfwd>
#include <string>

// Why readDataForComputation refuses a computation-parameter file, in words for its user: the value
// at fault, named by its position and meaning ("value 14 (K(0,1)) ..."), and why. The values are read
// as the whitespace-separated tokens the file's writer produces, and the reader's checks are repeated
// in their order on a scratch solution set (on a small mesh, so that a refused mesh is never
// allocated).
class ParameterFileRefusal
{
public:
    // The reason for the content of the stream, read from its current position; maxPoints as given
    // to the reader. A generic reason when no check fails.
    static std::string explain(std::istream& file, int maxPoints);
    // The reason for the file's values themselves: a hDiv x vDiv mesh of the parametrization type
    // typeNumber and the 19-value parameter vector (ranges, K column by column, uHat, vHat).
    static std::string explain(int hDiv, int vDiv, int typeNumber, double const* params, int maxPoints);

    // The name of a value of the file by its index (0 to 25): the four solver options, hDiv, vDiv,
    // the parametrization type, then the 19-value parameter vector (ranges, K, uHat, vHat).
    static std::string valueName(int index);
};
