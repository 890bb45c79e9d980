#pragma once

#include <orvista/OrvistaExport.h>

namespace biarc {

// Base of the curve classes that read and write point files. The curves here are built in memory
// only, so the base carries nothing beyond its construction and a virtual destructor.
class ORVISTA_EXPORT PKFmanip
{
public:
    PKFmanip() = default;
    virtual ~PKFmanip();
};

} // namespace biarc
