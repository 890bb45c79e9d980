/*
 * Turns a parameter-update status into the text of an error report. In the wrong-surface case, the
 * text is followed by the sentence SurfaceTypeText gives for the surface type held in the status's
 * second member.
 */
#include "ParamStatusText.h"

#include "SurfaceTypeText.h"

namespace ParamStatusText {
QString surfaceText(SolutionSet::USurfaceType type)
{
    return QString::fromStdString(SurfaceTypeText::sentence(type));
}

QString message(SolutionSet::ParamUpdateStatus status)
{
    switch (status.first) {
    case SolutionSet::PS_DATA_NOT_READ:
        return QStringLiteral("Not all (if any) of the expected data read!");
    case SolutionSet::PS_WRONG_PARAMETRIZ_TYPE:
        return QStringLiteral("Incorrect parametrization type read!");
    case SolutionSet::PS_WRONG_U_SURFACE_TYPE:
        // Only this case reads status.second; the <br /> puts the surface sentence on its own line
        // of the box.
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
