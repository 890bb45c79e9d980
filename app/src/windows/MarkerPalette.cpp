/*
 * Maps any integer, negative ones included, to one of the SIZE fixed marker colours.
 */
#include "MarkerPalette.h"

QColor MarkerPalette::colour(int k)
{
    static QRgb const colours[SIZE] = {
        qRgb(255, 0, 0),    // red
        qRgb(0, 90, 255),   // blue
        qRgb(0, 180, 0),    // green
        qRgb(255, 150, 0),  // orange
        qRgb(200, 0, 200),  // magenta
        qRgb(0, 200, 210),  // cyan
        qRgb(140, 80, 20),  // brown
        qRgb(120, 60, 230), // violet
    };
    // C++ % keeps the sign of k, so for k = -1: (-1 % 8 + 8) % 8 = 7, the last colour.
    return QColor(colours[((k % SIZE) + SIZE) % SIZE]);
}
