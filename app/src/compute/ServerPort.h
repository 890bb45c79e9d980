#pragma once

#include <QString>

namespace ServerPort {
// The port of a computation server: a decimal number within [1024, 65535]. False for anything else,
// with port untouched.
bool read(QString const& text, int& port);
}
