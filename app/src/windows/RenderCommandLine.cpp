/*
 * Reads the arguments of a figure run as option and value pairs into the layout file, output
 * prefix, critical-length file, size and scale. The first problem stops the parse, and its reason
 * is kept for getError(). parse() walks the list two at a time and hands size and scale to their
 * own parsers, which check the ranges. fail() stores the reason and returns false, so every check
 * can return its result directly.
 */
#include "RenderCommandLine.h"

#include <QRegularExpression>

namespace {
QString const RENDER = QStringLiteral("--render");
QString const OUTPUT = QStringLiteral("--output");
QString const SIZE = QStringLiteral("--size");
QString const CRITICAL_LENGTHS = QStringLiteral("--critical-lengths");
QString const SCALE = QStringLiteral("--scale");
} // namespace

char const* const RenderCommandLine::USAGE =
    "usage: Quelmar --render LAYOUT_FILE --output PREFIX [--size WxH] [--critical-lengths FILE] [--scale F]";

bool RenderCommandLine::isRenderRequest(QStringList const& arguments)
{
    return arguments.contains(RENDER);
}

bool RenderCommandLine::parse(QStringList const& arguments)
{
    QStringList seen;
    // An option sits at each even index and its value right after it. An odd count leaves the last
    // option without a value, which the check below refuses.
    for (int k = 0; k < arguments.size(); k += 2) {
        QString const& option = arguments[k];
        if (option != RENDER && option != OUTPUT && option != SIZE && option != CRITICAL_LENGTHS && option != SCALE)
            return fail("unknown argument '" + option + "'");
        if (seen.contains(option))
            return fail(option + " given twice");
        seen << option;
        if (k + 1 >= arguments.size() || arguments[k + 1].isEmpty())
            return fail(option + " needs a value");
        QString const& value = arguments[k + 1];
        if (option == RENDER)
            layoutFile = value;
        else if (option == OUTPUT)
            outputPrefix = value;
        else if (option == CRITICAL_LENGTHS)
            criticalLengthFile = value;
        else if (option == SCALE) {
            if (!parseScale(value))
                return false;
        } else if (!parseSize(value))
            return false;
    }
    // Size, scale and critical lengths may be left out, with the defaults of the header; layout
    // and output may not.
    if (layoutFile.isEmpty())
        return fail(RENDER + " LAYOUT_FILE is missing");
    if (outputPrefix.isEmpty())
        return fail(OUTPUT + " PREFIX is missing");
    return true;
}

bool RenderCommandLine::parseSize(QString const& text)
{
    // At most six digits per side keeps toInt() from overflowing. For example, "1600x1200" gives
    // 1600 and 1200, while "0x5" matches the pattern but fails the range check below.
    QRegularExpressionMatch const match = QRegularExpression(QStringLiteral("^([0-9]{1,6})x([0-9]{1,6})$")).match(text);
    if (!match.hasMatch())
        return fail("the size '" + text + "' is not of the form WIDTHxHEIGHT, e.g. 1600x1200");
    width = match.captured(1).toInt();
    height = match.captured(2).toInt();
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE)
        return fail("the size '" + text + "' is outside 1x1 ... " + QString::number(MAX_SIDE) + "x"
                    + QString::number(MAX_SIDE));
    return true;
}

bool RenderCommandLine::parseScale(QString const& text)
{
    bool number = false;
    // On text that is not a number, number stays false and the scale read here is not used.
    scale = text.toDouble(&number);
    // Written so that NaN fails too.
    if (!number || !(scale >= MIN_SCALE && scale <= MAX_SCALE))
        return fail("the scale '" + text + "' is not a number from " + QString::number(MIN_SCALE) + " to "
                    + QString::number(MAX_SCALE));
    return true;
}

bool RenderCommandLine::fail(QString const& reason)
{
    error = reason;
    return false;
}
