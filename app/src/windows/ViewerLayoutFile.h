#pragma once

#include <QString>

class QSettings;
class QWidget;
class SolutionSet;

// The main window's share of a viewer-layout file (a settings file in INI format): the groups
// "window", "params" and "solver", and the check that a file is one worth reading. The groups are
// opened as arrays without an index, so their keys lie directly under the group name and closing
// them adds "size" = 0. The viewer groups "solutionSetViewers" and "helixViewers" are real arrays
// whose entries the viewers write and read themselves.
class ViewerLayoutFile
{
public:
    static char const* const SOLUTION_SET_VIEWERS;
    static char const* const HELIX_VIEWERS;

    // Number of rod keys and of range keys in "params".
    static constexpr int NUM_ROD_KEYS = 11;
    static constexpr int NUM_RANGE_KEYS = 4;
    // The rod keys in reading order: "K1", "K2", "K3", "K13", "K23", "uHat1" ... "vHat3".
    static char const* const ROD_KEYS[NUM_ROD_KEYS];
    // "par1Min", "par1Max", "par2Min", "par2Max".
    static char const* const RANGE_KEYS[NUM_RANGE_KEYS];

    // A window's frame position and client size.
    struct WindowGeometry
    {
        int posX = 0;
        int posY = 0;
        int width = 0;
        int height = 0;
    };

    // The rod and parametrization as texts for the form; a missing key reads as an empty text or 0.
    struct Params
    {
        QString rod[NUM_ROD_KEYS];
        int paramType = 0;
        QString ranges[NUM_RANGE_KEYS];
        int hDiv = 0;
        int vDiv = 0;
    };

    // The computation tab's fields as texts.
    struct Solver
    {
        QString ivpAccuracy;
        QString zeroMargin;
        QString maxLength;
        QString maxDet;
        QString elapsedTime;
        QString port;
        QString server;
        QString method;  // "certified" or "integrate"; a file without the key reads as "certified"
        int threads = 0; // worker threads of a local run; 0 when the file holds no positive number
        // The name of the critical-length file saved with the layout, in the layout's folder;
        // empty when there is none (the key "criticalLengths" is then left out).
        QString criticalLengths;
    };

    // The critical-length file saved beside a layout: its folder and name without the last suffix,
    // with ".critical-lengths.txt" ("paper.v2.ini" keeps its lengths in
    // "paper.v2.critical-lengths.txt").
    static QString criticalLengthFileBeside(QString const& layoutFile);

    static void writeWindow(QSettings& settings, WindowGeometry const& geometry);
    // A window's keys "posX", "posY", "width" and "height" in the current group or array entry; a key
    // that is missing or holds no whole number within the int range reads as 0.
    static void writeGeometry(QSettings& settings, WindowGeometry const& geometry);
    static WindowGeometry readGeometry(QSettings const& settings);
    // The rod, type, ranges and mesh of the solution set itself (not of the form), numbers as
    // texts with 6 significant digits.
    static void writeParams(QSettings& settings, SolutionSet const& solutionSet);
    // Every text field but the server and method is stored as the number its text parses to (0 for no
    // number); threads as an int.
    static void writeSolver(QSettings& settings, Solver const& fields);

    static WindowGeometry readWindow(QSettings& settings);
    static Params readParams(QSettings& settings);
    static Solver readSolver(QSettings& settings);

    // Whether the file can be read as a layout: it opens as a settings file without format errors,
    // holds the groups "window", "params" and "solver" with all their keys, and each viewer group
    // it holds has every entry its size announces. Anything else (a missing, empty, garbled or
    // foreign file) is refused before the working state is touched.
    static bool isReadable(QString const& fileName);
    // Why the file cannot be read as a layout: the system's reason for a file that cannot be opened
    // ("No such file or directory"), or which part of it is wrong ("not a viewer-layout file: the key
    // [params] K1 is missing"). Empty for a readable layout.
    static QString findFault(QString const& fileName);

    // Moves and resizes a window to a saved position and size, limited to the desktop's available
    // area: the top left corner on it, the size at most its size (nothing happens without a screen).
    // A garbled file may ask for anything; a window of tens of thousands of pixels a side needs a
    // backing store of gigabytes, whose failed allocation crashes the windowing layer, and coordinates
    // near the int limit overflow Qt's geometry arithmetic.
    // The position is that of the window's frame, also for a window shown but not yet framed by
    // the window manager.
    static void placeOnScreen(QWidget& window, int x, int y, int width, int height);

    // A saved point index made valid for a mesh of numPoints points: beyond the mesh it becomes
    // the last point, below 0 the first.
    static int validPointIndex(int index, int numPoints);
    // A saved number for a whole-number control of range lo ... hi: truncated toward zero into the
    // range, NaN giving lo. A file may hold any number, and converting a double outside the int
    // range is undefined.
    static int truncatedInRange(double value, int lo, int hi);
};
