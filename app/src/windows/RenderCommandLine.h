#pragma once

#include <QString>
#include <QStringList>

// The command line of figures made without the window:
//   Quelmar --render LAYOUT_FILE --output PREFIX [--size WxH] [--critical-lengths FILE]
// The options may come in any order; each once.
class RenderCommandLine
{
public:
    // Largest width or height of a figure: the off-screen renderer's sizes are 16-bit.
    static constexpr int MAX_SIDE = 32767;
    static char const* const USAGE;

    // Whether the arguments (the program's name left out) ask for figures.
    static bool isRenderRequest(QStringList const& arguments);

    // Reads the arguments (the program's name left out); false, with the reason in getError(), for
    // arguments that do not make a command line of this form.
    bool parse(QStringList const& arguments);

    QString const& getLayoutFile() const { return layoutFile; }
    QString const& getOutputPrefix() const { return outputPrefix; }
    // Empty: no critical lengths to read.
    QString const& getCriticalLengthFile() const { return criticalLengthFile; }
    // 0 x 0 when no size was given: each figure then has the size of its viewer's view.
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    QString const& getError() const { return error; }

private:
    bool parseSize(QString const& text);
    bool fail(QString const& reason);

    QString layoutFile;
    QString outputPrefix;
    QString criticalLengthFile;
    int width = 0;
    int height = 0;
    QString error;
};
