// The main window's groups of a viewer-layout file as INI text, read back, and the check that
// refuses files that are no layout before anything is changed.
#include "ViewerLayoutFile.h"

#include "SolutionSet.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
// Each test gets a fresh fixture: a default SolutionSet and a new temporary folder. Files are
// written through one QSettings and read back through another or as raw text.
class ViewerLayoutFileTest : public testing::Test
{
protected:
    // Every file name resolves inside the fixture's temporary folder, so no test sees another
    // test's files.
    QString path(char const* name) const { return directory.filePath(name); }

    // ASSERT_TRUE in a void helper returns only from this helper. The calling test still continues
    // after a failed open, with the failure recorded as fatal.
    void writeText(QString const& fileName, QByteArray const& text)
    {
        // Truncate lets a short text fully replace a longer one, which matters because
        // OnlyCompleteLayoutsAreReadable writes every row into the same "candidate.ini".
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QString readText(QString const& fileName)
    {
        QFile file(fileName);
        // EXPECT rather than ASSERT, since gtest's ASSERT needs a void function. If the open
        // fails, readAll gives empty text and the caller's checks fail next.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    // The three groups of a layout as the main window writes them, for the default solution set.
    void writeMainGroups(QString const& fileName)
    {
        // QSettings writes its changes to the file when it is destroyed at the end of this
        // function, so callers can read the text right after the call.
        QSettings settings(fileName, QSettings::IniFormat);
        ViewerLayoutFile::writeWindow(settings, {10, 20, 300, 400});
        ViewerLayoutFile::writeParams(settings, solutionSet);
        // Typed texts are stored in normal form: "1.0e-10" appears as 1e-10 and "1.0e+60" as 1e+60
        // in the [solver] section, and the port is stored as a number.
        ViewerLayoutFile::writeSolver(settings, {"1.0e-10", "0", "200", "1.0e+60", "12.5 + 0.31", "1234",
                                                 "server.local", "integrate", 6, QString()});
    }

    // The default SolutionSet supplies the rod values, ranges, parameter type and mesh divisions
    // that the [params] expectations spell out.
    SolutionSet solutionSet;
    // QTemporaryDir removes the folder and every file in it when the fixture is destroyed.
    QTemporaryDir directory;
};

TEST_F(ViewerLayoutFileTest, GroupsAreWrittenAsSectionsWithSizeZero)
{
    writeMainGroups(path("layout.ini"));
    QString const text = readText(path("layout.ini"));
    // Each entry is a whole section, with its keys in the sorted order QSettings writes them. A
    // key added, dropped or renamed inside a section breaks the contains() match.
    char const* const lines[] = {
        "[window]\nheight=400\nposX=10\nposY=20\nsize=0\nwidth=300\n",
        // The default rod, its type and ranges as texts with 6 significant digits.
        "[params]\nK1=1\nK13=0.5\nK2=1.5\nK23=0.6\nK3=1.2\nhDiv=100\npar1Max=10\npar1Min=-10\npar2Max=1\n"
        "par2Min=0\nparamType=0\nsize=0\nuHat1=0.7\nuHat2=-0.4\nuHat3=0.6\nvDiv=100\nvHat1=0\nvHat2=0\nvHat3=1\n",
        // Numbers parsed from the fields: a sum in the elapsed-time field is no number.
        "[solver]\nelapsedTime=0\nivpAccuracy=1e-10\nmaxDet=1e+60\nmaxLength=200\nmethod=integrate\nport=1234\n"
        "server=server.local\nsize=0\nthreads=6\nzeroMargin=0\n"};
    // On failure the message shows the missing section and the whole file text, so the difference
    // can be found at once.
    for (char const* section : lines)
        EXPECT_TRUE(text.contains(section)) << section << "\nin\n" << text.toStdString();
}

TEST_F(ViewerLayoutFileTest, GroupsReadBackAsWritten)
{
    writeMainGroups(path("layout.ini"));
    QSettings settings(path("layout.ini"), QSettings::IniFormat);

    ViewerLayoutFile::WindowGeometry const geometry = ViewerLayoutFile::readWindow(settings);
    EXPECT_EQ(geometry.posX, 10);
    EXPECT_EQ(geometry.posY, 20);
    EXPECT_EQ(geometry.width, 300);
    EXPECT_EQ(geometry.height, 400);

    ViewerLayoutFile::Params const params = ViewerLayoutFile::readParams(settings);
    // The rod comes back as texts, not numbers. The values are those of the [params] section, in
    // ROD_KEYS order.
    char const* const rod[] = {"1", "1.5", "1.2", "0.5", "0.6", "0.7", "-0.4", "0.6", "0", "0", "1"};
    for (int k = 0; k < ViewerLayoutFile::NUM_ROD_KEYS; ++k)
        EXPECT_EQ(params.rod[k], rod[k]) << ViewerLayoutFile::ROD_KEYS[k];
    char const* const ranges[] = {"-10", "10", "0", "1"};
    // The ranges follow RANGE_KEYS order: par1Min -10, par1Max 10, par2Min 0, par2Max 1, as in the
    // written section.
    for (int k = 0; k < ViewerLayoutFile::NUM_RANGE_KEYS; ++k)
        EXPECT_EQ(params.ranges[k], ranges[k]) << ViewerLayoutFile::RANGE_KEYS[k];
    EXPECT_EQ(params.paramType, 0);
    EXPECT_EQ(params.hDiv, 100);
    EXPECT_EQ(params.vDiv, 100);

    // The port is stored as a number and comes back as its text; the server as typed.
    ViewerLayoutFile::Solver const solver = ViewerLayoutFile::readSolver(settings);
    EXPECT_EQ(solver.port, "1234");
    EXPECT_EQ(solver.server, "server.local");
    // The unparsable sum typed for elapsed time was stored as 0 and so reads back as "0".
    EXPECT_EQ(solver.elapsedTime, "0");
    EXPECT_EQ(solver.maxLength, "200");
    // Compared as doubles, because the stored text is 1e-10 rather than the typed "1.0e-10".
    EXPECT_EQ(solver.ivpAccuracy.toDouble(), 1e-10);
    EXPECT_EQ(solver.maxDet.toDouble(), 1e60);
    EXPECT_EQ(solver.method, "integrate");
    EXPECT_EQ(solver.threads, 6);
}

// Layouts written before the method and the threads could be chosen open with the certified method and
// no thread count (the window then uses its default); so does a thread count that is no positive number.
TEST_F(ViewerLayoutFileTest, SolverWithoutMethodOrThreadsReadsAsDefaults)
{
    struct Row
    {
        char const* what;
        char const* threadsLine; // replaces "threads=6"
        bool keepMethod;
        char const* method;
        int threads;
    };
    // An empty threadsLine drops the key and leaves only a blank line, which an INI reader skips.
    Row const rows[] = {{"neither key", "", false, "certified", 0},
                        {"no threads key", "", true, "integrate", 0},
                        {"threads not a number", "threads=abc", true, "integrate", 0},
                        {"negative threads", "threads=-4", true, "integrate", 0},
                        {"threads kept", "threads=3", true, "integrate", 3}};
    // The layout is written once. Each row starts again from that original text and writes its own
    // file named after the row, so the rows cannot affect one another.
    writeMainGroups(path("layout.ini"));
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        QByteArray text = readText(path("layout.ini")).toUtf8();
        if (!row.keepMethod)
            text.replace("method=integrate\n", "");
        text.replace("threads=6", row.threadsLine);
        QString const fileName = path((std::string(row.what) + ".ini").c_str());
        writeText(fileName, text);
        QSettings settings(fileName, QSettings::IniFormat);
        ViewerLayoutFile::Solver const solver = ViewerLayoutFile::readSolver(settings);
        EXPECT_EQ(solver.method, row.method);
        EXPECT_EQ(solver.threads, row.threads);
        // A file lacking the method or threads key, or holding a bad thread count, still passes
        // isReadable; the "neither key" row shows this.
        EXPECT_TRUE(ViewerLayoutFile::isReadable(fileName));
    }
}

TEST_F(ViewerLayoutFileTest, SavingIntoAnExistingFileKeepsItsOtherKeys)
{
    // The file already holds a group the layout doesn't write and an extra window key, plus a posX
    // value that writeWindow replaces.
    writeText(path("layout.ini"), "[notes]\nauthor=someone\n[window]\nposX=999\nextra=1\n");
    writeMainGroups(path("layout.ini"));
    QSettings settings(path("layout.ini"), QSettings::IniFormat);
    // QSettings merges with what is on disk, so the notes group and window/extra survive while
    // posX takes the written 10.
    EXPECT_EQ(settings.value("notes/author").toString(), "someone");
    EXPECT_EQ(settings.value("window/extra").toInt(), 1);
    EXPECT_EQ(settings.value("window/posX").toInt(), 10);
}

TEST_F(ViewerLayoutFileTest, OnlyCompleteLayoutsAreReadable)
{
    writeMainGroups(path("main.ini"));
    QByteArray const main = readText(path("main.ini")).toUtf8();
    // In C++ source "\\" is one backslash, the form QSettings uses for array entries in INI text.
    // Its size=2 matches the two entries.
    QByteArray const helixEntry = "[helixViewers]\n1\\index=5\n1\\posX=0\n2\\index=7\n2\\posX=0\nsize=2\n";
    QByteArray withoutServer = main;
    withoutServer.replace("server=server.local\n", "");

    struct Row
    {
        char const* what;
        QByteArray contents;
        bool readable;
    };
    Row const rows[] = {
        {"the three groups", main, true},
        {"with two helix viewers", main + helixEntry, true},
        {"empty viewer group", main + "[solutionSetViewers]\nsize=0\n", true},
        {"empty file", "", false},
        {"binary junk", QByteArray("\x00\x01\xff\xfe garbage \x7f\x80", 16) + QByteArray(300, '\x9c'), false},
        {"computation file", "   1e-10   1e-10   200   1e+60\n\n   100   100\n\n   0\n", false},
        {"settings of another program", "[General]\ncolour=red\n", false},
        {"a key missing", withoutServer, false},
        {"viewer group announcing more entries than it has", main + "[helixViewers]\n1\\index=5\nsize=3\n", false},
        {"viewer group with a huge size", main + "[solutionSetViewers]\nsize=2000000000\n", false},
        {"viewer group with a garbled size", main + "[helixViewers]\n1\\index=5\nsize=abc\n", false}};
    for (Row const& row : rows) {
        QString const fileName = path("candidate.ini");
        writeText(fileName, row.contents);
        EXPECT_EQ(ViewerLayoutFile::isReadable(fileName), row.readable) << row.what;
    }
    // A missing file and a directory are refused too.
    EXPECT_FALSE(ViewerLayoutFile::isReadable(path("missing.ini")));
    EXPECT_FALSE(ViewerLayoutFile::isReadable(directory.path())) << "a directory";
}

TEST_F(ViewerLayoutFileTest, SavedPointIndexIsMadeValidForTheMesh)
{
    struct Row
    {
        int index, numPoints, valid;
    };
    // The index is clamped to 0 ... numPoints - 1: with 121 points, 121 and 99999 become 120 and
    // -5 becomes 0.
    Row const rows[] = {{0, 121, 0}, {120, 121, 120}, {121, 121, 120}, {99999, 121, 120}, {-5, 121, 0}};
    for (Row const& row : rows)
        EXPECT_EQ(ViewerLayoutFile::validPointIndex(row.index, row.numPoints), row.valid)
            << row.index << " of " << row.numPoints;
}
}

// A saved number for a whole-number control (a slider, a spin box) of range 4 ... 1000.
TEST(ViewerLayoutFileNumbers, WholeNumbersAreTruncatedIntoTheControlsRange)
{
    struct Row
    {
        double saved;
        int read;
        char const* checks;
    };
    // Truncation comes before clamping: 3.99 truncates to 3, which then rises to the low end 4.
    Row const rows[] = {
        {12.7, 12, "truncated toward zero"},
        {4.0, 4, "the low end"},
        {1000.0, 1000, "the high end"},
        {3.99, 4, "below the range"},
        {-1e20, 4, "far below"},
        {1e20, 1000, "beyond the int range"},
        {INFINITY, 1000, "+inf"},
        {-INFINITY, 4, "-inf"},
        {NAN, 4, "NaN takes the low end"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(ViewerLayoutFile::truncatedInRange(row.saved, 4, 1000), row.read) << row.checks;
}

// The critical lengths saved with a layout lie in its folder under its name without the last suffix:
// layouts that differ before their suffix never share a file.
TEST(ViewerLayoutFileNames, CriticalLengthsBesideTheLayout)
{
    struct Case
    {
        char const* layout;
        char const* lengths;
    };
    // Only the last suffix is dropped: paper.v2.ini keeps ".v2", and a name without a suffix is
    // kept whole.
    Case const cases[] = {
        {"/data/paper.ini", "/data/paper.critical-lengths.txt"},
        {"/data/paper.v2.ini", "/data/paper.v2.critical-lengths.txt"},
        {"/data/paper", "/data/paper.critical-lengths.txt"},
        {"relative/fig.ini", "relative/fig.critical-lengths.txt"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ViewerLayoutFile::criticalLengthFileBeside(c.layout), QString(c.lengths)) << c.layout;
}
