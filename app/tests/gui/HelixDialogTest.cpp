// The helix viewer window under a virtual X server: its form, how its controls reach the helix,
// the point's data and critical length, the marker colour, its signals, its saved view and its picture.
#include "ShapeProbe.h"
#include "WindowImage.h"

#include "HelixDialog.h"
#include "HelixPointData.h"
#include "SoHelix.h"
#include "SoHelixScene.h"
#include <orvista/SoQtGeneralViewer.h>
#include "SolutionSet.h"

#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoMaterial.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

using mathora::Vector3;

namespace {

// Colours pass through single precision and Qt's 16-bit colour channels.
constexpr double COLOUR_TOLERANCE = 1e-4;

// Opens the protected parts that the tests drive or read directly.
class HelixDialogProbe : public HelixDialog
{
public:
    using HelixDialog::changeColour;
    using HelixDialog::HelixDialog;
    using HelixDialog::update;
    // Expose the marker colour and the formatted point data the dialog keeps, so tests can compare
    // them with what the widgets and the scene show.
    QColor colour() const { return markerColour; }
    QString text() const { return dataText; }
};

// Answers the next colour dialog: picks the colour, or cancels without one. Records the dialog.
class ColourDialogAnswerer
{
public:
    // The colour dialog is modal and runs its own event loop, so the test cannot answer it after
    // the click returns; a timer firing every 5 ms runs inside that loop, finds the dialog and
    // answers it.
    explicit ColourDialogAnswerer(std::optional<QColor> answer) : answer(answer)
    {
        // The timer is a member, so it stops when the answerer is destroyed and the lambda never
        // runs on a dead object; tests scope an answerer to the call that opens the dialog.
        QObject::connect(&timer, &QTimer::timeout, [this] { answerOpenDialog(); });
        timer.start(5);
    }

    // What the last answered dialog showed; tests assert answered is 1 to prove that exactly one
    // dialog opened and was seen.
    QString title;
    // Starts true, so a test expecting Qt's own dialog fails unless a dialog was actually seen
    // with DontUseNativeDialog set.
    bool nativeDialog = true;
    QColor initialColour;
    int answered = 0;

private:
    void answerOpenDialog()
    {
        // Between dialogs the active modal widget may be null or some other widget, which
        // qobject_cast turns into null; a dialog not yet shown is also skipped, and the next tick
        // tries again.
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        title = dialog->windowTitle();
        nativeDialog = !dialog->testOption(QColorDialog::DontUseNativeDialog);
        initialColour = dialog->currentColor();
        ++answered;
        // Setting the colour before accept makes it the dialog's chosen colour; reject stands for
        // Cancel and leaves the caller's colour as it was.
        if (answer) {
            dialog->setCurrentColor(*answer);
            dialog->accept();
        } else {
            dialog->reject();
        }
    }

    // Empty means cancel rather than pick.
    std::optional<QColor> answer;
    QTimer timer;
};

// Each test opens one viewer with open(); TearDown deletes it, so tests that delete or close the
// window themselves reset dialog to null first.
class HelixDialogTest : public testing::Test
{
protected:
    void TearDown() override { delete dialog; }

    // A viewer on point index, shown as the main window shows it.
    void open(int index, SolutionSet* set)
    {
        // No parent, as a top-level window; set may be null, which
        // WithoutASolutionSetOnlyTheIndexChanges relies on.
        dialog = new HelixDialogProbe(index, nullptr, set);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    // Uses the shared default set; tests that change data build their own set and call the
    // two-argument form.
    void open(int index = 0) { open(index, &solutionSet); }

    template <class W>
    W* widget(char const* name)
    {
        // findChild searches the whole widget tree by object name; a missing widget is reported
        // with its name as a non-fatal failure.
        W* found = dialog->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QDoubleSpinBox* arcLengthBox() { return widget<QDoubleSpinBox>("arclengthSpinBox"); }
    QCheckBox* criticalBox() { return widget<QCheckBox>("setCriticalCheckBox"); }
    SoHelix* helix() { return dialog->getHelixScene()->getHelix(); }

    // SoSearchAction stops at the first match in depth-first order, so this is the first material
    // in the helix scene; the tests read its entry 1 as the ribbon colour and entry 0 as the tube
    // colour.
    SoMaterial* helixMaterial()
    {
        SoSearchAction search;
        search.setType(SoMaterial::getClassTypeId());
        search.apply(dialog->getHelixScene());
        // The tail of the found path is the material node itself.
        return static_cast<SoMaterial*>(search.getPath()->getTail());
    }

    // Colour entry of a material as a QColor-comparable triple.
    static Vector3<double> entry(SoMFColor const& colours, int k)
    {
        // Copies the single-precision SbColor components into doubles so Vector3::compare can
        // apply a tolerance.
        return Vector3<double>(colours[k][0], colours[k][1], colours[k][2]);
    }

    // The default solution set, built once (after main() has started) and never changed by the tests.
    static SolutionSet& defaultSolutionSet()
    {
        // A function-local static, so every fixture instance shares this one object through the
        // reference member below.
        static SolutionSet set;
        return set;
    }

    SolutionSet& solutionSet = defaultSolutionSet();
    HelixDialogProbe* dialog = nullptr;
};

// Qt's floating-point channels in 0 ... 1, the same scale as the scene's colours.
Vector3<double> rgb(QColor const& c)
{
    return Vector3<double>(c.redF(), c.greenF(), c.blueF());
}

TEST_F(HelixDialogTest, FormHasItsLabelsAndTabs)
{
    open();
    struct Label
    {
        char const* name;
        char const* text;
    };
    Label const labels[] = {{"arclengthLabel", "Arclength"},
                            {"arclengthDivLabel", "Arclength division"},
                            {"angleSlicesLabel", "Angle slices"},
                            {"tubeRadiusLabel", "Tube radius"},
                            {"ribbonWidthLabel", "Ribbon width"}};
    for (Label const& label : labels)
        EXPECT_EQ(widget<QLabel>(label.name)->text().toStdString(), label.text);
    EXPECT_EQ(criticalBox()->text().toStdString(), "Set to critical (if computed)");
    EXPECT_TRUE(criticalBox()->isChecked());
    QPushButton* button = widget<QPushButton>("colourChangeButton");
    EXPECT_EQ(button->text().toStdString(), "Change colour");
    // A button that is not auto-default is not the one Return presses in the window, so Return is
    // left to finish a typed value.
    EXPECT_FALSE(button->autoDefault());

    QTabWidget* tabs = widget<QTabWidget>("tabWidget");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0).toStdString(), "Helix");
    EXPECT_EQ(tabs->tabText(1).toStdString(), "Marker");

    EXPECT_EQ(dialog->windowTitle().toStdString(), "Helix Viewer");
    // Closing the window deletes it later; ClosingEmitsClosedBeforeTheWindowIsDeleted relies on
    // this.
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QPlainTextEdit* text = widget<QPlainTextEdit>("dataTextEdit");
    EXPECT_GE(text->minimumHeight(), 160);
    EXPECT_EQ(text->styleSheet().toStdString(), "font-family: Courier;");
}

TEST_F(HelixDialogTest, OnlyTheViewerAreaIsOpenAtFirst)
{
    open();
    QSplitter* splitter = widget<QSplitter>("mainSplitter");
    ASSERT_EQ(splitter->count(), 3);
    EXPECT_EQ(splitter->widget(0)->objectName().toStdString(), "optionsScrollArea");
    EXPECT_EQ(splitter->widget(1)->objectName().toStdString(), "viewerWidget");
    EXPECT_EQ(splitter->widget(2)->objectName().toStdString(), "dataTextEdit");
    QList<int> const sizes = splitter->sizes();
    // A size of 0 is a collapsed pane: the options and the data text are hidden until the user
    // drags the handles, which are 6 pixels wide.
    EXPECT_EQ(sizes[0], 0);
    EXPECT_GT(sizes[1], 0);
    EXPECT_EQ(sizes[2], 0);
    EXPECT_EQ(splitter->handleWidth(), 6);
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
}

TEST_F(HelixDialogTest, BoxesHaveTheirRangesAndStartValues)
{
    open();
    struct DoubleBox
    {
        char const* name;
        double minimum, maximum, step, value;
    };
    DoubleBox const doubles[] = {{"arclengthSpinBox", 0.001, 999.999, 0.01, 2.0},
                                 {"tubeRadiusSpinBox", 0.001, 100, 0.001, 0.05},
                                 {"ribbonWidthSpinBox", 0.001, 100, 0.001, 0.15}};
    for (DoubleBox const& b : doubles) {
        QDoubleSpinBox* box = widget<QDoubleSpinBox>(b.name);
        // Three decimals match the 0.001 minima and steps in the table above.
        EXPECT_EQ(box->decimals(), 3) << b.name;
        EXPECT_DOUBLE_EQ(box->minimum(), b.minimum) << b.name;
        EXPECT_DOUBLE_EQ(box->maximum(), b.maximum) << b.name;
        EXPECT_DOUBLE_EQ(box->singleStep(), b.step) << b.name;
        EXPECT_DOUBLE_EQ(box->value(), b.value) << b.name;
    }
    struct IntBox
    {
        char const* name;
        int minimum, maximum, value;
    };
    IntBox const ints[] = {{"arclengthDivSpinBox", 3, 100000, 200}, {"angleSlicesSpinBox", 4, 1000, 16}};
    for (IntBox const& b : ints) {
        QSpinBox* box = widget<QSpinBox>(b.name);
        EXPECT_EQ(box->minimum(), b.minimum) << b.name;
        EXPECT_EQ(box->maximum(), b.maximum) << b.name;
        EXPECT_EQ(box->singleStep(), 1) << b.name;
        EXPECT_EQ(box->value(), b.value) << b.name;
    }
}

TEST_F(HelixDialogTest, EveryBoxReachesTheHelixAndRegeneratesIt)
{
    open();
    struct Case
    {
        char const* box;
        double value;
        std::function<double(SoHelix*)> read;
        double expected;
    };
    // The cases run in order on one helix; the boxes accept 3 divisions and 40 slices, but the
    // helix keeps at least 4 divisions and at most 32 slices, so it reports 4 and 32.
    Case const cases[] = {
        {"arclengthSpinBox", 3.5, [](SoHelix* h) { return h->getArcLength(); }, 3.5},
        {"arclengthDivSpinBox", 50, [](SoHelix* h) { return h->getArcLengthDiv(); }, 50},
        {"arclengthDivSpinBox", 3, [](SoHelix* h) { return h->getArcLengthDiv(); }, 4},
        {"angleSlicesSpinBox", 8, [](SoHelix* h) { return h->getSlices(); }, 8},
        {"angleSlicesSpinBox", 40, [](SoHelix* h) { return h->getSlices(); }, 32},
        {"tubeRadiusSpinBox", 0.2, [](SoHelix* h) { return h->getTubeRadius(); }, 0.2},
        {"ribbonWidthSpinBox", 0.4, [](SoHelix* h) { return h->getRibbonWidth(); }, 0.4},
    };
    for (Case const& c : cases) {
        QAbstractSpinBox* box = widget<QAbstractSpinBox>(c.box);
        // Each box is set through its own type; an integer box gets the value truncated, so 50.0
        // becomes 50.
        if (auto* doubleBox = qobject_cast<QDoubleSpinBox*>(box))
            doubleBox->setValue(c.value);
        else
            qobject_cast<QSpinBox*>(box)->setValue(static_cast<int>(c.value));
        EXPECT_DOUBLE_EQ(c.read(helix()), c.expected) << c.box << " = " << c.value;
    }
    // The meshes were rebuilt with the last values: a straight helix of the new size would show it,
    // here the tube radius 0.2 widens the box beyond the default helix's tube.
    SbBox3f const box = boundingBoxOf(helix());
    EXPECT_GT(box.getMax()[2] - box.getMin()[2], 0.4f);
}

// Typing a number regenerates the helix once, when the edit is finished: every digit would cost a
// full regeneration (seconds at 100000 samples).
TEST_F(HelixDialogTest, TypedValuesReachTheHelixWhenTheEditIsFinished)
{
    open();
    struct Case
    {
        char const* box;
        char const* typed;
        std::function<double(SoHelix*)> read;
        double expected;
        Qt::Key finish;
    };
    // Return and the keypad's Enter alternate, so both are checked as finishing an edit.
    Case const cases[] = {
        {"arclengthSpinBox", "3.25", [](SoHelix* h) { return h->getArcLength(); }, 3.25, Qt::Key_Return},
        {"arclengthDivSpinBox", "1234", [](SoHelix* h) { return h->getArcLengthDiv(); }, 1234, Qt::Key_Enter},
        {"angleSlicesSpinBox", "12", [](SoHelix* h) { return h->getSlices(); }, 12, Qt::Key_Return},
        {"tubeRadiusSpinBox", "0.125", [](SoHelix* h) { return h->getTubeRadius(); }, 0.125, Qt::Key_Enter},
        {"ribbonWidthSpinBox", "0.375", [](SoHelix* h) { return h->getRibbonWidth(); }, 0.375, Qt::Key_Return},
    };
    for (Case const& c : cases) {
        QAbstractSpinBox* box = widget<QAbstractSpinBox>(c.box);
        // Each typed value differs from the start value (2, 200, 16, 0.05, 0.15), so an early
        // regeneration would show up as a changed value.
        double const before = c.read(helix());
        box->setFocus();
        // Selecting first makes the typed text replace the shown value instead of being added to
        // it.
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        EXPECT_DOUBLE_EQ(c.read(helix()), before) << c.box << ": nothing regenerated while typing";
        QTest::keyClick(box, c.finish);
        EXPECT_DOUBLE_EQ(c.read(helix()), c.expected) << c.box;
    }
}

TEST_F(HelixDialogTest, SlicesAndDivisionBeyondTheHelixLimitsDrawTheSameHelix)
{
    open();
    struct Case
    {
        char const* box;
        int beyond;
        int limit;
    };
    // Each case pairs a value beyond the helix's limit with the limit itself; identical meshes
    // show the helix clamps rather than drawing something else.
    Case const cases[] = {{"angleSlicesSpinBox", 40, 32}, {"arclengthDivSpinBox", 3, 4}};
    for (Case const& c : cases) {
        widget<QSpinBox>(c.box)->setValue(c.beyond);
        std::vector<SbVec3f> const beyond = triangleVerticesOf(helix());
        widget<QSpinBox>(c.box)->setValue(c.limit);
        std::vector<SbVec3f> const limit = triangleVerticesOf(helix());
        // Two empty meshes would compare equal, so the mesh must have vertices.
        EXPECT_FALSE(limit.empty()) << c.box;
        // Vertices are compared exactly and in order, so the two meshes must be built the same
        // way.
        EXPECT_TRUE(beyond == limit) << c.box;
    }
}

TEST_F(HelixDialogTest, SetIndexShowsThePointsDataText)
{
    open();
    // The last valid point, at the upper edge of the index range.
    int const index = solutionSet.getNumPoints() - 1;
    dialog->setIndex(index);
    // The expected text comes from the same formatting functions, so this checks that the dialog
    // shows and keeps their text, not the format itself.
    QString const expected = formatHelixPointData(index, readHelixPointData(solutionSet, index));
    EXPECT_EQ(dialog->getIndex(), index);
    EXPECT_EQ(dialog->text().toStdString(), expected.toStdString());
    EXPECT_EQ(widget<QPlainTextEdit>("dataTextEdit")->toPlainText().toStdString(), expected.toStdString());
    EXPECT_TRUE(dialog->text().startsWith(QString("Data at index %1:\n").arg(index)));
}

TEST_F(HelixDialogTest, KnownCriticalLengthBecomesTheArcLengthOnlyWhenAsked)
{
    struct Case
    {
        char const* what;
        bool boxOn;
        double criticalLength;
        double expectedArcLength;
    };
    // NAN marks a length not computed; 5000 lies beyond the box's maximum, so the box holds
    // 999.999 and the helix takes the box's value.
    Case const cases[] = {
        {"known, box on", true, 3.25, 3.25},
        {"known, box off", false, 3.25, 2.0},
        {"not computed, box on", true, NAN, 2.0},
        {"beyond the box's range, box on", true, 5000.0, 999.999},
    };
    int const index = 7;
    for (Case const& c : cases) {
        // A set per case keeps the shared default set unchanged; the dialog is deleted at the end
        // of each pass, before this set is destroyed, since the dialog was given its address.
        SolutionSet set;
        set.setCriticalLength(index, c.criticalLength);
        open(index, &set);
        // The window's own set-up leaves the arc length at 2 until the main window shows the point.
        EXPECT_DOUBLE_EQ(arcLengthBox()->value(), 2.0) << c.what;
        // Ticking the box alone applies nothing; only setIndex reads the critical length.
        criticalBox()->setChecked(c.boxOn);
        EXPECT_DOUBLE_EQ(arcLengthBox()->value(), 2.0) << c.what;
        dialog->setIndex(index);
        EXPECT_DOUBLE_EQ(arcLengthBox()->value(), c.expectedArcLength) << c.what;
        EXPECT_DOUBLE_EQ(helix()->getArcLength(), c.expectedArcLength) << c.what;
        delete dialog;
        // Cleared so TearDown does not delete the window a second time.
        dialog = nullptr;
    }
}

TEST_F(HelixDialogTest, WithoutASolutionSetOnlyTheIndexChanges)
{
    open(0, nullptr);
    dialog->setIndex(12);
    EXPECT_EQ(dialog->getIndex(), 12);
    EXPECT_TRUE(dialog->text().isEmpty());
    EXPECT_DOUBLE_EQ(arcLengthBox()->value(), 2.0);
}

TEST_F(HelixDialogTest, AnIndexOutsideTheMeshShowsNoData)
{
    open();
    // A valid point first gives some text; then -1 and one past the last point change the index
    // but leave that text in place.
    dialog->setIndex(3);
    QString const shown = dialog->text();
    for (int index : {-1, solutionSet.getNumPoints()}) {
        dialog->setIndex(index);
        EXPECT_EQ(dialog->getIndex(), index);
        EXPECT_EQ(dialog->text(), shown) << index;
    }
}

TEST_F(HelixDialogTest, StartsRedWithADarkerTubeAndAMatchingViewerArea)
{
    open();
    EXPECT_EQ(dialog->colour(), QColor(Qt::red));
    SoMaterial* material = helixMaterial();
    // The ribbon (entry 1) takes the marker colour; the tube (entry 0) takes 60 % of it, 0.6 of
    // pure red.
    EXPECT_TRUE(entry(material->diffuseColor, 1).compare(Vector3<double>(1, 0, 0), COLOUR_TOLERANCE));
    EXPECT_TRUE(entry(material->diffuseColor, 0).compare(Vector3<double>(0.6, 0, 0), COLOUR_TOLERANCE));
    QWidget* area = widget<QWidget>("viewerWidget");
    EXPECT_EQ(area->palette().color(area->backgroundRole()), QColor(Qt::red));
    // Without autoFillBackground the palette's background would not be painted behind the viewer.
    EXPECT_TRUE(area->autoFillBackground());
}

TEST_F(HelixDialogTest, ChosenColourReachesMarkerRibbonTubeAndViewerArea)
{
    struct Case
    {
        char const* what;
        QColor chosen;
        QColor foreground;
        Vector3<double> tube;
    };
    // The grey pair brackets the foreground threshold: 140 gets black text and 139 white; the tube
    // is 0.6 of each channel, 140 × 0.6 = 84 and 139 × 0.6 = 83.4, and the 2/255 tolerance covers
    // rounding to 8 bits.
    Case const cases[] = {
        {"yellow (light)", QColor(Qt::yellow), QColor(Qt::black), Vector3<double>(0.6, 0.6, 0)},
        {"blue (dark)", QColor(Qt::blue), QColor(Qt::white), Vector3<double>(0, 0, 0.6)},
        {"grey at the threshold", QColor(140, 140, 140), QColor(Qt::black), Vector3<double>(84, 84, 84) / 255.0},
        {"grey just below it", QColor(139, 139, 139), QColor(Qt::white), Vector3<double>(83.4, 83.4, 83.4) / 255.0},
    };
    // One window for all cases, so each case also checks that a colour can be changed again; a
    // fresh spy per case counts only that case's signal.
    open();
    for (Case const& c : cases) {
        QSignalSpy selected(dialog, &HelixDialog::selected);
        // Created before the click, because the click does not return until the modal dialog is
        // answered.
        ColourDialogAnswerer answerer(c.chosen);
        QTest::mouseClick(widget<QPushButton>("colourChangeButton"), Qt::LeftButton);
        ASSERT_EQ(answerer.answered, 1) << c.what;
        EXPECT_EQ(answerer.title.toStdString(), "Choose marker colour");
        EXPECT_FALSE(answerer.nativeDialog);

        EXPECT_EQ(dialog->colour(), c.chosen) << c.what;
        QWidget* area = widget<QWidget>("viewerWidget");
        EXPECT_EQ(area->palette().color(area->backgroundRole()), c.chosen) << c.what;
        // Checked in the inactive and disabled groups, so the text stays readable when the window
        // loses focus or is disabled.
        EXPECT_EQ(area->palette().color(QPalette::Inactive, area->foregroundRole()), c.foreground) << c.what;
        EXPECT_EQ(area->palette().color(QPalette::Disabled, area->foregroundRole()), c.foreground) << c.what;
        SoMaterial* material = helixMaterial();
        EXPECT_TRUE(entry(material->diffuseColor, 1).compare(rgb(c.chosen), COLOUR_TOLERANCE)) << c.what;
        EXPECT_TRUE(entry(material->diffuseColor, 0).compare(c.tube, 2 / 255.0)) << c.what;
        // The marker's first child is taken as its material.
        auto* markerMaterial = static_cast<SoMaterial*>(dialog->getHelixScene()->getMarker()->getChild(0));
        EXPECT_TRUE(entry(markerMaterial->diffuseColor, 0).compare(rgb(c.chosen), COLOUR_TOLERANCE)) << c.what;
        EXPECT_EQ(selected.count(), 1) << c.what;
    }
}

TEST_F(HelixDialogTest, CancellingTheColourDialogKeepsTheColourButSelects)
{
    open();
    QSignalSpy selected(dialog, &HelixDialog::selected);
    ColourDialogAnswerer answerer(std::nullopt);
    QTest::mouseClick(widget<QPushButton>("colourChangeButton"), Qt::LeftButton);
    ASSERT_EQ(answerer.answered, 1);
    // The dialog opens on the current colour, red for a new window.
    EXPECT_EQ(answerer.initialColour, QColor(Qt::red));
    EXPECT_EQ(dialog->colour(), QColor(Qt::red));
    // Even a cancelled choice asks for the window to be selected.
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(HelixDialogTest, MouseReleaseAsksToBeSelected)
{
    open();
    QSignalSpy selected(dialog, &HelixDialog::selected);
    QTest::mouseRelease(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_EQ(selected.count(), 1);
    // The signal carries the window itself, so the receiver knows which viewer asked.
    EXPECT_EQ(selected.at(0).at(0).value<HelixDialog*>(), dialog);
    dialog->setSelected(false);
    EXPECT_FALSE(dialog->isSelected());
}

TEST_F(HelixDialogTest, ClosingEmitsClosedBeforeTheWindowIsDeleted)
{
    open();
    // QPointer turns null once the window is destroyed, which tells whether it was alive when
    // closed arrived.
    QPointer<HelixDialog> watched(dialog);
    bool aliveWhenClosed = false;
    HelixDialog* reported = nullptr;
    QObject::connect(dialog, &HelixDialog::closed, [&](HelixDialog* d) {
        reported = d;
        aliveWhenClosed = !watched.isNull();
    });
    EXPECT_TRUE(dialog->close());
    EXPECT_EQ(reported, dialog);
    EXPECT_TRUE(aliveWhenClosed);
    // Deletion on close is posted as a deferred delete; sending those events now performs it, and
    // the pointer must then be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    // Already deleted, so TearDown must not delete it again.
    dialog = nullptr;
}

TEST_F(HelixDialogTest, ShowLooksAlongMinusXWithZUp)
{
    open();
    // Rotating the camera's default view direction (-Z) and up vector (+Y) by its orientation
    // gives where it now looks and which way is up.
    SbRotation const orientation = dialog->getViewer()->getCamera()->orientation.getValue();
    SbVec3f view;
    SbVec3f up;
    orientation.multVec(SbVec3f(0, 0, -1), view);
    orientation.multVec(SbVec3f(0, 1, 0), up);
    // The camera's orientation is single precision.
    EXPECT_TRUE(view.equals(SbVec3f(-1, 0, 0), 1e-5f));
    EXPECT_TRUE(up.equals(SbVec3f(0, 0, 1), 1e-5f));
}

TEST_F(HelixDialogTest, SavedViewIsRestoredByAnotherViewer)
{
    QTemporaryDir directory;
    QString const file = directory.filePath("view.ini");
    // Point 5, and every value below changed from its default, so the second viewer can only get
    // them from the file.
    open(5);
    widget<QDoubleSpinBox>("arclengthSpinBox")->setValue(4.5);
    criticalBox()->setChecked(false);
    widget<QSpinBox>("arclengthDivSpinBox")->setValue(120);
    widget<QSpinBox>("angleSlicesSpinBox")->setValue(9);
    widget<QDoubleSpinBox>("tubeRadiusSpinBox")->setValue(0.07);
    widget<QDoubleSpinBox>("ribbonWidthSpinBox")->setValue(0.3);
    {
        ColourDialogAnswerer answerer(QColor(0x12, 0xab, 0xef));
        // The scoped answerer is destroyed right after the dialog is answered, stopping its timer.
        dialog->changeColour();
    }
    dialog->getViewer()->setBackgroundColor(SbColor(0.25f, 0.5f, 0.75f));
    dialog->getViewer()->getCamera()->position.setValue(1.5f, -2.25f, 3.125f);
    dialog->move(40, 50);
    dialog->resize(700, 650);
    {
        // QSettings stores array entry 0 under the 1-based key helixViewers/1/..., and endArray
        // writes helixViewers/size; the block closes the settings, so the file is written before
        // it is read back.
        QSettings settings(file, QSettings::IniFormat);
        settings.beginWriteArray("helixViewers");
        dialog->saveView(settings, 0);
        settings.endArray();
    }
    // The first viewer is gone, so the second starts from its own defaults on point 0.
    delete dialog;
    dialog = nullptr;

    QSettings written(file, QSettings::IniFormat);
    EXPECT_EQ(written.value("helixViewers/1/index").toInt(), 5);
    // The colour is written as its #rrggbb name.
    EXPECT_EQ(written.value("helixViewers/1/ballColour").toString().toStdString(), "#12abef");
    EXPECT_EQ(written.value("helixViewers/1/backgroundColorG").toString().toStdString(), "0.5");
    EXPECT_EQ(written.value("helixViewers/size").toInt(), 1);

    open(0);
    QSettings settings(file, QSettings::IniFormat);
    settings.beginReadArray("helixViewers");
    dialog->readView(settings, 0);
    settings.endArray();
    EXPECT_DOUBLE_EQ(arcLengthBox()->value(), 4.5);
    EXPECT_FALSE(criticalBox()->isChecked());
    EXPECT_EQ(widget<QSpinBox>("arclengthDivSpinBox")->value(), 120);
    EXPECT_EQ(widget<QSpinBox>("angleSlicesSpinBox")->value(), 9);
    EXPECT_DOUBLE_EQ(widget<QDoubleSpinBox>("tubeRadiusSpinBox")->value(), 0.07);
    EXPECT_DOUBLE_EQ(widget<QDoubleSpinBox>("ribbonWidthSpinBox")->value(), 0.3);
    EXPECT_DOUBLE_EQ(helix()->getArcLength(), 4.5);
    EXPECT_EQ(helix()->getSlices(), 9);
    EXPECT_EQ(dialog->colour(), QColor(0x12, 0xab, 0xef));
    // The background is kept in single precision.
    EXPECT_TRUE(SbVec3f(dialog->getViewer()->getBackgroundColor()).equals(SbVec3f(0.25f, 0.5f, 0.75f), 1e-6f));
    EXPECT_TRUE(dialog->getViewer()->getCamera()->position.getValue().equals(SbVec3f(1.5f, -2.25f, 3.125f), 1e-5f));
    EXPECT_EQ(dialog->pos(), QPoint(40, 50));
    EXPECT_EQ(dialog->size(), QSize(700, 650));
}

TEST_F(HelixDialogTest, GarbledColourInAViewFileKeepsTheColour)
{
    QTemporaryDir directory;
    QString const file = directory.filePath("garbled.ini");
    {
        QSettings settings(file, QSettings::IniFormat);
        // An unreadable colour next to a readable arc length: the colour keeps the default red
        // while the arc length is still applied.
        settings.setValue("helixViewers/1/ballColour", "not a colour");
        settings.setValue("helixViewers/1/arcLength", 3.0);
        settings.setValue("helixViewers/size", 1);
    }
    open();
    QSettings settings(file, QSettings::IniFormat);
    settings.beginReadArray("helixViewers");
    dialog->readView(settings, 0);
    settings.endArray();
    EXPECT_EQ(dialog->colour(), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(arcLengthBox()->value(), 3.0);
}

// A view file may hold any number where a whole number is expected; the box limits it to its range.
TEST_F(HelixDialogTest, AngleSlicesFromAViewFileAreLimitedToTheBox)
{
    struct Case
    {
        char const* written;
        int expected;
    };
    // 12.7 truncates to 12; values beyond either end, and infinity, go to the box's limits 4 and
    // 1000; NaN ends at the minimum, 4.
    Case const cases[] = {{"12.7", 12}, {"1e20", 1000}, {"-1e20", 4}, {"nan", 4}, {"inf", 1000}};
    QTemporaryDir directory;
    open();
    for (Case const& c : cases) {
        // The same file is rewritten each pass; the inner scope closes the writer before the
        // reader opens it.
        QString const file = directory.filePath("slices.ini");
        {
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue("helixViewers/1/angleSlices", c.written);
            settings.setValue("helixViewers/size", 1);
        }
        QSettings settings(file, QSettings::IniFormat);
        settings.beginReadArray("helixViewers");
        dialog->readView(settings, 0);
        settings.endArray();
        EXPECT_EQ(widget<QSpinBox>("angleSlicesSpinBox")->value(), c.expected) << c.written;
    }
}

TEST_F(HelixDialogTest, ViewerShowsTheHelixFramedInTheMarkerColour)
{
    open(solutionSet.getNumPoints() / 2);
    {
        ColourDialogAnswerer answerer{QColor(Qt::yellow)};
        dialog->changeColour();
        ASSERT_EQ(answerer.answered, 1);
    }
    // As the main window does: the helix of the point, then a redraw.
    double const* u1 = solutionSet.getData(SolutionSet::U1);
    double const* u2 = solutionSet.getData(SolutionSet::U2);
    double const* u3 = solutionSet.getData(SolutionSet::U3);
    int const index = dialog->getIndex();
    // Each field's data array is indexed by point, so these three values are the shown point's u
    // vector.
    helix()->setU(Vector3<double>(u1[index], u2[index], u3[index]));
    widget<QDoubleSpinBox>("arclengthSpinBox")->setValue(20.0);
    // viewAll frames the whole helix at its new length.
    dialog->getViewer()->viewAll();

    // Yellow at any brightness: red above 40, green within 20 of red, blue under half of red;
    // bright (red above 200) matches the ribbon's 255, dark (red below 160) the tube's 0.6 × 255 =
    // 153.
    auto yellowish = [](QColor const& c) {
        return c.red() > 40 && std::abs(c.red() - c.green()) < 20 && c.blue() < c.red() / 2;
    };
    auto bright = [&](QColor const& c) { return yellowish(c) && c.red() > 200; };
    auto dark = [&](QColor const& c) { return yellowish(c) && c.red() < 160; };

    // Under load the window may still be settling its layout when the test gets here: take its
    // picture again until it shows the frame and both shades of the helix (at most 5 s).
    QWidget* area = widget<QWidget>("viewerWidget");
    QWidget* gl = dialog->getViewer()->getGLWidget();
    QPoint framePixel;
    QImage picture;
    QImage view;
    QElapsedTimer waited;
    waited.start();
    do {
        QApplication::processEvents();
        // One pixel inside the viewer area, mapped to window coordinates, lies on the border
        // around the GL view, which shows the area's background, the marker colour.
        framePixel = area->mapTo(dialog, QPoint(1, 1));
        // Renders before the picture is taken, so the image shows the current scene.
        dialog->getViewer()->render();
        picture = windowImage(dialog, dialog->getViewer());
        // Only the GL widget's rectangle is searched for the helix's shades, so the yellow border
        // cannot count as helix pixels.
        view = picture.copy(QRect(gl->mapTo(dialog, QPoint(0, 0)), gl->size()));
        if (picture.pixelColor(framePixel) == QColor(Qt::yellow) && countPixels(view, bright) > 500
            && countPixels(view, dark) > 500)
            break;
        QTest::qWait(50);
    } while (waited.elapsed() < 5000);
    // With QUELMAR_TEST_IMAGE_DIR set, the last picture is saved there for inspection.
    if (char const* directoryName = std::getenv("QUELMAR_TEST_IMAGE_DIR"))
        picture.save(QString(directoryName) + "/helix-viewer.png");
    EXPECT_EQ(picture.pixelColor(framePixel), QColor(Qt::yellow));
    // Inside the 3D view: the ribbon in the marker colour and the tube at 60 % of its brightness, lit.
    EXPECT_GT(countPixels(view, bright), 500);
    EXPECT_GT(countPixels(view, dark), 500);
}

} // namespace
