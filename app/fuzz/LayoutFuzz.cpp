// Fuzz target: the viewer-layout reader. A file is checked as the window checks it before reading,
// and the window's groups of a file that passes are read.
#include "ViewerLayoutFile.h"

#include "FuzzInput.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <unistd.h>

#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // A fresh name for every input: the settings class caches parsed files by name.
    static long counter = 0;
    QString const name = QString("/tmp/quelmar-layout-fuzz-%1-%2.ini").arg(static_cast<long>(getpid())).arg(counter++);
    {
        std::ofstream file(name.toStdString(), std::ios::binary | std::ios::trunc);
        file << FuzzInput::text(data, size);
    }
    if (ViewerLayoutFile::isReadable(name)) {
        QSettings settings(name, QSettings::IniFormat);
        ViewerLayoutFile::readWindow(settings);
        ViewerLayoutFile::readParams(settings);
        ViewerLayoutFile::readSolver(settings);
    }
    QFile::remove(name);
    return 0;
}
