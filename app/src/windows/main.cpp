#include "FigureRenderer.h"
#include "NodeClasses.h"
#include "PluginPath.h"
#include "QuelmarWindow.h"
#include "RenderCommandLine.h"
#include "SleepThread.h"
#include <orvista/OffscreenGLContext.h>
#include <orvista/OffscreenTileSize.h>
#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/Qt/SoQt.h>

#include <QApplication>
#include <QPixmap>
#include <QSplashScreen>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// Coin and SoQt on the window, the node classes and the viewers' anti-aliasing.
void initialiseViewers(QuelmarWindow* window)
{
    SoQt::init(window);
    registerNodeClasses();
    SoQtGeneralViewer::setDefaultAntialiasingLevel(4);
}

// The window's usage: the program alone opens the window; --render makes figures of a layout.
void printUsage(std::ostream& stream)
{
    stream << "usage: Quelmar [Qt options]     opens the window\n"
           << "       " << (RenderCommandLine::USAGE + std::strlen("usage: ")) << "\n"
           << "       Quelmar --help           prints this text" << std::endl;
}

// Quelmar --render ...: the figures of a layout, with no window on the screen.
int renderFigures(QStringList const& arguments)
{
    RenderCommandLine commandLine;
    if (!commandLine.parse(arguments)) {
        std::cerr << "Quelmar: " << commandLine.getError().toStdString() << "; " << RenderCommandLine::USAGE
                  << std::endl;
        return FigureRenderer::USAGE_ERROR;
    }
    QuelmarWindow window;
    initialiseViewers(&window);
    OffscreenGLContext::install();
    window.setupUi();
    return FigureRenderer(window, std::cout, std::cerr).run(commandLine);
}

} // namespace

int main(int argc, char** argv)
{
    setDefaultOffscreenTileSize();
    QApplication application(argc, argv);
    QCoreApplication::setLibraryPaths(
        pluginSearchPath(QCoreApplication::applicationDirPath(), QCoreApplication::libraryPaths()));
    QStringList const arguments = QCoreApplication::arguments().mid(1);
    if (RenderCommandLine::isRenderRequest(arguments))
        return renderFigures(arguments);
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        printUsage(std::cout);
        return EXIT_SUCCESS;
    }
    // An argument the window does not know would otherwise be ignored without a word.
    if (!arguments.isEmpty()) {
        std::cerr << "Quelmar: unknown argument '" << arguments.first().toStdString() << "'" << std::endl;
        printUsage(std::cerr);
        return FigureRenderer::USAGE_ERROR;
    }

    QSplashScreen splash(QPixmap(QStringLiteral(":/images/splash.png")));
    splash.show();
    splash.showMessage(QObject::tr("Computing..."), Qt::AlignTop | Qt::AlignRight, Qt::white);

    // Building the window computes the default solution set, which is what the splash waits for.
    QuelmarWindow* window = new QuelmarWindow();
    QApplication::setActiveWindow(window);

    initialiseViewers(window);

    window->show();
    SleepThread sleeper;
    sleeper.msleep(1000);
    splash.finish(window);

    SoQt::mainLoop();
    return 0;
}
