#include "NodeClasses.h"
#include "PluginPath.h"
#include "QuelmarWindow.h"
#include "SleepThread.h"
#include <orvista/OffscreenTileSize.h>
#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/Qt/SoQt.h>

#include <QApplication>
#include <QPixmap>
#include <QSplashScreen>

int main(int argc, char** argv)
{
    setDefaultOffscreenTileSize();
    QApplication application(argc, argv);
    QCoreApplication::setLibraryPaths(
        pluginSearchPath(QCoreApplication::applicationDirPath(), QCoreApplication::libraryPaths()));

    QSplashScreen splash(QPixmap(QStringLiteral(":/images/splash.png")));
    splash.show();
    splash.showMessage(QObject::tr("Computing..."), Qt::AlignTop | Qt::AlignRight, Qt::white);

    // Building the window computes the default solution set, which is what the splash waits for.
    QuelmarWindow* window = new QuelmarWindow();
    QApplication::setActiveWindow(window);

    SoQt::init(window);
    registerNodeClasses();
    SoQtGeneralViewer::setDefaultAntialiasingLevel(4);

    window->show();
    SleepThread sleeper;
    sleeper.msleep(1000);
    splash.finish(window);

    SoQt::mainLoop();
    return 0;
}
