#include <orvista/PKFmanip.h>

namespace biarc {

PKFmanip::~PKFmanip() = default;

} // namespace biarc
