// The program's plug-in search path: the bundled folder first, Qt's own directories kept.
#include "PluginPath.h"

#include <gtest/gtest.h>

namespace {
// The bundled folder is the given directory with "/../PlugIns" appended, placed first; Qt's
// directories follow in their given order, even one equal to that directory itself.
TEST(PluginPathTest, PutsTheBundledFolderFirstAndKeepsQtDirectories)
{
    QStringList const path = pluginSearchPath("/opt/quelmar/bin", {"/usr/lib/qt5/plugins", "/opt/quelmar/bin"});
    EXPECT_EQ(path, QStringList({"/opt/quelmar/bin/../PlugIns", "/usr/lib/qt5/plugins", "/opt/quelmar/bin"}));
}

TEST(PluginPathTest, DoesNotRepeatTheBundledFolder)
{
    // The bundled folder is already first among Qt's directories here, and the result holds it
    // only once.
    QStringList const path = pluginSearchPath("/app", {"/app/../PlugIns", "/usr/lib/qt5/plugins"});
    EXPECT_EQ(path, QStringList({"/app/../PlugIns", "/usr/lib/qt5/plugins"}));
}

TEST(PluginPathTest, WithoutQtDirectoriesOnlyTheBundledFolder)
{
    // An empty Qt list yields a one-entry list.
    EXPECT_EQ(pluginSearchPath("/app", {}), QStringList("/app/../PlugIns"));
}
}
