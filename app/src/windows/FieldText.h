#pragma once

#include <QString>

// Text of the main window's numeric fields. Input is read leniently and written back in one of two
// fixed formats, so a field always shows the number the program works with.
namespace FieldText {
// The text as a double; text that is not a number counts as 0.
double parseNumber(QString const& text);

// printf-style %g with 6 significant digits: 200, 0.5, 1e-10.
QString formatGeneral(double value);

// printf-style %.1e: 1.0e-10, 0.0e+00, 1.0e+60.
QString formatExponent(double value);

// The text as a finite number within [min, max] (blanks around it allowed). False for anything
// else, with reason saying why ("is not a finite number", "lies outside [0, 0.01]", "is below 10"),
// and value untouched.
bool readFinite(QString const& text, double min, double max, double& value, QString& reason);

// The text parsed and written back in the general or the exponent format.
QString normalizeGeneral(QString const& text);
QString normalizeExponent(QString const& text);
}
