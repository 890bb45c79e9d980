#pragma once

#include "SolutionSet.h"

#include <QString>

namespace ParamStatusText {
// The text of the "Error" box for a rod or data-file status; empty for the statuses that need no
// report (accepted, with or without a change) and for unknown ones.
QString message(SolutionSet::ParamUpdateStatus status);

// The sentence naming a surface type, as used in the wrong-surface message; empty for an unknown type.
QString surfaceText(SolutionSet::USurfaceType type);
}
