/*
 * Writes and reads the main window's groups of a viewer-layout file through QSettings, and decides
 * before anything is loaded whether a file is one. Each write or read opens its group with
 * beginWriteArray or beginReadArray, relative to the settings' current group, sets or gets fixed
 * keys, and closes it. The solution set's numbers are stored as texts through FieldText. The
 * window's numbers go through readInt, so that a garbled file yields 0 and not a wrapped value.
 * placeOnScreen, validPointIndex and truncatedInRange bound what a file asks for before widgets
 * use it.
 */
#include "ViewerLayoutFile.h"

#include "CriticalLength.h"
#include "FieldText.h"
#include "FramedPlacement.h"
#include "SolutionSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
char const* const WINDOW = "window";
char const* const PARAMS = "params";
char const* const SOLVER = "solver";

// Also the keys of each viewer entry, read through readGeometry. Their order matches
// WindowGeometry's members, and writeGeometry and readGeometry pair key and member by index.
char const* const WINDOW_KEYS[] = {"posX", "posY", "width", "height"};
// Only the keys findFault requires. "method", "threads" and "criticalLengths" may be absent;
// readSolver then gives the certified method's name, 0 and an empty text.
char const* const SOLVER_KEYS[] = {"ivpAccuracy", "zeroMargin", "maxLength", "maxDet", "elapsedTime", "port", "server"};
char const* const MESH_KEYS[] = {"hDiv", "vDiv"};
char const* const PARAM_TYPE = "paramType";
char const* const CRITICAL_LENGTHS_KEY = "criticalLengths";
// Appended to the layout's base name by criticalLengthFileBeside.
char const* const CRITICAL_LENGTHS_SUFFIX = ".critical-lengths.txt";

// The first of the group's keys that the file lacks, as "[group] key"; empty when it has them all.
QString firstMissingKey(QSettings& settings, char const* group, char const* const* keys, int count)
{
    // The group is entered only for the search and left before the result is built. Example: a
    // "params" group with "K1" but without "K2" gives "[params] K2", the first absent key in array
    // order.
    settings.beginGroup(group);
    char const* const* missing = std::find_if(keys, keys + count,
                                              [&settings](char const* key) { return !settings.contains(key); });
    settings.endGroup();
    return missing == keys + count ? QString() : QStringLiteral("[%1] %2").arg(group, *missing);
}

// Every entry 1 ... size of an array group exists (a group that is absent holds no viewers).
bool hasAnnouncedEntries(QSettings& settings, char const* group)
{
    if (!settings.childGroups().contains(group))
        return true;
    settings.beginGroup(group);
    bool sizeIsNumber = false;
    int const size = settings.value("size").toInt(&sizeIsNumber);
    QStringList const entries = settings.childGroups();
    settings.endGroup();
    // The size must parse as a whole number, must not be negative and must not exceed the number
    // of subgroups; a missing "size" key fails the parse. Example: size 2 with subgroups "1" and
    // "3" passes this test but fails the loop at "2".
    if (!sizeIsNumber || size < 0 || size > entries.size())
        return false;
    // QSettings numbers array entries from 1, so the entries are "1" ... size. Extra subgroups
    // beyond the size are allowed.
    for (int entry = 1; entry <= size; ++entry)
        if (!entries.contains(QString::number(entry)))
            return false;
    return true;
}

// The whole file in a new temporary file, closed so that others can read it.
bool copyInto(QString const& fileName, QTemporaryFile& copy)
{
    QFile source(fileName);
    // If either open fails, false is returned before anything is read; QTemporaryFile::open
    // creates the copy under a unique name.
    if (!source.open(QIODevice::ReadOnly) || !copy.open())
        return false;
    QByteArray const content = source.readAll();
    // A short write or a failed flush counts as failure, as does a read error that only shows
    // after readAll.
    bool const written = copy.write(content) == content.size() && copy.flush();
    // Closed but not removed: the QTemporaryFile keeps the file on disk until it is destroyed, so
    // QSettings can open it by name.
    copy.close();
    return written && source.error() == QFileDevice::NoError;
}

// The element count of a key array, taken from its type at compile time, so the arrays defined
// here need no separate size constants.
template <int N>
constexpr int countOf(char const* const (&)[N])
{
    return N;
}

// The key's whole number; 0 for one that is missing, holds no whole number or lies beyond the int
// range (which a conversion to int would wrap into some plausible number).
int readInt(QSettings const& settings, char const* key)
{
    bool isNumber = false;
    // Read as a 64-bit number first, so that, for example, "3000000000" is recognised as beyond
    // INT_MAX and becomes 0 instead of wrapping.
    qlonglong const value = settings.value(key).toLongLong(&isNumber);
    return isNumber && value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : 0;
}
}

char const* const ViewerLayoutFile::SOLUTION_SET_VIEWERS = "solutionSetViewers";
char const* const ViewerLayoutFile::HELIX_VIEWERS = "helixViewers";
// Index k of ROD_KEYS matches index k of Params::rod and of the rod array that writeParams builds,
// so reordering one means reordering the others.
char const* const ViewerLayoutFile::ROD_KEYS[NUM_ROD_KEYS] = {"K1",    "K2",    "K3",    "K13",   "K23",  "uHat1",
                                                              "uHat2", "uHat3", "vHat1", "vHat2", "vHat3"};
char const* const ViewerLayoutFile::RANGE_KEYS[NUM_RANGE_KEYS] = {"par1Min", "par1Max", "par2Min", "par2Max"};

void ViewerLayoutFile::writeWindow(QSettings& settings, WindowGeometry const& geometry)
{
    settings.beginWriteArray(WINDOW);
    writeGeometry(settings, geometry);
    settings.endArray();
}

void ViewerLayoutFile::writeGeometry(QSettings& settings, WindowGeometry const& geometry)
{
    int const values[] = {geometry.posX, geometry.posY, geometry.width, geometry.height};
    // values follows WINDOW_KEYS, so k pairs each key with its member.
    for (int k = 0; k < countOf(WINDOW_KEYS); ++k)
        settings.setValue(WINDOW_KEYS[k], values[k]);
}

ViewerLayoutFile::WindowGeometry ViewerLayoutFile::readGeometry(QSettings const& settings)
{
    // Each member falls back to 0 on its own, so a partly garbled entry keeps its valid numbers.
    return {readInt(settings, WINDOW_KEYS[0]), readInt(settings, WINDOW_KEYS[1]), readInt(settings, WINDOW_KEYS[2]),
            readInt(settings, WINDOW_KEYS[3])};
}

void ViewerLayoutFile::writeParams(QSettings& settings, SolutionSet const& solutionSet)
{
    using FieldText::formatGeneral;
    mathora::Matrix3<double> const K = solutionSet.getK();
    mathora::Vector3<double> const uHat = solutionSet.getUHat();
    mathora::Vector3<double> const vHat = solutionSet.getVHat();
    // Matrix3 is stored column by column: K[c][r] is entry (r, c).
    double const rod[NUM_ROD_KEYS] = {K[0][0], K[1][1], K[2][2], K[2][0], K[2][1], uHat[0],
                                      uHat[1], uHat[2], vHat[0], vHat[1], vHat[2]};
    double const ranges[NUM_RANGE_KEYS] = {solutionSet.getPar1Min(), solutionSet.getPar1Max(), solutionSet.getPar2Min(),
                                           solutionSet.getPar2Max()};

    settings.beginWriteArray(PARAMS);
    // rod[k] goes under ROD_KEYS[k]. K1 to K3 are the diagonal, K13 = K[2][0] is entry (0, 2) and
    // K23 = K[2][1] is entry (1, 2); entry (0, 1) and the mirrored entries are not stored.
    for (int k = 0; k < NUM_ROD_KEYS; ++k)
        settings.setValue(ROD_KEYS[k], formatGeneral(rod[k]));
    // The type is stored as its decimal text; readParams reads it back with toInt, which gives 0
    // for a text that holds no number.
    settings.setValue(PARAM_TYPE, QString::number(solutionSet.getParametrizType()));
    for (int k = 0; k < NUM_RANGE_KEYS; ++k)
        settings.setValue(RANGE_KEYS[k], formatGeneral(ranges[k]));
    // The mesh divisions are stored as ints, not as formatted texts.
    settings.setValue(MESH_KEYS[0], solutionSet.getHDiv());
    settings.setValue(MESH_KEYS[1], solutionSet.getVDiv());
    settings.endArray();
}

void ViewerLayoutFile::writeSolver(QSettings& settings, Solver const& fields)
{
    using FieldText::parseNumber;
    settings.beginWriteArray(SOLVER);
    // Each field's text is parsed before it is stored, so the file holds a number and not the raw
    // text the user typed.
    settings.setValue("ivpAccuracy", parseNumber(fields.ivpAccuracy));
    settings.setValue("zeroMargin", parseNumber(fields.zeroMargin));
    settings.setValue("maxLength", parseNumber(fields.maxLength));
    settings.setValue("maxDet", parseNumber(fields.maxDet));
    settings.setValue("elapsedTime", parseNumber(fields.elapsedTime));
    settings.setValue("port", parseNumber(fields.port));
    // The server is kept as typed, and the method as its name.
    settings.setValue("server", fields.server);
    settings.setValue("method", fields.method);
    settings.setValue("threads", fields.threads);
    // Saving into an older layout must not leave it pointing at lengths of another computation.
    if (fields.criticalLengths.isEmpty())
        settings.remove(CRITICAL_LENGTHS_KEY);
    else
        settings.setValue(CRITICAL_LENGTHS_KEY, fields.criticalLengths);
    settings.endArray();
}

QString ViewerLayoutFile::criticalLengthFileBeside(QString const& layoutFile)
{
    QFileInfo const layout(layoutFile);
    return layout.dir().filePath(layout.completeBaseName() + CRITICAL_LENGTHS_SUFFIX);
}

ViewerLayoutFile::WindowGeometry ViewerLayoutFile::readWindow(QSettings& settings)
{
    // beginReadArray returns the stored size, which is ignored here because the keys lie directly
    // under the group.
    settings.beginReadArray(WINDOW);
    WindowGeometry const geometry = readGeometry(settings);
    settings.endArray();
    return geometry;
}

ViewerLayoutFile::Params ViewerLayoutFile::readParams(QSettings& settings)
{
    Params params;
    settings.beginReadArray(PARAMS);
    for (int k = 0; k < NUM_ROD_KEYS; ++k)
        params.rod[k] = settings.value(ROD_KEYS[k]).toString();
    params.paramType = settings.value(PARAM_TYPE).toInt();
    for (int k = 0; k < NUM_RANGE_KEYS; ++k)
        params.ranges[k] = settings.value(RANGE_KEYS[k]).toString();
    params.hDiv = settings.value(MESH_KEYS[0]).toInt();
    params.vDiv = settings.value(MESH_KEYS[1]).toInt();
    settings.endArray();
    return params;
}

ViewerLayoutFile::Solver ViewerLayoutFile::readSolver(QSettings& settings)
{
    Solver fields;
    settings.beginReadArray(SOLVER);
    fields.ivpAccuracy = settings.value("ivpAccuracy").toString();
    fields.zeroMargin = settings.value("zeroMargin").toString();
    fields.maxLength = settings.value("maxLength").toString();
    fields.maxDet = settings.value("maxDet").toString();
    fields.elapsedTime = settings.value("elapsedTime").toString();
    fields.port = settings.value("port").toString();
    fields.server = settings.value("server").toString();
    // Only a file without "method" falls back to the certified method's name; writeSolver always
    // writes the key.
    fields.method = settings.value("method", criticalLengthMethodName(CriticalLengthMethod::CERTIFIED)).toString();
    // A negative count becomes 0, the same value as a missing count or one that is not a number.
    fields.threads = std::max(0, settings.value("threads").toInt());
    // The name stays as stored, relative to the layout's folder; a missing key reads as an empty
    // text.
    fields.criticalLengths = settings.value(CRITICAL_LENGTHS_KEY).toString();
    settings.endArray();
    return fields;
}

bool ViewerLayoutFile::isReadable(QString const& fileName)
{
    // Readable exactly when findFault finds no reason.
    return findFault(fileName).isEmpty();
}

QString ViewerLayoutFile::findFault(QString const& fileName)
{
    QFileInfo const info(fileName);
    // A directory or another path that is not a regular file is refused here. A path that does not
    // exist falls through, so that opening it yields the system's reason.
    if (info.exists() && !info.isFile())
        return QStringLiteral("not a regular file");
    QFile source(fileName);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    // Opened only to learn whether it can be; copyInto reopens it.
    source.close();
    // QSettings keeps parsed files in a process-wide cache and reports a format error only to the
    // instance that parsed the file, so a garbled file opened a second time would pass. The check
    // reads a private copy under a fresh name that no cache holds.
    QTemporaryFile copy;
    if (!copyInto(fileName, copy))
        return QStringLiteral("it could not be read whole");
    QSettings settings(copy.fileName(), QSettings::IniFormat);
    QString const notALayout = QStringLiteral("not a viewer-layout file: ");
    // The status belongs to this fresh instance, which parsed the copy itself.
    if (settings.status() != QSettings::NoError)
        return notALayout + "it is not in the settings file's INI format";
    // The "params" keys that are in neither key array; with the two arrays, the lookups cover all
    // of "params".
    char const* const paramsKeys[] = {PARAM_TYPE, MESH_KEYS[0], MESH_KEYS[1]};
    // All five lookups run, and the first non-empty result in this order decides the message, so a
    // fault in "window" is reported before faults in "params" and "solver".
    QString const missingKeys[] = {firstMissingKey(settings, WINDOW, WINDOW_KEYS, countOf(WINDOW_KEYS)),
                                   firstMissingKey(settings, PARAMS, ROD_KEYS, NUM_ROD_KEYS),
                                   firstMissingKey(settings, PARAMS, RANGE_KEYS, NUM_RANGE_KEYS),
                                   firstMissingKey(settings, PARAMS, paramsKeys, countOf(paramsKeys)),
                                   firstMissingKey(settings, SOLVER, SOLVER_KEYS, countOf(SOLVER_KEYS))};
    for (QString const& key : missingKeys)
        if (!key.isEmpty())
            return notALayout + "the key " + key + " is missing";
    for (char const* group : {SOLUTION_SET_VIEWERS, HELIX_VIEWERS})
        if (!hasAnnouncedEntries(settings, group))
            return notALayout + QStringLiteral("[%1] lacks entries its size announces").arg(group);
    return QString();
}

void ViewerLayoutFile::placeOnScreen(QWidget& window, int x, int y, int width, int height)
{
    // Without a primary screen there is no desktop to limit the window to, and the window stays
    // where it is.
    QScreen const* const screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The union of the available areas of the screens that share the primary screen's virtual
    // desktop.
    QRect const desktop = screen->availableVirtualGeometry();
    // right() and bottom() are the last pixels inside, so the corner always lands on the desktop.
    // Example: on a 1920 x 1080 desktop at (0, 0), x = 50000 becomes 1919 and a width of -5
    // becomes 0; the size may still reach past the right edge.
    FramedPlacement::place(
        window, QPoint(std::clamp(x, desktop.left(), desktop.right()), std::clamp(y, desktop.top(), desktop.bottom())),
        QSize(std::clamp(width, 0, desktop.width()), std::clamp(height, 0, desktop.height())));
}

int ViewerLayoutFile::validPointIndex(int index, int numPoints)
{
    // Example: with 42 points, index 50 gives 41 and -3 gives 0; indices 0 ... 41 pass unchanged.
    if (index >= numPoints)
        return numPoints - 1;
    return std::max(index, 0);
}

int ViewerLayoutFile::truncatedInRange(double value, int lo, int hi)
{
    // Clamped while still a double, so the cast only sees values within lo ... hi. Example: 7.9 in
    // 0 ... 10 gives 7, -2.5 in -5 ... 5 gives -2, and both infinity and 1e30 in 0 ... 100 give
    // 100.
    return std::isnan(value) ? lo : static_cast<int>(std::clamp(value, double(lo), double(hi)));
}
