/*
 * Maps each classified surface type to a fixed sentence used in messages about the shape of the
 * solution set.
 */
#include "SurfaceTypeText.h"

namespace SurfaceTypeText {
std::string sentence(SolutionSet::USurfaceType type)
{
    switch (type) {
    case SolutionSet::HYPERBOLOID:
        return "The solution set is a hyperboloid!";
    case SolutionSet::ELLIPTIC_CONE:
        return "The solution set is an elliptic cone!";
    case SolutionSet::HYPERBOLIC_PARABOLOID:
        return "The solution set is a hyperbolic paraboloid!";
    case SolutionSet::HYPERBOLIC_CYLINDER:
        return "The solution set is a hyperbolic cylinder";
    case SolutionSet::INTERSECTING_PLANES:
        return "The solution set is two intersecting planes";
    case SolutionSet::PLANE:
        return "The solution set is a plane";
    // UNCLASSIFIED_SURFACE and any value outside the enumeration reach this branch and get an
    // empty string.
    default:
        return std::string();
    }
}
}
