#pragma once

#include <QString>
#include <QStringList>

// Qt's plug-in search path for the program: the "PlugIns" folder beside a bundled program's
// folder ("<program folder>/../PlugIns") first, so that plug-ins shipped with the program win,
// followed by the directories Qt already searches. Keeping those matters: without Qt's own
// platform plug-in directory no OpenGL context can be created and the 3D viewers stay blank.
QStringList pluginSearchPath(QString const& applicationDir, QStringList const& qtDefaults);
