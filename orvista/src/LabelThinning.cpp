/*
 * Thins overlapping labels greedily in input order: a rectangle is kept only if it overlaps none
 * kept before it, so earlier rectangles win. Rectangles with any non-finite coordinate are never
 * kept.
 */
#include <orvista/LabelThinning.h>

#include <cmath>

namespace {
bool isFinite(LabelThinning::Rect const& r)
{
    return std::isfinite(r.left) && std::isfinite(r.bottom) && std::isfinite(r.right) && std::isfinite(r.top);
}
} // namespace

bool LabelThinning::overlap(Rect const& a, Rect const& b)
{
    // Strict comparisons: rectangles that only share an edge, such as x ranges [0,1] and [1,2], do
    // not overlap.
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

std::vector<bool> LabelThinning::keep(std::vector<Rect> const& rects)
{
    std::vector<bool> kept(rects.size(), false);
    std::vector<Rect> shown;
    for (std::size_t k = 0; k < rects.size(); ++k) {
        if (!isFinite(rects[k]))
            continue;
        bool free = true;
        for (Rect const& other : shown)
            free = free && !overlap(rects[k], other);
        if (free) {
            kept[k] = true;
            shown.push_back(rects[k]);
        }
    }
    return kept;
}
