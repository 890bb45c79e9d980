#pragma once

#include "SolutionSet.h"

#include <string>

namespace SurfaceTypeText {
// The sentence naming a surface type ("The solution set is a hyperboloid!"), as the messages about a
// rod whose surface a parametrization does not cover use it; empty for an unknown type.
std::string sentence(SolutionSet::USurfaceType type);
}
