/*
 * Puts the bundled PlugIns folder first, then each Qt default not already listed.
 */
#include "PluginPath.h"

QStringList pluginSearchPath(QString const& applicationDir, QStringList const& qtDefaults)
{
    QStringList path(applicationDir + QStringLiteral("/../PlugIns"));
    for (QString const& dir : qtDefaults) {
        if (!path.contains(dir))
            path.append(dir);
    }
    return path;
}
