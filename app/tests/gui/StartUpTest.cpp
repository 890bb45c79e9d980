// The program itself: started as a user starts it, it gets through the splash, the window, SoQt and
// the node registrations into its main loop and stays there.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {
TEST(StartUpTest, ProgramReachesItsMainLoopAndKeepsRunning)
{
    // The program is built beside this test suite.
    QString const program = QCoreApplication::applicationDirPath() + "/Quelmar";
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "no program at " << program.toStdString();

    QProcess quelmar;
    quelmar.start(program, QStringList());
    ASSERT_TRUE(quelmar.waitForStarted(10000));
    // The start-up sleeps 1 s behind the splash; a crash on the way would end the process.
    EXPECT_FALSE(quelmar.waitForFinished(4000)) << quelmar.readAllStandardError().toStdString();
    EXPECT_EQ(quelmar.state(), QProcess::Running);

    quelmar.kill();
    quelmar.waitForFinished(10000);
}
}
