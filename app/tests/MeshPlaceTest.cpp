/*
 * Checks that carrying a node index from a 100 x 100 mesh to other divisions keeps its row and
 * column, each clamped to the new mesh's last row or column.
 */
#include "MeshPlace.h"

#include <gtest/gtest.h>

TEST(MeshPlaceTest, ANodeKeepsItsRowAndColumnOnOtherDivisions)
{
    struct Case
    {
        char const* what;
        int i, j; // place on a 100 x 100 mesh
        int newHDiv, newVDiv;
        int newI, newJ; // place on the new mesh
    };
    Case const cases[] = {
        {"same divisions", 37, 81, 100, 100, 37, 81},
        {"a finer mesh keeps the place", 50, 30, 200, 150, 50, 30},
        {"a coarser mesh clamps the column", 0, 50, 10, 10, 0, 10},
        {"a coarser mesh clamps the row", 60, 5, 10, 10, 10, 5},
        {"the last node stays the last", 100, 100, 10, 20, 10, 20},
        {"the first node stays the first", 0, 0, 3, 3, 0, 0},
        {"fewer columns only", 20, 99, 100, 40, 20, 40},
    };
    for (Case const& c : cases) {
        // Each row holds 101 nodes (0 to 100), so node (37, 81) is 37*101 + 81 = 3818. The
        // expected index uses newVDiv + 1 nodes per row: row 60 on a 10 x 10 mesh clamps to row
        // 10, and (10, 5) becomes 10*11 + 5 = 115.
        int const index = c.i * 101 + c.j;
        EXPECT_EQ(MeshPlace::carriedOver(index, 100, 100, c.newHDiv, c.newVDiv), c.newI * (c.newVDiv + 1) + c.newJ)
            << c.what;
    }
}
