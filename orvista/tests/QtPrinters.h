#ifndef ORVISTA_TESTS_QTPRINTERS_H
#define ORVISTA_TESTS_QTPRINTERS_H

#include <QString>

#include <ostream>

// Lets GoogleTest show QStrings as text in failure messages.
inline void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

#endif
