/*
 * Copies vectors component by component between the mathora and biarc vector types.
 */
#include <orvista/BiarcVectorConversion.h>

biarc::Vector3 toBiarcVector(mathora::Vector3<double> const& v)
{
    return biarc::Vector3(v[0], v[1], v[2]);
}

mathora::Vector3<double> toMathoraVector(biarc::Vector3 const& v)
{
    return mathora::Vector3<double>(v.x, v.y, v.z);
}
