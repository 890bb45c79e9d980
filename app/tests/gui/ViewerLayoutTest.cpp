// "Save viewers" and "Open viewers from file": a layout written and read back restores the same
// viewers, settings and working state; files that are no layout are refused before anything changes.
#include "ModalBoxCatcher.h"
#include "WindowProbe.h"

#include "ComputeThread.h"
#include "HelixDialog.h"
#include <orvista/SoQtGeneralViewer.h>
#include "SolutionSetDialog.h"

#include <Inventor/nodes/SoCamera.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
// Camera values pass through 6-digit texts and single precision on their way through a file.
double const RELATIVE_TOLERANCE = 1e-5;

// The keys and values of one group or array entry.
typedef std::map<std::string, std::string> Entry;

// Fixture for saving and reading viewer layouts. A fresh window and a fresh temporary directory
// are made for each test, and the directory is removed with the fixture, so no file outlives a
// test.
class ViewerLayoutTest : public testing::Test
{
protected:
    // The window is shown and must be exposed before any test clicks its buttons. A failed wait
    // ends the test here.
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Every file a test writes goes into the temporary directory. The cancelled-dialogs test
    // relies on this when it checks that nothing landed there.
    QString path(char const* name) const { return directory.filePath(name); }
    void click(char const* name) { QTest::mouseClick(window.widget<QPushButton>(name), Qt::LeftButton); }
    // Line edits follow a fixed naming pattern: "k1" finds the widget named "k1LineEdit".
    QLineEdit* field(std::string const& name) { return window.widget<QLineEdit>((name + "LineEdit").c_str()); }

    // The file name is queued on the probe before the click, so the file dialog opened by the
    // button is answered with it. Clicking first would leave the dialog with no answer, as in the
    // cancelled-dialogs test.
    void saveTo(QString const& fileName)
    {
        window.fileAnswers << fileName;
        click("saveViewButton");
    }

    // Reading goes the same way as saving: queue the answer, then click.
    void readFrom(QString const& fileName)
    {
        window.fileAnswers << fileName;
        click("readViewButton");
    }

    // Only the group's direct keys are read, not its subgroups. Values are kept as text so that
    // entries can be compared without knowing their types.
    static Entry entry(QSettings& settings, QString const& group)
    {
        Entry values;
        settings.beginGroup(group);
        for (QString const& key : settings.childKeys())
            values[key.toStdString()] = settings.value(key).toString().toStdString();
        settings.endGroup();
        return values;
    }

    // The entries of a viewer group in a canonical order: the window writes its viewers in pointer
    // order, which need not be the order in which a file re-created them.
    static std::vector<Entry> viewerEntries(QString const& fileName, char const* group)
    {
        QSettings settings(fileName, QSettings::IniFormat);
        // QSettings arrays store their length under "size" and number their entries from 1. A
        // missing size reads as 0, which gives an empty list.
        int const size = settings.value(QString(group) + "/size").toInt();
        std::vector<Entry> entries;
        for (int n = 1; n <= size; ++n)
            entries.push_back(entry(settings, QString(group) + "/" + QString::number(n)));
        // std::map compares keys and values lexicographically. Two files listing the same viewers
        // in different orders therefore sort to equal vectors.
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    // Values are compared as numbers only when both texts parse as numbers. Anything else, such as
    // a colour like "#ff0000" or an empty text, must match exactly.
    static bool sameValue(std::string const& a, std::string const& b)
    {
        bool aIsNumber = false, bIsNumber = false;
        double const x = QString::fromStdString(a).toDouble(&aIsNumber);
        double const y = QString::fromStdString(b).toDouble(&bIsNumber);
        if (!aIsNumber || !bIsNumber)
            return a == b;
        // The tolerance is relative to the larger magnitude, with a floor of 1e-3 so that values
        // near zero can still be compared. For example, "0.3" and "0.30000001" differ by 1e-8,
        // within 1e-5 × 0.3 = 3e-6. "0" and "1e-9" are compared against 1e-5 × 1e-3 = 1e-8, so
        // they also count as equal.
        return std::abs(x - y) <= RELATIVE_TOLERANCE * std::max({std::abs(x), std::abs(y), 1e-3});
    }

    static void expectSameEntries(std::vector<Entry> const& first, std::vector<Entry> const& second, char const* group)
    {
        // An ASSERT inside this void helper only returns from the helper. The calling test goes on
        // with its other checks.
        ASSERT_EQ(first.size(), second.size()) << group;
        for (size_t n = 0; n < first.size(); ++n) {
            // Equal sizes, plus every key of the first entry being found in the second, means both
            // entries have exactly the same key set.
            ASSERT_EQ(first[n].size(), second[n].size()) << group << " entry " << n;
            for (auto const& [key, value] : first[n]) {
                auto const other = second[n].find(key);
                ASSERT_NE(other, second[n].end()) << group << " entry " << n << " key " << key;
                EXPECT_TRUE(sameValue(value, other->second))
                    << group << " entry " << n << " key " << key << ": " << value << " vs " << other->second;
            }
        }
    }

    // Everything a user can see of the working state that a refused file must leave alone.
    struct Snapshot
    {
        // Sets of pointers, not counts: an unchanged set shows that no viewer was closed or
        // re-created in its place.
        std::set<HelixDialog*> helixViewers;
        std::set<SolutionSetDialog*> solutionSetViewers;
        QPoint position;
        QString k1;
        int numPoints;
        QString server;
    };
    Snapshot snapshot()
    {
        // The aggregate's fields must follow the declaration order of Snapshot.
        return {window.helixDialogs, window.solutionSetDialogs,     window.pos(),
                field("k1")->text(), window.model().getNumPoints(), field("server")->text()};
    }

    // A WindowProbe exposes the window's viewer sets and records the file-dialog requests the
    // tests check.
    WindowProbe window;
    QTemporaryDir directory;
};

// A layout saved with no viewers open still writes every group and gives each a size of 0.
TEST_F(ViewerLayoutTest, LayoutWithoutViewersHasEmptyGroupsAndOpensNone)
{
    saveTo(path("empty.ini"));
    QSettings settings(path("empty.ini"), QSettings::IniFormat);
    for (char const* group : {"window", "params", "solver", "solutionSetViewers", "helixViewers"})
        EXPECT_EQ(settings.value(QString(group) + "/size").toString(), "0") << group;

    // These viewers are opened only after saving, so reading the empty layout must close them.
    // Reading it must raise no message box.
    window.openSolutionSetViewer();
    window.openHelixViewer();
    ModalBoxCatcher catcher;
    readFrom(path("empty.ini"));
    EXPECT_TRUE(window.solutionSetDialogs.empty());
    EXPECT_TRUE(window.helixDialogs.empty());
    EXPECT_TRUE(catcher.boxes().empty());
}

TEST_F(ViewerLayoutTest, ReadingBackRestoresTheSameViewersAndSettings)
{
    ModalBoxCatcher catcher;
    // Each setting changed here is checked again after the layout is read back.
    window.move(40, 30);
    field("server")->setText("compute.example.org");
    field("port")->setText("4321");
    window.widget<QSpinBox>("meshHDivSpinBox")->setValue(40);
    window.widget<QSpinBox>("meshVDivSpinBox")->setValue(30);
    // The mesh divisions take effect through Update, which regenerates the mesh.
    click("updateButton");
    ASSERT_TRUE(window.regenerated());

    SolutionSetDialog* first = window.openSolutionSetViewer();
    first->move(500, 40);
    first->resize(420, 380);
    first->findChild<QComboBox*>("zComboBox")->setCurrentIndex(SolutionSet::ENERGY_DENSITY);
    first->findChild<QSlider*>("transparencySlider")->setValue(35);
    first->getViewer()->setBackgroundColor(SbColor(0.2f, 0.4f, 0.6f));
    SolutionSetDialog* second = window.openSolutionSetViewer();
    second->move(520, 460);
    second->getViewer()->getCamera()->position.setValue(3.0f, -2.0f, 7.5f);

    // A new helix viewer becomes the selected one, so each pick below goes to the viewer just
    // opened. Each viewer ends up on a different point.
    std::vector<int> const points = {17, 400, 1000};
    for (size_t n = 0; n < points.size(); ++n) {
        HelixDialog* helix = window.openHelixViewer();
        helix->move(60 + 200 * int(n), 500);
        helix->findChild<QDoubleSpinBox*>("tubeRadiusSpinBox")->setValue(0.01 * double(n + 2));
        first->pickPoint(points[n]);
    }
    saveTo(path("layout.ini"));

    // Change everything the file holds, then read it back.
    window.move(200, 200);
    field("server")->setText("elsewhere");
    field("port")->setText("9999");
    window.widget<QComboBox>("paramComboBox")->setCurrentIndex(SolutionSet::MU1MU2_PARAMETRIZ);
    ASSERT_TRUE(window.regenerated());
    window.openHelixViewer();
    second->close();
    readFrom(path("layout.ini"));

    EXPECT_TRUE(catcher.boxes().empty());
    EXPECT_EQ(window.pos(), QPoint(40, 30));
    EXPECT_EQ(field("server")->text(), "compute.example.org");
    EXPECT_EQ(field("port")->text(), "4321");
    // The parametrization in force when the layout was saved comes back, not the one chosen
    // afterwards.
    EXPECT_EQ(window.model().getParametrizType(), SolutionSet::HYPERBOLOID_PARAMETRIZ);
    EXPECT_EQ(window.model().getHDiv(), 40);
    EXPECT_EQ(window.model().getVDiv(), 30);
    // The extra helix viewer is gone and the closed surface viewer is back: three helix viewers
    // and two surface viewers.
    ASSERT_EQ(window.solutionSetDialogs.size(), 2u);
    ASSERT_EQ(window.helixDialogs.size(), 3u);

    // The viewers stand where they stood and show what they showed.
    std::set<std::pair<int, int>> positions;
    for (SolutionSetDialog* viewer : window.solutionSetDialogs)
        positions.insert({viewer->x(), viewer->y()});
    // Positions are compared as a set because the order in which the viewers are re-created is not
    // fixed.
    EXPECT_EQ(positions, (std::set<std::pair<int, int>>{{500, 40}, {520, 460}}));
    // The viewer created last, from the file's third entry, is the selected one. The window writes
    // its viewers in pointer order, so that entry need not be the viewer opened last before saving.
    int const lastEntryIndex =
        QSettings(path("layout.ini"), QSettings::IniFormat).value("helixViewers/3/index").toInt();
    std::set<int> shown;
    for (HelixDialog* helix : window.helixDialogs) {
        shown.insert(helix->getIndex());
        // Exactly one helix viewer is selected: the one whose index matches the file's last entry.
        EXPECT_EQ(helix->isSelected(), helix->getIndex() == lastEntryIndex) << helix->getIndex();
    }
    EXPECT_EQ(shown, std::set<int>(points.begin(), points.end()));

    // Saved again, the layout is the same file.
    saveTo(path("again.ini"));
    for (char const* group : {"window", "params", "solver"}) {
        QSettings before(path("layout.ini"), QSettings::IniFormat);
        QSettings after(path("again.ini"), QSettings::IniFormat);
        EXPECT_EQ(entry(before, group), entry(after, group)) << group;
    }
    for (char const* group : {"solutionSetViewers", "helixViewers"})
        expectSameEntries(viewerEntries(path("layout.ini"), group), viewerEntries(path("again.ini"), group), group);
}

// The number of worker threads goes into the file and comes back; a file written before it could be
// chosen, or with no usable count, opens with one worker per core.
TEST_F(ViewerLayoutTest, ThreadsSettingRoundTripsAndDefaultsToTheCores)
{
    QSpinBox* const threads = window.widget<QSpinBox>("threadsSpinBox");
    int const cores = ComputeThread::defaultThreads();
    // With no file read yet, the spin box starts at the core count, and its range reaches at least
    // that far.
    EXPECT_EQ(threads->value(), cores);
    EXPECT_EQ(threads->minimum(), 1);
    EXPECT_GE(threads->maximum(), cores);

    threads->setValue(3);
    saveTo(path("layout.ini"));
    EXPECT_EQ(QSettings(path("layout.ini"), QSettings::IniFormat).value("solver/threads").toInt(), 3);
    QFile saved(path("layout.ini"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QByteArray const text = saved.readAll();

    struct Row
    {
        char const* what;
        char const* threadsLine; // replaces "threads=3"
        int expected;
    };
    // Each row puts a different threads line into an otherwise valid layout. A missing or
    // non-numeric count falls back to the core count. A count above the range ends at the spin
    // box's maximum.
    Row const rows[] = {{"saved count", "threads=3", 3},
                        {"file without the key", "", cores},
                        {"count that is no number", "threads=many", cores},
                        {"count above the range", "threads=100000", threads->maximum()}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // The line is replaced in the saved text, so everything else stays a valid layout. An
        // empty replacement removes the key altogether.
        QByteArray changed = text;
        changed.replace("threads=3", row.threadsLine);
        QString const fileName = path((std::string(row.what) + ".ini").c_str());
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(changed);
        file.close();
        // The spin box is set to 2 before each read, so that reading has a visible value to
        // overwrite.
        threads->setValue(2);
        ModalBoxCatcher catcher;
        readFrom(fileName);
        // An unusable thread count is not a refused file: no error box appears.
        EXPECT_TRUE(catcher.boxes().empty());
        EXPECT_EQ(threads->value(), row.expected);
    }
}

TEST_F(ViewerLayoutTest, FileHoldsTheKeysOfEveryViewer)
{
    SolutionSetDialog* surface = window.openSolutionSetViewer();
    surface->findChild<QComboBox*>("xComboBox")->setCurrentIndex(SolutionSet::M1);
    window.openHelixViewer();
    // The elapsed-time field is given text here, yet the file is expected to hold 0.0 as its
    // elapsed time.
    field("compTime")->setText("12.5 + 0.31");
    saveTo(path("layout.ini"));

    QSettings settings(path("layout.ini"), QSettings::IniFormat);
    EXPECT_EQ(settings.value("solutionSetViewers/size").toInt(), 1);
    EXPECT_EQ(settings.value("helixViewers/size").toInt(), 1);
    EXPECT_EQ(settings.value("solutionSetViewers/1/xCoord").toInt(), int{SolutionSet::M1});
    for (char const* key : {"colourMarker0", "colourMarker01", "colourMarker012"})
        EXPECT_TRUE(settings.contains(QString("solutionSetViewers/1/") + key)) << key;
    // A new helix viewer opens at the mesh's centre node.
    EXPECT_EQ(settings.value("helixViewers/1/index").toInt(), window.model().getDataIndex(50, 50));
    EXPECT_EQ(settings.value("helixViewers/1/ballColour").toString(), "#ff0000");
    EXPECT_EQ(settings.value("solver/elapsedTime").toDouble(), 0.0);
    EXPECT_EQ(settings.value("params/paramType").toString(), "0");
}

TEST_F(ViewerLayoutTest, RodOfTheOtherParametrizationIsRestoredWithIt)
{
    ModalBoxCatcher catcher;
    window.widget<QComboBox>("paramComboBox")->setCurrentIndex(SolutionSet::MU1MU2_PARAMETRIZ);
    ASSERT_TRUE(window.regenerated());
    field("k1")->setText("0.25");
    click("updateButton");
    ASSERT_TRUE(window.regenerated());
    // The rod of the MU1MU2 parametrization is kept for comparison after reading back.
    mathora::Matrix3<double> const saved = window.model().getK();
    saveTo(path("layout.ini"));

    // The parametrization now holds another rod, and the other one is chosen.
    field("k1")->setText("0.1");
    click("updateButton");
    ASSERT_TRUE(window.regenerated());
    window.widget<QComboBox>("paramComboBox")->setCurrentIndex(SolutionSet::HYPERBOLOID_PARAMETRIZ);
    ASSERT_TRUE(window.regenerated());
    readFrom(path("layout.ini"));
    EXPECT_EQ(window.model().getParametrizType(), SolutionSet::MU1MU2_PARAMETRIZ);
    EXPECT_EQ(window.widget<QComboBox>("paramComboBox")->currentIndex(), int{SolutionSet::MU1MU2_PARAMETRIZ});
    // The rod went through 6-digit texts.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(window.model().getK()[c][r], saved[c][r], 1e-6) << r << ", " << c;
    // The form shows the saved text again, not a reformatted value.
    EXPECT_EQ(field("k1")->text(), "0.25");
    EXPECT_TRUE(catcher.boxes().empty());
}

// A helix viewer whose saved index lies beyond the mesh opens on the last node, at index
// getNumPoints() - 1.
TEST_F(ViewerLayoutTest, HelixViewerSavedBeyondTheMeshOpensOnItsLastPoint)
{
    window.openHelixViewer();
    saveTo(path("layout.ini"));
    {
        QSettings edited(path("layout.ini"), QSettings::IniFormat);
        // The block ends the QSettings object, which writes the edit to the file before the layout
        // is read.
        edited.setValue("helixViewers/1/index", 99999999);
    }
    readFrom(path("layout.ini"));
    ASSERT_EQ(window.helixDialogs.size(), 1u);
    EXPECT_EQ((*window.helixDialogs.begin())->getIndex(), window.model().getNumPoints() - 1);
}

TEST_F(ViewerLayoutTest, FilesThatAreNoLayoutAreRefusedAndChangeNothing)
{
    saveTo(path("good.ini"));
    QFile good(path("good.ini"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray const layout = good.readAll();

    struct Row
    {
        char const* what;
        // The contents are written unless the row's file is marked missing.
        QByteArray contents; // written unless missing
        bool missing;
    };
    Row const rows[] = {
        {"missing file", "", true},
        {"empty file", "", false},
        {"garbled file", QByteArray("\x00\xff\x13[window\n=\n\x01\x02", 14) + QByteArray(500, '\xe9'), false},
        {"layout cut short", layout.left(layout.indexOf("[solver]")), false},
        {"computation file", "           1e-10           1e-10             200           1e+60\n\n", false}};

    window.openSolutionSetViewer();
    window.openHelixViewer();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        QString const fileName = path("bad.ini");
        // The previous row's file is removed, so the missing-file row really has no file and every
        // other row starts from its own contents.
        QFile::remove(fileName);
        if (!row.missing) {
            QFile file(fileName);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.contents);
        }
        // The snapshot is taken before the read, with the viewers opened above still in place.
        Snapshot const before = snapshot();
        ModalBoxCatcher catcher;
        readFrom(fileName);

        // Every row must raise exactly one error box with this title and text, and nothing else.
        ASSERT_EQ(catcher.boxes().size(), 1u);
        EXPECT_EQ(catcher.boxes()[0].title, "Error");
        EXPECT_EQ(catcher.boxes()[0].text, "Not all (if any) of the expected data read!");
        Snapshot const after = snapshot();
        EXPECT_EQ(after.helixViewers, before.helixViewers);
        EXPECT_EQ(after.solutionSetViewers, before.solutionSetViewers);
        EXPECT_EQ(after.position, before.position);
        EXPECT_EQ(after.k1, before.k1);
        EXPECT_EQ(after.numPoints, before.numPoints);
        EXPECT_EQ(after.server, before.server);
        // A refused file must also leave every helix viewer visible.
        for (HelixDialog* helix : window.helixDialogs)
            EXPECT_TRUE(helix->isVisible());
    }
}

TEST_F(ViewerLayoutTest, CancelledDialogsDoNothing)
{
    window.openHelixViewer();
    ModalBoxCatcher catcher;
    // No file names are queued, so both dialogs are cancelled. The probe still records the
    // captions it was asked for.
    click("saveViewButton");
    click("readViewButton");
    EXPECT_EQ(window.askedCaptions, (QStringList{"Choose file to save to", "Choose file to read from"}));
    EXPECT_EQ(window.helixDialogs.size(), 1u);
    // A cancelled save must create no file in the directory.
    EXPECT_TRUE(QDir(directory.path()).isEmpty());
    EXPECT_TRUE(catcher.boxes().empty());
}
}

// "Open viewers from file" over open viewers asks first (Replace / Cancel, Cancel the default):
// Cancel keeps every viewer and the rod as they were, Replace opens the layout's viewers in their
// place. With no viewer open there is nothing to replace and nothing is asked.
TEST_F(ViewerLayoutTest, OpeningALayoutOverOpenViewersAsksBeforeReplacingThem)
{
    // With this flag set, the window's replace question is shown as a box, which the catcher
    // records and answers.
    window.realReplaceQuestion = true;
    window.openSolutionSetViewer();
    // The saved layout holds one surface viewer and no helix viewers.
    saveTo(path("one-surface.ini"));
    struct Case
    {
        char const* answer;
        QMessageBox::StandardButton button;
        bool replaced;
    };
    Case const cases[] = {{"Cancel", QMessageBox::Cancel, false}, {"Replace", QMessageBox::Yes, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.answer);
        // Two helix viewers are opened in each case, so viewers are open when the file is read and
        // the question is due.
        window.openHelixViewer();
        window.openHelixViewer();
        std::set<HelixDialog*> const helices = window.helixDialogs;
        std::set<SolutionSetDialog*> const surfaces = window.solutionSetDialogs;
        // The saved layout holds a k1 of "1". Setting 1.5 shows whether the rod was restored or
        // kept.
        field("k1")->setText("1.5");
        ModalBoxCatcher catcher;
        // The catcher answers the question with this case's button.
        catcher.thenPress(c.button);
        readFrom(path("one-surface.ini"));
        ASSERT_TRUE(catcher.allAnswered());
        ASSERT_EQ(catcher.boxes().size(), 1u);
        EXPECT_EQ(catcher.boxes()[0].title, "Open viewers from file");
        EXPECT_TRUE(catcher.boxes()[0].text.contains("Replace the open viewers?"));
        EXPECT_EQ(catcher.boxes()[0].buttons, QMessageBox::Yes | QMessageBox::Cancel);
        if (c.replaced) {
            EXPECT_EQ(window.solutionSetDialogs.size(), 1u);
            // The surface viewer that was open before is replaced by a new one from the file, so
            // the old pointer is no longer in the set.
            EXPECT_EQ(window.solutionSetDialogs.count(*surfaces.begin()), 0u);
            EXPECT_TRUE(window.helixDialogs.empty());
            EXPECT_EQ(field("k1")->text(), "1");
        } else {
            EXPECT_EQ(window.helixDialogs, helices);
            EXPECT_EQ(window.solutionSetDialogs, surfaces);
            EXPECT_EQ(field("k1")->text(), "1.5");
        }
    }
    // The set is copied first, because closing a viewer removes it from the window's set while the
    // loop is still walking through it.
    for (SolutionSetDialog* dialog : std::set<SolutionSetDialog*>(window.solutionSetDialogs))
        dialog->close();
    ModalBoxCatcher catcher;
    readFrom(path("one-surface.ini"));
    // With no viewer open, the layout is read without asking anything.
    EXPECT_TRUE(catcher.boxes().empty());
    EXPECT_EQ(window.solutionSetDialogs.size(), 1u);
}

// Saving the viewers says where they went.
TEST_F(ViewerLayoutTest, SavingTheViewersSaysWhereInTheStatusBar)
{
    window.openSolutionSetViewer();
    window.openHelixViewer();
    saveTo(path("saved.ini"));
    // The count in the message covers both kinds of viewer: one surface viewer and one helix
    // viewer make 2.
    EXPECT_EQ(window.statusBar()->currentMessage(), "Saved 2 viewers to " + path("saved.ini"));
    EXPECT_EQ(window.askedFilters, QStringList{"Viewer layouts (*.ini);;All files (*)"});
}
