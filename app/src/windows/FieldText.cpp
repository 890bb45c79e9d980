/*
 * Converts between field text and doubles: parseNumber reads loosely with 0 for failure,
 * readFinite reads strictly against a range, and the two format functions fix how numbers are
 * written back, which the normalize functions combine with parseNumber.
 */
#include "FieldText.h"

#include <cfloat>
#include <cmath>

namespace FieldText {
double parseNumber(QString const& text)
{
    bool ok = false;
    double const value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

bool readFinite(QString const& text, double min, double max, double& value, QString& reason)
{
    bool ok = false;
    double const number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        reason = QStringLiteral("is not a finite number");
        return false;
    }
    if (number < min || number > max) {
        // A bound at DBL_MAX or -DBL_MAX counts as absent, so min 10 with max DBL_MAX and text "5"
        // gives "is below 10".
        if (max == DBL_MAX)
            reason = "is below " + formatGeneral(min);
        else if (min == -DBL_MAX)
            reason = "is above " + formatGeneral(max);
        else
            reason = "lies outside [" + formatGeneral(min) + ", " + formatGeneral(max) + "]";
        return false;
    }
    value = number;
    return true;
}

QString formatGeneral(double value)
{
    return QString::number(value, 'g', 6);
}

QString formatExponent(double value)
{
    return QString::number(value, 'e', 1);
}

QString normalizeGeneral(QString const& text)
{
    return formatGeneral(parseNumber(text));
}

QString normalizeExponent(QString const& text)
{
    return formatExponent(parseNumber(text));
}
}
