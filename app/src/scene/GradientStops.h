#pragma once

#include <optional>
#include <vector>

class ColourMapper;

// The rules of the gradient editor's interior colour stops. Interior stop k + 1 (k = 0 ... n - 1) is
// shown by a slider at a whole position on 0 ... sliderMax (its place on the bar is position /
// sliderMax) and by an edit holding its data value. Places and values convert through the colour
// mapper, so they follow its range and its scale (linear, or logarithmic while it is on).
class GradientStops
{
public:
    // Smallest gap kept between neighbouring stop values and between a value and the range's ends.
    static constexpr double VALUE_GAP = 0.001;

    // What the user changed last: the slider or the value of stop k, or anything else (a colour
    // field, the scale, the map).
    struct Change
    {
        enum Kind { OTHER, SLIDER, VALUE };
        Kind kind = OTHER;
        int stop = 0;
    };

    // The stops as the editor shows them, slider positions and values of stop k at index k.
    struct Stops
    {
        std::vector<int> positions;
        std::vector<double> values;
    };

    // n positions spread evenly over the bar: sliderMax / (n + 1) · (k + 1) in whole-number
    // arithmetic (250, 500, 750 for n = 3 on 0 ... 1000). Empty for n <= 0.
    static std::vector<int> evenPositions(int n, int sliderMax);
    // The position of bar place t, truncated toward zero. A place off the bar (an infinite one,
    // from a range of zero width) gives -1 or sliderMax + 1, NaN gives 0: whole numbers that the
    // rules below move onto the bar.
    static int sliderPosition(double t, int sliderMax);
    // The positions of the values' places on the mapper's bar (sliderPosition of each).
    static std::vector<int> positionsOf(ColourMapper const& mapper, std::vector<double> const& values, int sliderMax);
    // The values at the positions' places on the mapper's bar.
    static std::vector<double> valuesAt(ColourMapper const& mapper, std::vector<int> const& positions, int sliderMax);

    // Applies a change to the editor and returns the stops to show; the mapper then maps lo ... hi
    // with the returned values as its interior stops.
    // positions: the sliders as they stand. typed: each edit's value, or none for a text that was
    // refused: that stop's value is its slider's, and an edit of it counts as no change. lo <= hi.
    // - A range that is not the mapper's (NaN on either side counts as another range) is taken
    //   first, and the stops keep their places on the bar: the values follow the positions.
    // - An edited value stays inside the range, (k + 1) gaps above lo and (n - k) gaps below hi, and
    //   pushes the values it passes to VALUE_GAP steps from it; the sliders follow the values.
    // - A moved slider pushes the sliders it passes one unit apart; the values follow the sliders.
    // - Any other change keeps the values as typed.
    // Slider k always ends within k + 1 ... sliderMax - n + k: none at either end of the bar, and room
    // for a unit between neighbours. A stop outside 0 ... n - 1 in the change counts as no change.
    static Stops apply(ColourMapper& mapper, double lo, double hi, std::vector<int> const& positions,
                       std::vector<std::optional<double>> const& typed, Change change, int sliderMax);
};
