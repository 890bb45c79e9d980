// The colour tab's map options of a solution-set viewer: rescaling to the data (on demand and after
// every data change), when the log scale can apply, and the options' keys in viewer layouts.
#include "ModalBoxCatcher.h"
#include "TemporaryFolder.h"
#include "WindowProbe.h"

#include "SoSolutionSetScene.h"
#include "SolutionSet.h"
#include "SolutionSetDialog.h"

#include <orvista/SoColourLegend.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The array name under which saveView and readView keep a viewer's entry. setArrayIndex(0) writes
// keys under "solutionSetViewers/1/", because QSettings numbers array entries from 1 in the file.
char const* const VIEWERS = "solutionSetViewers";
// These six keys are absent from layouts that predate the options.
// AFileWithoutTheOptionsOpensWithTheDefaults removes each one and asserts it is gone.
char const* const NEW_KEYS[] = {"colourMap", "logScale", "legendVisible", "nanColour", "autoRescale", "infinityColour"};

// The fixture holds one shown SolutionSetDialog over the fixture's SolutionSet, plus a temporary
// folder for layout files.
class ColourMapOptionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        dialog->show();
        // ASSERT inside SetUp stops the test before its body if the viewer's window is never
        // exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    template <class Widget>
    Widget* widget(SolutionSetDialog& viewer, char const* name)
    {
        // Searches all descendants of the viewer by object name. A missing name is reported
        // through the EXPECT, with the name in the message.
        Widget* found = viewer.findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    double number(char const* edit) { return widget<QLineEdit>(*dialog, edit)->text().toDouble(); }
    void setRange(double lo, double hi)
    {
        widget<QLineEdit>(*dialog, "minColorMapLineEdit")->setText(QString::number(lo));
        widget<QLineEdit>(*dialog, "maxColorMapLineEdit")->setText(QString::number(hi));
        // setText emits no editingFinished, so the signal is invoked by name. The tests then read
        // both new ends from the edits and the mapper after only the min edit's signal.
        QMetaObject::invokeMethod(widget<QLineEdit>(*dialog, "minColorMapLineEdit"), "editingFinished");
    }
    // The field's enum value is used as an index into the radio buttons in the order findChildren
    // returns them, so that order must follow the DataField values.
    void chooseField(SolutionSet::DataField field) { dialog->findChildren<QRadioButton*>()[field]->click(); }

    // The field's extent over its finite values, found here by a plain loop.
    void finiteRange(SolutionSet::DataField field, double& lo, double& hi)
    {
        // If no value is finite, lo stays +inf and hi stays -inf.
        lo = INFINITY;
        hi = -INFINITY;
        double const* values = set.getData(field);
        for (int k = 0; k < set.getNumPoints(); ++k) {
            if (std::isfinite(values[k])) {
                lo = std::min(lo, values[k]);
                hi = std::max(hi, values[k]);
            }
        }
    }

    std::unique_ptr<SolutionSetDialog> newViewer()
    {
        auto viewer = std::make_unique<SolutionSetDialog>(&set, nullptr);
        // With WA_DeleteOnClose off, closing the window does not delete the dialog, so the
        // unique_ptr stays its only owner.
        viewer->setAttribute(Qt::WA_DeleteOnClose, false);
        return viewer;
    }

    SolutionSet set;
    // Declared after set, so set is already constructed when newViewer passes its address.
    // Reordering these members would hand the viewer an unbuilt set.
    std::unique_ptr<SolutionSetDialog> dialog = newViewer();
    TemporaryFolder folder;
};

// The range shown in the edits is the data's, to the 6 digits the edits hold.
void expectRange(double shownLo, double shownHi, double lo, double hi)
{
    // The tolerance is relative above magnitude 1 and absolute below it. For example, lo = 250
    // allows 0.0025, while lo = 0.2 allows 1e-5.
    EXPECT_NEAR(shownLo, lo, 1e-5 * std::max(1.0, std::abs(lo)));
    EXPECT_NEAR(shownHi, hi, 1e-5 * std::max(1.0, std::abs(hi)));
}

} // namespace

TEST_F(ColourMapOptionsTest, RescaleToDataTakesTheFieldsFiniteRange)
{
    for (SolutionSet::DataField field : {SolutionSet::U1, SolutionSet::ENERGY_DENSITY, SolutionSet::LAMBDA1}) {
        // The range is first widened to -1000 ... 1000, so a rescale that did nothing would fail
        // the check.
        setRange(-1000.0, 1000.0);
        chooseField(field);
        widget<QPushButton>(*dialog, "rescaleButton")->click();
        double lo = 0.0, hi = 0.0;
        finiteRange(field, lo, hi);
        expectRange(number("minColorMapLineEdit"), number("maxColorMapLineEdit"), lo, hi);
        // The legend's mapper must hold the same maximum the edit shows, so the rescale reaches
        // the scene and not just the text.
        EXPECT_NEAR(dialog->getSolutionSetScene()->getLegend()->getMapper().getMax(), number("maxColorMapLineEdit"),
                    1e-12)
            << "the legend follows";
    }
    // Without a single value (critical lengths before a computation) the range stays.
    setRange(2.0, 7.0);
    chooseField(SolutionSet::CRITICAL_LENGTH);
    widget<QPushButton>(*dialog, "rescaleButton")->click();
    EXPECT_EQ(number("minColorMapLineEdit"), 2.0);
    EXPECT_EQ(number("maxColorMapLineEdit"), 7.0);
}

// The main window reports every Update and computation through dataChanged(); only with the box
// ticked does the range follow the data.
TEST_F(ColourMapOptionsTest, RescaleAfterEveryDataChangeOnlyWhenTicked)
{
    // A new viewer follows the data; unticked, it keeps its range.
    widget<QCheckBox>(*dialog, "autoRescaleCheckBox")->setChecked(false);
    chooseField(SolutionSet::U2);
    setRange(-50.0, 50.0);
    // Unticked, dataChanged leaves the -50 ... 50 set just before. The range set after chooseField
    // belongs to U2.
    dialog->dataChanged();
    EXPECT_EQ(number("minColorMapLineEdit"), -50.0);
    widget<QCheckBox>(*dialog, "autoRescaleCheckBox")->setChecked(true);
    // Once ticked, the same call takes U2's finite extent, as finiteRange computes it.
    dialog->dataChanged();
    double lo = 0.0, hi = 0.0;
    finiteRange(SolutionSet::U2, lo, hi);
    expectRange(number("minColorMapLineEdit"), number("maxColorMapLineEdit"), lo, hi);
}

// The log scale needs a positive range: otherwise its box is disabled with the reason beside it,
// and the map is linear.
TEST_F(ColourMapOptionsTest, LogScaleOnlyOverAPositiveRange)
{
    struct Case
    {
        char const* what;
        double lo, hi;
        bool possible;
    };
    Case const cases[] = {
        {"the default 0 ... 200", 0.0, 200.0, false},
        {"a positive range", 0.5, 200.0, true},
        {"a range across 0", -3.0, 5.0, false},
        {"positive again", 1e-6, 1e-3, true},
    };
    QCheckBox* log = widget<QCheckBox>(*dialog, "logScaleCheckBox");
    QLabel* note = widget<QLabel>(*dialog, "logScaleNoteLabel");
    for (Case const& c : cases) {
        setRange(c.lo, c.hi);
        EXPECT_EQ(log->isEnabled(), c.possible) << c.what;
        EXPECT_EQ(note->text().isEmpty(), c.possible) << c.what;
        // click toggles, so it is only clicked while unchecked. The box stays ticked from the
        // positive row, and the next row (-3 ... 5) must still give a linear map.
        if (c.possible && !log->isChecked())
            log->click();
        EXPECT_EQ(dialog->getSolutionSetScene()->getLegend()->getMapper().isLogScale(), c.possible) << c.what;
    }
}

// Every new option goes to the viewer's entry and comes back from it; the stops come back in data
// units under the log scale.
TEST_F(ColourMapOptionsTest, OptionsRoundTripThroughALayoutFile)
{
    QComboBox* maps = widget<QComboBox>(*dialog, "colourMapComboBox");
    maps->setCurrentIndex(maps->findData("cividis"));
    // Choosing cividis in the combo box alone is not taken; the load button applies it.
    widget<QPushButton>(*dialog, "loadColourMapButton")->click();
    setRange(0.5, 200.0);
    widget<QCheckBox>(*dialog, "logScaleCheckBox")->click();
    // A new viewer shows its legend, so this click turns it off and the entry holds
    // legendVisible=false.
    widget<QCheckBox>(*dialog, "legendCheckBox")->click();
    // Off, unlike a new viewer.
    widget<QCheckBox>(*dialog, "autoRescaleCheckBox")->click();
    dialog->setNanColour(QColor(255, 0, 255));
    dialog->setInfinityColour(QColor(0, 0, 0));
    // The stop edits are captured before saving, so their texts can be compared with those of the
    // viewer that reads the file.
    QList<QLineEdit*> const stops = widget<QWidget>(*dialog, "colourMapWidget")->findChildren<QLineEdit*>();

    QString const file = QString::fromStdString(folder.file("layout.ini"));
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginWriteArray(VIEWERS);
        dialog->saveView(settings, 0);
        settings.endArray();
    }
    QSettings written(file, QSettings::IniFormat);
    EXPECT_EQ(written.value("solutionSetViewers/1/colourMap").toString(), "cividis");
    EXPECT_EQ(written.value("solutionSetViewers/1/logScale").toBool(), true);
    EXPECT_EQ(written.value("solutionSetViewers/1/legendVisible").toBool(), false);
    // Colours are stored as #rrggbb text. Magenta 255, 0, 255 reads back below as 1, 0, 1 in the
    // mapper.
    EXPECT_EQ(written.value("solutionSetViewers/1/nanColour").toString(), "#ff00ff");
    EXPECT_EQ(written.value("solutionSetViewers/1/infinityColour").toString(), "#000000");
    EXPECT_EQ(written.value("solutionSetViewers/1/autoRescale").toBool(), false);

    std::unique_ptr<SolutionSetDialog> read = newViewer();
    read->show();
    written.beginReadArray(VIEWERS);
    read->readView(written, 0);
    written.endArray();
    EXPECT_EQ(widget<QComboBox>(*read, "colourMapComboBox")->currentData().toString(), "cividis");
    EXPECT_TRUE(widget<QCheckBox>(*read, "logScaleCheckBox")->isChecked());
    EXPECT_FALSE(widget<QCheckBox>(*read, "legendCheckBox")->isChecked());
    EXPECT_FALSE(read->getSolutionSetScene()->isLegendVisible());
    EXPECT_FALSE(widget<QCheckBox>(*read, "autoRescaleCheckBox")->isChecked());
    ColourMapper const& mapper = read->getSolutionSetScene()->getLegend()->getMapper();
    EXPECT_TRUE(mapper.isLogScale());
    EXPECT_EQ(mapper.getNanColour(), mathora::Vector3<double>(1.0, 0.0, 1.0));
    EXPECT_EQ(mapper.getInfinityColour(), mathora::Vector3<double>(0.0, 0.0, 0.0));
    QList<QLineEdit*> const readStops = widget<QWidget>(*read, "colourMapWidget")->findChildren<QLineEdit*>();
    // The read viewer must have as many stops as the saved one, each with the same text.
    ASSERT_EQ(readStops.size(), stops.size());
    for (int k = 0; k < stops.size(); ++k)
        EXPECT_EQ(readStops[k]->text(), stops[k]->text()) << k;
}

// A layout written before these options existed opens with the defaults: rainbow, linear, legend
// shown, grey NaN colour, no rescaling; its range and stops as written.
TEST_F(ColourMapOptionsTest, AFileWithoutTheOptionsOpensWithTheDefaults)
{
    QString const file = QString::fromStdString(folder.file("older.ini"));
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginWriteArray(VIEWERS);
        dialog->saveView(settings, 0);
        settings.endArray();
        // The file is written by saveView, then stripped of the newer keys to stand as an older
        // layout. Its range and three markers are set to known numbers.
        for (char const* key : NEW_KEYS)
            settings.remove(QString("solutionSetViewers/1/") + key);
        settings.setValue("solutionSetViewers/1/minColour", 1.5);
        settings.setValue("solutionSetViewers/1/maxColour", 9.5);
        settings.setValue("solutionSetViewers/1/colourMarker0", 2.0);
        settings.setValue("solutionSetViewers/1/colourMarker01", 3.0);
        settings.setValue("solutionSetViewers/1/colourMarker012", 9.0);
    }
    QSettings older(file, QSettings::IniFormat);
    for (char const* key : NEW_KEYS)
        ASSERT_FALSE(older.contains(QString("solutionSetViewers/1/") + key)) << key;
    std::unique_ptr<SolutionSetDialog> read = newViewer();
    read->show();
    older.beginReadArray(VIEWERS);
    read->readView(older, 0);
    older.endArray();
    EXPECT_EQ(widget<QComboBox>(*read, "colourMapComboBox")->currentData().toString(), "rainbow");
    EXPECT_FALSE(widget<QCheckBox>(*read, "logScaleCheckBox")->isChecked());
    EXPECT_TRUE(widget<QCheckBox>(*read, "legendCheckBox")->isChecked());
    EXPECT_TRUE(read->getSolutionSetScene()->isLegendVisible());
    EXPECT_FALSE(widget<QCheckBox>(*read, "autoRescaleCheckBox")->isChecked());
    ColourMapper const& mapper = read->getSolutionSetScene()->getLegend()->getMapper();
    EXPECT_FALSE(mapper.isLogScale());
    // The grey NaN default is 128 of 255 in each channel.
    EXPECT_EQ(mapper.getNanColour(), mathora::Vector3<double>(128 / 255.0, 128 / 255.0, 128 / 255.0));
    EXPECT_EQ(mapper.getInfinityColour(), ColourMapper::DEFAULT_INFINITY_COLOUR);
    EXPECT_EQ(mapper.getMin(), 1.5);
    EXPECT_EQ(mapper.getMax(), 9.5);
    QList<QLineEdit*> const stops = widget<QWidget>(*read, "colourMapWidget")->findChildren<QLineEdit*>();
    QStringList texts;
    for (QLineEdit* stop : stops)
        texts << stop->text();
    // The stops are checked as a set of texts, so the order of the edits doesn't matter.
    EXPECT_TRUE(texts.contains("2") && texts.contains("3") && texts.contains("9")) << texts.join(", ").toStdString();
}

// The main window tells its viewers when an Update changed the data: a viewer with the box ticked
// takes the new data range, one without keeps its range.
TEST(ColourMapRescaleInTheWindow, AnUpdateRescalesTickedViewersOnly)
{
    ModalBoxCatcher catcher;
    WindowProbe window;
    window.show();
    SolutionSetDialog* ticked = window.openSolutionSetViewer();
    SolutionSetDialog* plain = window.openSolutionSetViewer();
    ASSERT_TRUE(ticked && plain);
    // Both viewers show U1 over -50 ... 50 before the Update, so the one that keeps its range
    // shows exactly that text afterwards.
    for (SolutionSetDialog* viewer : {ticked, plain}) {
        viewer->findChildren<QRadioButton*>()[SolutionSet::U1]->click();
        viewer->findChild<QLineEdit*>("minColorMapLineEdit")->setText("-50");
        viewer->findChild<QLineEdit*>("maxColorMapLineEdit")->setText("50");
        QMetaObject::invokeMethod(viewer->findChild<QLineEdit*>("minColorMapLineEdit"), "editingFinished");
    }
    ticked->findChild<QCheckBox*>("autoRescaleCheckBox")->setChecked(true);
    plain->findChild<QCheckBox*>("autoRescaleCheckBox")->setChecked(false);

    // Changing K2 and pressing Update makes the window regenerate its data. regenerated() must
    // report that before the ranges are checked.
    window.widget<QLineEdit>("k2LineEdit")->setText("2.5");
    QTest::mouseClick(window.widget<QPushButton>("updateButton"), Qt::LeftButton);
    ASSERT_TRUE(window.regenerated());
    // The extent is taken over every U1 value, without the finite filter of finiteRange.
    double lo = INFINITY, hi = -INFINITY;
    double const* u1 = window.model().getData(SolutionSet::U1);
    for (int k = 0; k < window.model().getNumPoints(); ++k) {
        lo = std::min(lo, u1[k]);
        hi = std::max(hi, u1[k]);
    }
    expectRange(ticked->findChild<QLineEdit*>("minColorMapLineEdit")->text().toDouble(),
                ticked->findChild<QLineEdit*>("maxColorMapLineEdit")->text().toDouble(), lo, hi);
    EXPECT_EQ(plain->findChild<QLineEdit*>("minColorMapLineEdit")->text(), "-50");
    EXPECT_EQ(plain->findChild<QLineEdit*>("maxColorMapLineEdit")->text(), "50");
}
