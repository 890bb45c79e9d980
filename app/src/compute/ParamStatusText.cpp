#include "ParamStatusText.h"

namespace ParamStatusText {
QString surfaceText(SolutionSet::USurfaceType type)
{
    switch (type) {
    case SolutionSet::HYPERBOLOID:
        return QStringLiteral("The solution set is a hyperboloid!");
    case SolutionSet::ELLIPTIC_CONE:
        return QStringLiteral("The solution set is an elliptic cone!");
    case SolutionSet::HYPERBOLIC_PARABOLOID:
        return QStringLiteral("The solution set is a hyperbolic paraboloid!");
    case SolutionSet::HYPERBOLIC_CYLINDER:
        return QStringLiteral("The solution set is a hyperbolic cylinder");
    case SolutionSet::INTERSECTING_PLANES:
        return QStringLiteral("The solution set is two intersecting planes");
    case SolutionSet::PLANE:
        return QStringLiteral("The solution set is a plane");
    default:
        return QString();
    }
}

QString message(SolutionSet::ParamUpdateStatus status)
{
    switch (status.first) {
    case SolutionSet::PS_DATA_NOT_READ:
        return QStringLiteral("Not all (if any) of the expected data read!");
    case SolutionSet::PS_WRONG_PARAMETRIZ_TYPE:
        return QStringLiteral("Incorrect parametrization type read!");
    case SolutionSet::PS_WRONG_U_SURFACE_TYPE:
        return QStringLiteral("Wrong U surface type:<br />") + surfaceText(status.second);
    case SolutionSet::PS_K_NOT_SPD:
        return QStringLiteral("K is not symmetric positive definite!");
    case SolutionSet::PS_FIXED:
        return QStringLiteral("Incorrect parameters have been fixed!");
    default:
        return QString();
    }
}
}
