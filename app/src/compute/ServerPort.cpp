/*
 * Parses a port number; toInt's flag rejects empty, non-decimal or overflowing text before the
 * range check.
 */
#include "ServerPort.h"

namespace {
int const MIN_PORT = 1024;
int const MAX_PORT = 65535;
}

namespace ServerPort {
bool read(QString const& text, int& port)
{
    bool isNumber = false;
    int const value = text.toInt(&isNumber, 10);
    if (!isNumber || value < MIN_PORT || value > MAX_PORT)
        return false;
    port = value;
    return true;
}
}
