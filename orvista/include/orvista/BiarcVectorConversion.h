#pragma once

#include <orvista/OrvistaExport.h>
#include <orvista/BiarcVector3.h>

#include <mathora/Vector3.h>

// Conversions between the library's vectors and the biarc curves' plain vectors.
ORVISTA_EXPORT biarc::Vector3 toBiarcVector(mathora::Vector3<double> const& v);
ORVISTA_EXPORT mathora::Vector3<double> toMathoraVector(biarc::Vector3 const& v);
