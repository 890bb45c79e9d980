#pragma once

#include <mathora/Vector3.h>

#include <QColor>

// A colour as the scenes take it (red, green, blue in [0, 1]) and as Qt's widgets and dialogs do.
namespace ColourVector {
mathora::Vector3<double> of(QColor const& colour);
QColor toQColor(mathora::Vector3<double> const& colour);
}
