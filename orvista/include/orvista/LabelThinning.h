#pragma once

#include <orvista/OrvistaExport.h>

#include <vector>

// Which labels of a plot to draw so that no two overlap: the labels are taken in order of priority
// and each is kept unless its rectangle overlaps one kept before it.
class ORVISTA_EXPORT LabelThinning
{
public:
    // A label's rectangle on the screen, in pixels; a rectangle that is not finite (a label
    // behind the viewer, a place that is no number) is never kept.
    struct Rect
    {
        float left, bottom, right, top;
    };

    // Whether each label is kept, for rectangles given in order of priority. Rectangles that only
    // touch do not overlap.
    static std::vector<bool> keep(std::vector<Rect> const& rects);
    static bool overlap(Rect const& a, Rect const& b);
};
