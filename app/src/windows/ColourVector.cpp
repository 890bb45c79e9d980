/*
 * Converts between a QColor and a red, green, blue vector of floats; alpha is dropped, and set to
 * 1 on the way back.
 */
#include "ColourVector.h"

namespace ColourVector {
mathora::Vector3<double> of(QColor const& colour)
{
    return mathora::Vector3<double>(colour.redF(), colour.greenF(), colour.blueF());
}

QColor toQColor(mathora::Vector3<double> const& colour)
{
    return QColor::fromRgbF(colour[0], colour[1], colour[2]);
}
}
