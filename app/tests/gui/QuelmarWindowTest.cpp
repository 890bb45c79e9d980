// The main window under a virtual X server: its form, the normalisation of the numeric fields, and
// how "Update", the parametrization choice and the status reports reach the solution set and back.
#include "ModalBoxCatcher.h"
#include "WindowProbe.h"

#include "ComputeThread.h"
#include "QuelmarWindow.h"
#include <orvista/SoQtGeneralViewer.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <sched.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {
QString const MESH_REGENERATED = "Mesh regenerated";

// Fixture giving each test its own shown WindowProbe; the helpers reach widgets only by object
// name, so renaming a widget in the form breaks these lookups rather than the code under test.
class QuelmarWindowTest : public testing::Test
{
protected:
    // Shows the window and waits until it is exposed, so that the mouse clicks and key presses the
    // tests send reach real, visible widgets; if exposure fails the test stops here.
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Finds a child of type W by object name. A missing child records a failure naming it but
    // still returns nullptr, so a caller that dereferences the result on a widget that may be
    // absent checks it first, as the label loop does with ASSERT_NE.
    template <class W>
    W* widget(char const* name)
    {
        W* found = window.findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Field names are given bare and completed with the suffix, e.g. "k1" looks up "k1LineEdit";
    // text() reads it through the same lookup.
    QLineEdit* field(std::string const& name) { return widget<QLineEdit>((name + "LineEdit").c_str()); }
    QString text(std::string const& name) { return field(name)->text(); }

    // Types into a field and presses Return, as a user finishing an edit does.
    void typeAndReturn(std::string const& name, QString const& typed)
    {
        QLineEdit* edit = field(name);
        // Clearing first makes the typed text replace the field's content instead of being
        // appended to it; the Return key is what triggers the finish-edit normalisation checked in
        // the tests below.
        edit->clear();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void clickUpdate()
    {
        // The assertion on regenerated() right after the click is what every caller relies on
        // before it reads the status bar or the model.
        QTest::mouseClick(widget<QPushButton>("updateButton"), Qt::LeftButton);
        ASSERT_TRUE(window.regenerated());
    }
    QString statusText() { return window.statusBar()->currentMessage(); }

    void chooseParametrization(SolutionSet::ParametrizType type)
    {
        // Passes the enum value as the combo index, which works only while the combo lists the
        // parametrizations in enum order; StartsOnComputationTabWithRangesAndStates checks that
        // the current index equals getParametrizType().
        widget<QComboBox>("paramComboBox")->setCurrentIndex(type);
        ASSERT_TRUE(window.regenerated());
    }

    // The 15 rod fields in the order of the parametrizations' used-input flags.
    static std::vector<std::string> rodFieldNames()
    {
        // The nine K entries row by row (k1, k12, k13, then row two, then row three), then uHat
        // and vHat. expectRodFieldsEnabledAsUsed pairs this list with the flags purely by
        // position, so reordering it misaligns every check.
        return {"k1", "k12",   "k13",   "k21",   "k2",    "k23",   "k31",  "k32",
                "k3", "uHat1", "uHat2", "uHat3", "vHat1", "vHat2", "vHat3"};
    }

    void expectRodFieldsEnabledAsUsed()
    {
        // Read at indices 0 to 14 only, one flag per rod field name; a flag set means the field
        // must be enabled, a flag cleared means disabled.
        bool const* used = window.model().getUsedInputs();
        std::vector<std::string> const names = rodFieldNames();
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(field(names[i])->isEnabled(), used[i]) << names[i];
    }

    WindowProbe window;
};

TEST_F(QuelmarWindowTest, FormHasEveryWidgetWithItsText)
{
    struct Row
    {
        char const* name;
        char const* text;
    };
    // Each row pairs an object name with its shown text; both labels and buttons are compared
    // through the generic "text" property, so one loop covers both widget kinds.
    Row const labelsAndButtons[] = {{"param1MinLabel", "param. 1 min"},
                                    {"param1MaxLabel", "param. 1 max"},
                                    {"param2MinLabel", "param. 2 min"},
                                    {"param2MaxLabel", "param. 2 max"},
                                    {"updateButton", "Update"},
                                    {"newSolutionSetButton", "New solution set viewer"},
                                    {"aaLabel", "Level of anti-aliasing"},
                                    {"newHelixButton", "New helix viewer"},
                                    {"saveViewButton", "Save viewers"},
                                    {"readViewButton", "Open viewers from file"},
                                    {"zeroMarginLabel", "Zero margin"},
                                    {"maxLengthLabel", "Max. length"},
                                    {"ivpAccuracylabel", "IVP solver accuracy"},
                                    {"maxDetLabel", "Max. determinant"},
                                    {"compTimeLabel", "Elapsed time"},
                                    {"secondsLabel", "s"},
                                    {"overwriteLabel", "Overwrite data"},
                                    {"threadsLabel", "Threads"},
                                    {"saveButton", "Save data for computation"},
                                    {"readButton", "Read computed critical lengths"},
                                    {"computeButton", "Compute stability"},
                                    {"stopButton", "Stop computations"},
                                    {"serverLabel", "server"},
                                    {"portLabel", "port"},
                                    {"computeRemoteButton", "Compute stability remotely"},
                                    {"stopRemoteButton", "Stop remote computations"}};
    for (Row const& row : labelsAndButtons) {
        QWidget* w = widget<QWidget>(row.name);
        // Stops this row before the dereference below when no widget of that name exists.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->property("text").toString(), row.text) << row.name;
    }

    // Group boxes are compared by title, not text; the box named just "groupBox" is the one titled
    // "Save viewers".
    Row const groups[] = {{"rodGroupBox", "Rod stiffness and intrinsic shape"},
                          {"paramGroupBox", "Parametrization"},
                          {"meshGroupBox", "Solution set mesh"},
                          {"addViewersGroupBox", "Add viewers"},
                          {"groupBox", "Save viewers"}};
    for (Row const& row : groups)
        EXPECT_EQ(widget<QGroupBox>(row.name)->title(), row.text) << row.name;

    auto* tabs = widget<QTabWidget>("optionsTabWidget");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->widget(0)->objectName(), "parametersTab");
    EXPECT_EQ(tabs->tabText(0), "Parameters");
    EXPECT_EQ(tabs->widget(1)->objectName(), "criticalLengthTab");
    EXPECT_EQ(tabs->tabText(1), "Critical length computations");
    EXPECT_EQ(window.objectName(), "QuelmarWindow");
    EXPECT_EQ(window.windowTitle(), "Quelmar");

    // The eleven other line edits are appended to the fifteen rod fields; the loop calls field()
    // only for the failure it records when a line edit with that name is missing, and discards the
    // result.
    std::vector<std::string> names = rodFieldNames();
    for (char const* other : {"param1Min", "param1Max", "param2Min", "param2Max", "zeroMargin", "maxLength",
                              "ivpAccuracy", "maxDet", "compTime", "server", "port"})
        names.push_back(other);
    for (std::string const& name : names)
        field(name);
}

TEST_F(QuelmarWindowTest, StartsOnComputationTabWithRangesAndStates)
{
    // Index 1 is the "Critical length computations" tab, as the previous test's tab order shows.
    EXPECT_EQ(widget<QTabWidget>("optionsTabWidget")->currentIndex(), 1);

    // Both mesh division spin boxes share the range 3 to 1000 and start at the solution set's
    // default mesh size.
    for (char const* name : {"meshHDivSpinBox", "meshVDivSpinBox"}) {
        auto* spin = widget<QSpinBox>(name);
        EXPECT_EQ(spin->minimum(), 3) << name;
        EXPECT_EQ(spin->maximum(), 1000) << name;
        EXPECT_EQ(spin->value(), int{SolutionSet::DEF_MESH_SIZE}) << name;
    }
    auto* aa = widget<QSpinBox>("aaSpinBox");
    EXPECT_EQ(aa->minimum(), 1);
    EXPECT_EQ(aa->maximum(), 12);
    EXPECT_EQ(aa->value(), 4); // the level set at start-up

    // Expected start-up texts of the computation fields; the server field follows ComputeThread's
    // default, and the elapsed time field starts empty.
    std::pair<char const*, QString> const computationFields[] = {
        {"zeroMargin", "1.0e-10"},
        {"maxLength", "200"},
        {"ivpAccuracy", "1.0e-10"},
        {"maxDet", "1.0e+60"},
        {"server", QString::fromStdString(ComputeThread::DEFAULT_SERVER)},
        {"port", "1234"},
        {"compTime", ""}};
    for (auto const& [name, expected] : computationFields)
        EXPECT_EQ(text(name), expected) << name;

    // At start the local and remote stop buttons are disabled, the local compute button is enabled
    // and overwriting is off.
    EXPECT_FALSE(widget<QPushButton>("stopButton")->isEnabled());
    EXPECT_FALSE(widget<QPushButton>("stopRemoteButton")->isEnabled());
    EXPECT_TRUE(widget<QPushButton>("computeButton")->isEnabled());
    EXPECT_FALSE(widget<QCheckBox>("overwriteBox")->isChecked());

    auto* combo = widget<QComboBox>("paramComboBox");
    std::vector<std::string> const names = window.model().getUsedParametrizNames();
    // The combo must list exactly the names the solution set reports, in the same order, or
    // index-based selection with chooseParametrization would pick the wrong one.
    ASSERT_EQ(combo->count(), static_cast<int>(names.size()));
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_EQ(combo->itemText(i).toStdString(), names[i]);
    EXPECT_EQ(combo->currentIndex(), window.model().getParametrizType());

    for (char const* name : {"kLabel", "uHatLabel", "vHatLabel"}) {
        // Each of the three rod labels must carry a picture; a null pixmap means none was loaded.
        QPixmap const picture = widget<QLabel>(name)->pixmap(Qt::ReturnByValue);
        EXPECT_FALSE(picture.isNull()) << name;
    }
}

TEST_F(QuelmarWindowTest, ShowsDefaultRodAndEnablesOnlyTheFieldsItReads)
{
    // Start-up rod and ranges as the form shows them after normalisation;
    // ChoosingTheOtherParametrizationRegeneratesAtOnce expects the same k3 of 1.2 after switching
    // back to the hyperboloid parametrization.
    std::pair<char const*, char const*> const shown[] = {
        {"k1", "1"},          {"k2", "1.5"},       {"k3", "1.2"},      {"k12", "0"},      {"k21", "0"},
        {"k13", "0.5"},       {"k31", "0.5"},      {"k23", "0.6"},     {"k32", "0.6"},    {"uHat1", "0.7"},
        {"uHat2", "-0.4"},    {"uHat3", "0.6"},    {"vHat1", "0"},     {"vHat2", "0"},    {"vHat3", "1"},
        {"param1Min", "-10"}, {"param1Max", "10"}, {"param2Min", "0"}, {"param2Max", "1"}};
    for (auto const& [name, expected] : shown)
        EXPECT_EQ(text(name), expected) << name;
    expectRodFieldsEnabledAsUsed();
    // Besides the table check, the two sample fields pin the start-up flags: the k12 coupling is
    // not read, the k13 coupling is.
    EXPECT_FALSE(field("k12")->isEnabled());
    EXPECT_TRUE(field("k13")->isEnabled());
}

TEST_F(QuelmarWindowTest, AntiAliasingFieldShowsTheViewerLibraryLevel)
{
    int const startUpLevel = SoQtGeneralViewer::getDefaultAntialiasingLevel();
    // The level must be set before the window is built, because the new window's spin box is
    // expected to show it; restoring the start-up level afterwards keeps later windows at the
    // level 4 that StartsOnComputationTabWithRangesAndStates expects.
    SoQtGeneralViewer::setDefaultAntialiasingLevel(7);
    QuelmarWindow other;
    other.show();
    EXPECT_EQ(other.findChild<QSpinBox*>("aaSpinBox")->value(), 7);
    SoQtGeneralViewer::setDefaultAntialiasingLevel(startUpLevel);
}

// Finishing an edit rewrites every numeric field that holds an accepted number as that number.
TEST_F(QuelmarWindowTest, FinishingAnEditNormalisesTheField)
{
    struct Row
    {
        char const* what;
        char const* field;
        char const* typed;
        char const* shown;
    };
    // All rows are typed into the one window in turn, each into its own field or overwriting a
    // previous row's text, so every row is checked on its own. Example: "0.1234567" has seven
    // significant digits and is shown rounded to six, "0.123457"; "0.0000000001" is shorter as
    // "1e-10".
    Row const rows[] = {{"general format keeps 6 significant digits", "uHat1", "0.1234567", "0.123457"},
                        {"general format writes exponents when shorter", "param1Max", "0.0000000001", "1e-10"},
                        {"the maximal length uses the general format", "maxLength", "200.0", "200"},
                        {"the zero margin uses one-digit exponent format", "zeroMargin", "1e-10", "1.0e-10"},
                        {"a zero in exponent format", "zeroMargin", "0", "0.0e+00"},
                        {"a refused text stays as typed", "k1", "abc", "abc"},
                        {"the maximal determinant in exponent format", "maxDet", "1e60", "1.0e+60"}};
    for (Row const& row : rows) {
        // typeAndReturn clears the field, so a row's result never depends on what an earlier row
        // left in it.
        typeAndReturn(row.field, row.typed);
        EXPECT_EQ(text(row.field), row.shown) << row.what;
    }
}

TEST_F(QuelmarWindowTest, LowerCornerOfKMirrorsUpperCornerWhenAnEditFinishes)
{
    // Only the upper corner is typed; the lower corner copies the normalised value, so "-2.50"
    // reaches k32 as "-2.5".
    typeAndReturn("k13", "5");
    EXPECT_EQ(text("k31"), "5");
    typeAndReturn("k23", "-2.50");
    EXPECT_EQ(text("k32"), "-2.5");
}

TEST_F(QuelmarWindowTest, CouplingOfTheBendingDirectionsIsAlwaysZero)
{
    ModalBoxCatcher catcher;
    // setText sends no Return, so neither field is normalised until Update; even the unreadable
    // "abc" ends as "0" in both the form and K, with no message box.
    field("k12")->setText("7");
    field("k21")->setText("abc");
    clickUpdate();
    EXPECT_EQ(text("k12"), "0");
    EXPECT_EQ(text("k21"), "0");
    mathora::Matrix3<double> const K = window.model().getK();
    EXPECT_EQ(K[1][0], 0.0);
    EXPECT_EQ(K[0][1], 0.0);
    EXPECT_TRUE(catcher.boxes().empty());
}

TEST_F(QuelmarWindowTest, UpdateWithoutChangeRegeneratesNothing)
{
    ModalBoxCatcher catcher;
    // computeData() would wipe a stored critical length; an update that regenerates nothing keeps it.
    window.model().setCriticalLength(5, 42.0);
    clickUpdate();
    EXPECT_NE(statusText(), MESH_REGENERATED);
    EXPECT_EQ(window.model().getCriticalLength(5), 42.0);
    EXPECT_TRUE(catcher.boxes().empty());
}

// The ranges are read after the fields are normalised: the solution set takes the value the form
// shows, so a second "Update" finds nothing changed.
TEST_F(QuelmarWindowTest, RangesAreTakenAsTheFormShowsThem)
{
    ModalBoxCatcher catcher;
    // Typed without Return: Update normalises "3.14159265" to six significant digits, "3.14159",
    // and the solution set takes that shown value, so comparing the stored double with the literal
    // 3.14159 holds exactly.
    field("param1Max")->setText("3.14159265");
    clickUpdate();
    EXPECT_EQ(statusText(), MESH_REGENERATED);
    EXPECT_EQ(text("param1Max"), "3.14159");
    EXPECT_EQ(window.model().getPar1Max(), 3.14159);

    // Clearing the message makes the second check see only what the second Update reports, not the
    // first one's leftover text.
    window.statusBar()->clearMessage();
    clickUpdate();
    EXPECT_NE(statusText(), MESH_REGENERATED);
    EXPECT_TRUE(catcher.boxes().empty());
}

TEST_F(QuelmarWindowTest, ChangingOnlyTheMeshRegenerates)
{
    window.model().setCriticalLength(5, 42.0);
    // 20 by 30 divisions give (20 + 1) × (30 + 1) = 651 nodes, the same node count that
    // expectViewersOnMesh derives from the divisions; regenerating resets the stored critical
    // length of node 5 to NaN.
    widget<QSpinBox>("meshHDivSpinBox")->setValue(20);
    widget<QSpinBox>("meshVDivSpinBox")->setValue(30);
    clickUpdate();
    EXPECT_EQ(statusText(), MESH_REGENERATED);
    EXPECT_EQ(window.model().getHDiv(), 20);
    EXPECT_EQ(window.model().getVDiv(), 30);
    EXPECT_EQ(window.model().getNumPoints(), 21 * 31);
    EXPECT_TRUE(std::isnan(window.model().getCriticalLength(5)));
    EXPECT_EQ(widget<QSpinBox>("meshHDivSpinBox")->value(), 20);
}

TEST_F(QuelmarWindowTest, ChoosingTheOtherParametrizationRegeneratesAtOnce)
{
    window.model().setCriticalLength(5, 42.0);
    // The combo change alone regenerates the mesh, with no Update click, and wipes node 5's
    // critical length just as a mesh change does.
    chooseParametrization(SolutionSet::MU1MU2_PARAMETRIZ);
    EXPECT_EQ(window.model().getParametrizType(), SolutionSet::MU1MU2_PARAMETRIZ);
    EXPECT_EQ(statusText(), MESH_REGENERATED);
    EXPECT_TRUE(std::isnan(window.model().getCriticalLength(5)));
    // The form now shows the mu1-mu2 parametrization's own rod and ranges.
    std::pair<char const*, char const*> const shown[] = {
        {"k1", "0.2"},       {"k2", "0.3"},         {"k3", "0.5"},       {"k13", "0"},
        {"k31", "0"},        {"vHat1", "0.3"},      {"vHat2", "0.4"},    {"vHat3", "0.866025"},
        {"param1Min", "-1"}, {"param1Max", "0.12"}, {"param2Min", "-1"}, {"param2Max", "1"}};
    for (auto const& [name, expected] : shown)
        EXPECT_EQ(text(name), expected) << name;
    expectRodFieldsEnabledAsUsed();
    EXPECT_FALSE(field("k13")->isEnabled());
    EXPECT_TRUE(field("vHat1")->isEnabled());

    chooseParametrization(SolutionSet::HYPERBOLOID_PARAMETRIZ);
    EXPECT_EQ(window.model().getParametrizType(), SolutionSet::HYPERBOLOID_PARAMETRIZ);
    EXPECT_EQ(text("k3"), "1.2");
    expectRodFieldsEnabledAsUsed();
}

// "Update" with a rod or ranges the solution set corrects or rejects: the report, and the form
// showing what the solution set holds afterwards.
TEST_F(QuelmarWindowTest, FormShowsWhatTheSolutionSetAcceptedAfterUpdate)
{
    // One Update case: the parametrization it runs in, the texts typed, the expected error box
    // text, whether the mesh is regenerated, the field texts afterwards and the correction note
    // expected in the status bar.
    struct Row
    {
        char const* what;
        SolutionSet::ParametrizType type;
        std::vector<std::pair<char const*, char const*>> typed;
        char const* report; // nullptr: no box
        bool regenerated;
        std::vector<std::pair<char const*, char const*>> shown;
        char const* note; // what the status bar says the model corrected; nullptr: nothing
    };
    // Worked number for the first row: with k13 0.5, k1 1, k23 0.6 and k2 1.5, k13²/k1 + k23²/k2 =
    // 0.25 + 0.24 = 0.49, so k3 0.3 is raised to 0.4901. In the vHat row of the mu1-mu2
    // parametrization, (3, 4) has length 5 and becomes (0.6, 0.8, 0).
    std::vector<Row> const rows = {{"k3 below k13^2/k1 + k23^2/k2 is raised just above it",
                                    SolutionSet::HYPERBOLOID_PARAMETRIZ,
                                    {{"k3", "0.3"}},
                                    "Incorrect parameters have been fixed!",
                                    true,
                                    {{"k3", "0.4901"}},
                                    "K33 0.3 was corrected to 0.4901."},
                                   {"vHat other than (0, 0, 1) is put back",
                                    SolutionSet::HYPERBOLOID_PARAMETRIZ,
                                    {{"vHat1", "0.5"}, {"k1", "2"}},
                                    "Incorrect parameters have been fixed!",
                                    true,
                                    {{"vHat1", "0"}, {"vHat3", "1"}, {"k1", "2"}},
                                    "vHat1 0.5 was corrected to 0."},
                                   {"vHat alone other than (0, 0, 1) is put back as well",
                                    SolutionSet::HYPERBOLOID_PARAMETRIZ,
                                    {{"vHat3", "2"}},
                                    "Incorrect parameters have been fixed!",
                                    true,
                                    {{"vHat3", "1"}},
                                    "vHat3 2 was corrected to 1."},
                                   {"k1 = 0 cannot be corrected: rejected",
                                    SolutionSet::HYPERBOLOID_PARAMETRIZ,
                                    {{"k1", "0"}},
                                    "K is not symmetric positive definite!",
                                    false,
                                    {{"k1", "1"}, {"k3", "1.2"}},
                                    nullptr},
                                   {"no coupling k13 makes a hyperbolic paraboloid: rejected",
                                    SolutionSet::HYPERBOLOID_PARAMETRIZ,
                                    {{"k13", "0"}},
                                    "Wrong U surface type:<br />The solution set is a hyperbolic paraboloid!",
                                    false,
                                    {{"k13", "0.5"}, {"k31", "0.5"}},
                                    nullptr},
                                   {"the angle range is clamped into [0, 1]",
                                    SolutionSet::HYPERBOLOID_PARAMETRIZ,
                                    {{"param2Min", "-0.5"}, {"param2Max", "2"}},
                                    nullptr,
                                    true,
                                    {{"param2Min", "0"}, {"param2Max", "1"}},
                                    "param. 2 min -0.5 was corrected to 0. param. 2 max 2 was corrected to 1."},
                                   {"ranges given in reverse order are sorted",
                                    SolutionSet::HYPERBOLOID_PARAMETRIZ,
                                    {{"param1Min", "5"}, {"param1Max", "-5"}},
                                    nullptr,
                                    true,
                                    {{"param1Min", "-5"}, {"param1Max", "5"}},
                                    "param. 1 min 5 was corrected to -5. param. 1 max -5 was corrected to 5."},
                                   {"k1 + k2 above 1 is not positive definite",
                                    SolutionSet::MU1MU2_PARAMETRIZ,
                                    {{"k1", "0.6"}, {"k2", "0.5"}},
                                    "K is not symmetric positive definite!",
                                    false,
                                    {{"k1", "0.2"}, {"k2", "0.3"}},
                                    nullptr},
                                   {"a vHat longer than 1 is normalised",
                                    SolutionSet::MU1MU2_PARAMETRIZ,
                                    {{"vHat1", "3"}, {"vHat2", "4"}},
                                    "Incorrect parameters have been fixed!",
                                    true,
                                    {{"vHat1", "0.6"}, {"vHat2", "0.8"}, {"vHat3", "0"}},
                                    "vHat1 3 was corrected to 0.6. vHat2 4 was corrected to 0.8."},
                                   {"k3 follows from k1 and k2",
                                    SolutionSet::MU1MU2_PARAMETRIZ,
                                    {{"k1", "0.1"}},
                                    nullptr,
                                    true,
                                    {{"k3", "0.6"}, {"param1Max", "0.1"}},
                                    "was corrected to 0.1."}};

    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh window per row keeps one row's corrections or rejections from changing the
        // starting form of the next.
        WindowProbe fresh;
        fresh.show();
        auto find = [&fresh](char const* name) { return fresh.findChild<QLineEdit*>(QString(name) + "LineEdit"); };
        fresh.findChild<QComboBox*>("paramComboBox")->setCurrentIndex(row.type);
        ASSERT_TRUE(fresh.regenerated());
        // Choosing the parametrization itself regenerates and reports; clearing that message lets
        // the checks below see only the Update's status.
        fresh.statusBar()->clearMessage();

        ModalBoxCatcher catcher;
        // setText without Return leaves normalisation and correction to the Update click, which is
        // the path under test.
        for (auto const& [name, value] : row.typed)
            find(name)->setText(value);
        QTest::mouseClick(fresh.findChild<QPushButton*>("updateButton"), Qt::LeftButton);
        ASSERT_TRUE(fresh.regenerated());

        if (row.report == nullptr) {
            EXPECT_TRUE(catcher.boxes().empty());
        } else {
            // Rows expecting a report require exactly one box, titled "Error"; rows with nullptr
            // require none at all.
            ASSERT_EQ(catcher.boxes().size(), 1u);
            EXPECT_EQ(catcher.boxes()[0].text, row.report);
            EXPECT_EQ(catcher.boxes()[0].title, "Error");
        }
        QString const status = fresh.statusBar()->currentMessage();
        // startsWith rather than equality because correction notes follow the "Mesh regenerated"
        // text. Rejected rows expect no regeneration and the form showing the values held before
        // the edit.
        EXPECT_EQ(status.startsWith(MESH_REGENERATED), row.regenerated) << status.toStdString();
        if (row.note != nullptr)
            EXPECT_TRUE(status.contains(row.note)) << status.toStdString();
        else
            EXPECT_FALSE(status.contains("corrected")) << status.toStdString();
        for (auto const& [name, expected] : row.shown)
            EXPECT_EQ(find(name)->text(), expected) << name;
    }
}

TEST_F(QuelmarWindowTest, MeshFailingTheEquationCheckIsReported)
{
    // Lines of the hyperboloid a million units long: rounding alone puts the far nodes off the
    // surface by more than the check's 1e-12.
    ModalBoxCatcher catcher;
    // Both ends are set without Return, so Update takes them as typed; the resulting mesh fails
    // the solution set's own check rather than being rejected as input.
    field("param1Min")->setText("-1e6");
    field("param1Max")->setText("1e6");
    clickUpdate();
    EXPECT_FALSE(window.model().isMeshCorrect());
    EXPECT_EQ(statusText(), "Incorrect mesh");
    ASSERT_EQ(catcher.boxes().size(), 1u);
    EXPECT_EQ(catcher.boxes()[0].title, "Error");
    EXPECT_EQ(catcher.boxes()[0].text,
              "Error during mesh geretarion<br />(some points do not satisfy the original equation)");
    EXPECT_EQ(catcher.boxes()[0].icon, QMessageBox::Critical);

    // Nothing can be computed on the failed mesh, and the buttons say why; a good mesh gives them back.
    for (char const* name : {"computeButton", "computeRemoteButton"}) {
        EXPECT_FALSE(widget<QPushButton>(name)->isEnabled()) << name;
        EXPECT_TRUE(widget<QPushButton>(name)->toolTip().contains("failed its check")) << name;
    }
    // Clicking the disabled button must not start a computation, so no compute thread exists
    // afterwards.
    QTest::mouseClick(widget<QPushButton>("computeButton"), Qt::LeftButton);
    EXPECT_EQ(window.computeThread, nullptr);
    // A normal range of -1 to 1 restores a correct mesh, which must give back the buttons and drop
    // the failure text from the tooltips.
    field("param1Min")->setText("-1");
    field("param1Max")->setText("1");
    clickUpdate();
    ASSERT_TRUE(window.model().isMeshCorrect());
    for (char const* name : {"computeButton", "computeRemoteButton"}) {
        EXPECT_TRUE(widget<QPushButton>(name)->isEnabled()) << name;
        EXPECT_FALSE(widget<QPushButton>(name)->toolTip().contains("failed its check")) << name;
    }
}

TEST_F(QuelmarWindowTest, EachErrorStatusShowsItsTextInAnErrorBox)
{
    struct Row
    {
        SolutionSet::ParamStatus status;
        SolutionSet::USurfaceType surface;
        char const* text; // nullptr: no box
    };
    // The status and surface type together choose the text: only PS_WRONG_U_SURFACE_TYPE rows
    // depend on the surface. The two correct statuses and the status given by number are expected
    // to open no box.
    Row const rows[] = {
        {SolutionSet::PS_DATA_NOT_READ, SolutionSet::HYPERBOLOID, "Not all (if any) of the expected data read!"},
        {SolutionSet::PS_WRONG_PARAMETRIZ_TYPE, SolutionSet::HYPERBOLOID, "Incorrect parametrization type read!"},
        {SolutionSet::PS_WRONG_U_SURFACE_TYPE, SolutionSet::HYPERBOLOID,
         "Wrong U surface type:<br />The solution set is a hyperboloid!"},
        {SolutionSet::PS_WRONG_U_SURFACE_TYPE, SolutionSet::ELLIPTIC_CONE,
         "Wrong U surface type:<br />The solution set is an elliptic cone!"},
        {SolutionSet::PS_WRONG_U_SURFACE_TYPE, SolutionSet::HYPERBOLIC_PARABOLOID,
         "Wrong U surface type:<br />The solution set is a hyperbolic paraboloid!"},
        {SolutionSet::PS_WRONG_U_SURFACE_TYPE, SolutionSet::HYPERBOLIC_CYLINDER,
         "Wrong U surface type:<br />The solution set is a hyperbolic cylinder"},
        {SolutionSet::PS_WRONG_U_SURFACE_TYPE, SolutionSet::INTERSECTING_PLANES,
         "Wrong U surface type:<br />The solution set is two intersecting planes"},
        {SolutionSet::PS_WRONG_U_SURFACE_TYPE, SolutionSet::PLANE,
         "Wrong U surface type:<br />The solution set is a plane"},
        {SolutionSet::PS_K_NOT_SPD, SolutionSet::UNCLASSIFIED_SURFACE, "K is not symmetric positive definite!"},
        {SolutionSet::PS_FIXED, SolutionSet::HYPERBOLOID, "Incorrect parameters have been fixed!"},
        {SolutionSet::PS_CORRECT_UNCHANGED, SolutionSet::HYPERBOLOID, nullptr},
        {SolutionSet::PS_CORRECT_CHANGED, SolutionSet::UNCLASSIFIED_SURFACE, nullptr},
        {static_cast<SolutionSet::ParamStatus>(7), SolutionSet::HYPERBOLOID, nullptr}};

    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "status " << row.status << ", surface " << row.surface);
        ModalBoxCatcher catcher;
        // showParamError is called directly, with no Update, so each row checks the message alone;
        // a new catcher per row keeps the box counts separate.
        window.showParamError({row.status, row.surface});
        if (row.text == nullptr) {
            EXPECT_TRUE(catcher.boxes().empty());
            continue;
        }
        ASSERT_EQ(catcher.boxes().size(), 1u);
        ModalBoxCatcher::Box const& box = catcher.boxes()[0];
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.text, row.text);
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}
}

// The "Threads" field starts at the cores the process may run on: restricted to one core (as taskset
// or a cluster's cpuset does), a new window offers one worker.
TEST(QuelmarWindowAffinityTest, ThreadsDefaultToTheCoresTheProcessMayRunOn)
{
    // Saves the current affinity mask so it can be put back before the unrestricted window is
    // built.
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    int first = 0;
    // Finds the lowest CPU the process is allowed on; the mask read from the running process has
    // at least one CPU set, so the loop ends.
    while (!CPU_ISSET(first, &original))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    // Pins the process to that single CPU before building the window, which reads its default
    // thread count at creation.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    int restrictedDefault = 0;
    {
        // Scoped so this window is destroyed before the affinity is restored and a second window
        // is built.
        WindowProbe window;
        window.show();
        restrictedDefault = window.findChild<QSpinBox*>("threadsSpinBox")->value();
    }
    // Restored before the checks, so the second window and any later test run with the full
    // original mask.
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(restrictedDefault, 1);
    WindowProbe window;
    window.show();
    // Unrestricted, the default equals the number of CPUs in the saved mask, which may be fewer
    // than the machine's cores.
    EXPECT_EQ(window.findChild<QSpinBox*>("threadsSpinBox")->value(), CPU_COUNT(&original));
}
