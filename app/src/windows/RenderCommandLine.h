#pragma once

#include <QString>
#include <QStringList>

// The command line of figures made without the window:
//   Quelmar --render LAYOUT_FILE --output PREFIX [--size WxH] [--critical-lengths FILE] [--scale F]
// The options may come in any order; each once.
class RenderCommandLine
{
public:
    // Largest width or height of a figure: the off-screen renderer's sizes are 16-bit.
    static constexpr int MAX_SIDE = 32767;
    // The range of --scale: text and lines from a tenth to twenty times their size in the window.
    static constexpr double MIN_SCALE = 0.1;
    static constexpr double MAX_SCALE = 20.0;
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
    // Every point size and line width of the figures times this (2 for a 300-dpi figure of a view
    // of 150 dpi); 1 when not given.
    double getScale() const { return scale; }
    QString const& getError() const { return error; }

private:
    bool parseSize(QString const& text);
    bool parseScale(QString const& text);
    bool fail(QString const& reason);

    QString layoutFile;
    QString outputPrefix;
    QString criticalLengthFile;
    int width = 0;
    int height = 0;
    double scale = 1.0;
    QString error;
};
