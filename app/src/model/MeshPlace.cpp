/*
 * Splits index into row and column of the old mesh, clamps them, caps them at the new mesh and
 * recombines. For example, index 7 on 2 x 2 is (2, 1), which gives 3 on 1 x 1.
 */
#include "MeshPlace.h"

#include <algorithm>

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): old mesh, then new mesh
int MeshPlace::carriedOver(int index, int oldHDiv, int oldVDiv, int newHDiv, int newVDiv)
{
    int const oldColumns = oldVDiv + 1;
    int const i = std::clamp(index / oldColumns, 0, oldHDiv);
    int const j = std::clamp(index % oldColumns, 0, oldVDiv);
    return std::min(i, newHDiv) * (newVDiv + 1) + std::min(j, newVDiv);
}
