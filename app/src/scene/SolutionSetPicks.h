#pragma once

#include "SolutionSet.h"

// Where the solution-set scene sends what the user does on the surface: the viewer window showing
// it implements this, so that the scene needs to know nothing of windows.
class SolutionSetPicks
{
public:
    // A pick on the surface, as the data index of the node nearest the picked point.
    virtual void pickPoint(int index) = 0;
    // An arrow or keypad key, as a move of the selected marker.
    virtual void moveMarker(SolutionSet::MoveDirection direction) = 0;

protected:
    ~SolutionSetPicks() = default;
};
