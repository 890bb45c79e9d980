#include "PKFmanip.h"

namespace biarc {

PKFmanip::~PKFmanip() = default;

} // namespace biarc
