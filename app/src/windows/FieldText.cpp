#include "FieldText.h"

namespace FieldText {
double parseNumber(QString const& text)
{
    bool ok = false;
    double const value = text.toDouble(&ok);
    return ok ? value : 0.0;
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
