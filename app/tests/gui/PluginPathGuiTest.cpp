// With the program's plug-in search path in place, Qt still finds its OpenGL integration, so the
// 3D viewers get a rendering context.
#include "PluginPath.h"

#include <QCoreApplication>
#include <QGLWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
TEST(PluginPathGuiTest, OpenGLContextsStillWork)
{
    QStringList const before = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths(pluginSearchPath(QCoreApplication::applicationDirPath(), before));

    QGLWidget widget;
    widget.resize(64, 64);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_TRUE(widget.isValid());

    QCoreApplication::setLibraryPaths(before);
}
}
