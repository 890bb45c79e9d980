/*
 * Escapes a string for display. Each valid UTF-8 sequence of a printable character is copied
 * unchanged, and every other byte becomes \xHH. The scan then moves on one byte at a time, so a
 * broken sequence escapes its lead byte and resumes at the next byte.
 */
#include "PrintableText.h"

#include <cstdio>

namespace {

bool isContinuation(unsigned char byte)
{
    // Continuation bytes have the bit pattern 10xxxxxx.
    return (byte & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence of a printable character at text[at], or 0.
size_t printableSequenceLength(std::string const& text, size_t at)
{
    unsigned char const lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0x20 && lead < 0x7F)
        return 1;
    size_t length = 0;
    unsigned int codePoint = 0;
    // Leads 0xC0 and 0xC1 are excluded because they can only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        unsigned char const byte = static_cast<unsigned char>(text[at + k]);
        if (!isContinuation(byte))
            return 0;
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates, code points beyond Unicode and the C1 controls are not printable.
    unsigned int const smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // For example, C2 85 decodes to 0x85, a C1 control, so it becomes \xC2 followed by \x85.
    if (codePoint < smallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF
        || codePoint <= 0x9F)
        return 0;
    return length;
}

} // namespace

std::string PrintableText::escape(std::string const& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = printableSequenceLength(text, at);
        if (length > 0) {
            escaped.append(text, at, length);
            at += length;
            continue;
        }
        char code[5];
        // The code buffer fits exactly: four characters and the terminating zero.
        std::snprintf(code, sizeof(code), "\\x%02X", static_cast<unsigned char>(text[at]));
        escaped += code;
        ++at;
    }
    return escaped;
}
