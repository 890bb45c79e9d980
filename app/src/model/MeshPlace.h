#pragma once

// A node's place on the solution-set mesh, row i along H and column j along V, with the data
// index i * (vDiv + 1) + j.
struct MeshPlace
{
    // The data index, on a mesh of newHDiv x newVDiv divisions, of the node at the same place as
    // index on a mesh of oldHDiv x oldVDiv divisions; a place beyond the new mesh moves to its
    // last row or column. A helix viewer thus stays where it was when the divisions change.
    static int carriedOver(int index, int oldHDiv, int oldVDiv, int newHDiv, int newVDiv);
};
