#pragma once

#include <QColor>

// Marker colours for new helix viewers: clearly distinct from one another, from the white uHat
// sphere and from the black and white backgrounds, so that each viewer's marker can be told apart
// on the solution-set surface.
class MarkerPalette
{
public:
    static constexpr int SIZE = 8;

    // Colour k of the palette, repeating after SIZE colours; the first is red.
    static QColor colour(int k);
};
