// The colour tab of the solution-set viewer: colour field buttons, colour range and the sliders and
// edits of the colour bar's interior stops.
#include "SoSolutionSetScene.h"
#include "SolutionSet.h"
#include "FieldMark.h"
#include "SolutionSetDialog.h"

#include <orvista/SoColourLegend.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GradientEditorTest : public testing::Test
{
protected:
    void SetUp() override { openDialog(); }
    void TearDown() override { delete dialog; }

    // A new window, with the widgets of its colour bar found; unless asNew, on the rainbow over
    // 0 ... 200 (useRainbowFrom0To200).
    void openDialog(bool asNew = false)
    {
        delete dialog;
        stopEdits.clear();
        minEdit = nullptr;
        maxEdit = nullptr;
        dialog = new SolutionSetDialog(&set, nullptr);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QWidget* bar = dialog->findChild<QWidget*>("colourMapWidget");
        ASSERT_NE(bar, nullptr);
        sliders = bar->findChildren<QSlider*>();
        for (QLineEdit* edit : bar->findChildren<QLineEdit*>()) {
            QString const name = edit->objectName();
            if (name == "minColorMapLineEdit")
                minEdit = edit;
            else if (name == "maxColorMapLineEdit")
                maxEdit = edit;
            else
                stopEdits.push_back(edit);
        }
        buttons = dialog->findChildren<QRadioButton*>();
        ASSERT_EQ(sliders.size(), 3);
        ASSERT_EQ(stopEdits.size(), 3u);
        ASSERT_NE(minEdit, nullptr);
        ASSERT_NE(maxEdit, nullptr);
        if (!asNew)
            useRainbowFrom0To200();
    }

    // The editor's cases below start from the five rainbow colours over 0 ... 200, stops evenly
    // spread, and no rescaling by the data.
    void useRainbowFrom0To200()
    {
        QComboBox* maps = dialog->findChild<QComboBox*>("colourMapComboBox");
        maps->setCurrentIndex(maps->findData("rainbow"));
        QMetaObject::invokeMethod(maps, "activated", Q_ARG(int, maps->currentIndex()));
        dialog->findChild<QCheckBox*>("autoRescaleCheckBox")->setChecked(false);
        dialog->findChild<QCheckBox*>("updateMinMaxCheckBox")->setChecked(false);
        minEdit->setText("0");
        maxEdit->setText("200");
        QMetaObject::invokeMethod(minEdit, "editingFinished");
    }

    void typeAndReturn(QLineEdit* edit, QString const& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::vector<int> positions() const
    {
        std::vector<int> values;
        for (QSlider* slider : sliders)
            values.push_back(slider->value());
        return values;
    }

    std::vector<std::string> stopTexts() const
    {
        std::vector<std::string> texts;
        for (QLineEdit* edit : stopEdits)
            texts.push_back(edit->text().toStdString());
        return texts;
    }

    void mapperLimits(double& lo, double& hi) { dialog->getSolutionSetScene()->getColourMapperLimits(lo, hi); }

    QString barStyle() const { return dialog->findChild<QFrame*>("gradientFrame")->styleSheet(); }

    SolutionSet set;
    SolutionSetDialog* dialog = nullptr;
    QList<QSlider*> sliders;
    std::vector<QLineEdit*> stopEdits;
    QLineEdit* minEdit = nullptr;
    QLineEdit* maxEdit = nullptr;
    QList<QRadioButton*> buttons;
};

using Texts = std::vector<std::string>;
using Positions = std::vector<int>;

} // namespace

// A new window shows Viridis over the shown field's finite data range, follows the data and a newly
// chosen field's range, and spreads its stops evenly over the bar.
TEST_F(GradientEditorTest, NewWindowTakesViridisOverTheDataRange)
{
    openDialog(true);
    double dmin = 0.0;
    double dmax = 0.0;
    set.getDataFieldRange(SolutionSet::ENERGY_DENSITY, dmin, dmax);
    EXPECT_EQ(dialog->findChild<QComboBox*>("colourMapComboBox")->currentData().toString(), "viridis");
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("autoRescaleCheckBox")->isChecked());
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("updateMinMaxCheckBox")->isChecked());
    EXPECT_EQ(minEdit->text(), QString::number(dmin, 'g', 6));
    EXPECT_EQ(maxEdit->text(), QString::number(dmax, 'g', 6));
    EXPECT_EQ(positions(), (Positions{250, 500, 750}));
    double lo = 0.0;
    double hi = 0.0;
    mapperLimits(lo, hi);
    EXPECT_EQ(lo, minEdit->text().toDouble());
    EXPECT_EQ(hi, maxEdit->text().toDouble());
    ColourMapper const& mapper = dialog->getSolutionSetScene()->getLegend()->getMapper();
    mathora::Vector3<double> low, high;
    mapper.getColour(dmin, low);
    mapper.getColour(dmax, high);
    EXPECT_EQ(QColor::fromRgbF(low[0], low[1], low[2]).name(), "#440154");
    EXPECT_EQ(QColor::fromRgbF(high[0], high[1], high[2]).name(), "#fde725");
}

TEST_F(GradientEditorTest, TheEditorsCasesStartFromTheRainbowOverZeroTo200)
{
    EXPECT_EQ(positions(), (Positions{250, 500, 750}));
    EXPECT_EQ(stopTexts(), (Texts{"50", "100", "150"}));
    EXPECT_EQ(minEdit->text(), "0");
    EXPECT_EQ(maxEdit->text(), "200");
    // Only the handles show over the bar: the sliders take the application's slider style sheet.
    QFile css(":/ui/colourSlider.css");
    ASSERT_TRUE(css.open(QIODevice::ReadOnly));
    QString const sliderStyle = QString::fromUtf8(css.readAll());
    EXPECT_TRUE(sliderStyle.contains("QSlider::handle:horizontal"));
    for (QSlider* slider : sliders) {
        EXPECT_EQ(slider->styleSheet(), sliderStyle);
        EXPECT_EQ(slider->maximum(), 1000);
        EXPECT_GE(slider->minimumWidth(), 100);
    }
    for (char const* stop : {"stop:0.25 ", "stop:0.5 ", "stop:0.75 "})
        EXPECT_TRUE(barStyle().contains(stop)) << stop << " in " << barStyle().toStdString();
    double lo = 0.0;
    double hi = 0.0;
    mapperLimits(lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 200.0);

    ASSERT_EQ(buttons.size(), SolutionSet::NUM_DATA_FIELDS);
    EXPECT_TRUE(buttons[SolutionSet::ENERGY_DENSITY]->isChecked());
    EXPECT_EQ(dialog->currentColourField(), SolutionSet::ENERGY_DENSITY);
    EXPECT_EQ(buttons[SolutionSet::DUAL_LAGRANGIAN]->text(), "dual Lagrangian");
    double dmin = 0.0;
    double dmax = 0.0;
    set.getDataFieldRange(SolutionSet::ENERGY_DENSITY, dmin, dmax);
    EXPECT_EQ(dialog->findChild<QLabel*>("minDataLabel")->text(), QString::number(dmin, 'g', 6));
    EXPECT_EQ(dialog->findChild<QLabel*>("maxDataLabel")->text(), QString::number(dmax, 'g', 6));
}

TEST_F(GradientEditorTest, ADraggedSliderPushesTheSlidersItPasses)
{
    sliders[1]->setValue(200);
    EXPECT_EQ(positions(), (Positions{199, 200, 750}));
    EXPECT_EQ(stopTexts(), (Texts{"39.8", "40", "150"}));
    EXPECT_TRUE(barStyle().contains("stop:0.199 ")) << barStyle().toStdString();

    sliders[0]->setValue(999);
    EXPECT_EQ(positions(), (Positions{997, 998, 999}));
    EXPECT_EQ(stopTexts(), (Texts{"199.4", "199.6", "199.8"}));
}

// The End key sends the middle slider to the end of the bar; it stops one unit before the last.
TEST_F(GradientEditorTest, ASliderMovedByKeyStopsShortOfTheEnd)
{
    sliders[1]->setFocus();
    QTest::keyClick(sliders[1], Qt::Key_End);
    EXPECT_EQ(positions(), (Positions{250, 998, 999}));
    EXPECT_EQ(stopTexts(), (Texts{"50", "199.6", "199.8"}));
    QTest::keyClick(sliders[1], Qt::Key_Home);
    EXPECT_EQ(positions(), (Positions{1, 2, 999}));
    EXPECT_EQ(stopTexts(), (Texts{"0.2", "0.4", "199.8"}));
}

TEST_F(GradientEditorTest, TypedStopValuesStayInRangeAndOrder)
{
    struct Case
    {
        char const* checks;
        int edit;
        char const* typed;
        Texts values;
        Positions sliders;
    };
    Case const cases[] = {
        {"a value above the range stops just below max", 2, "500", {"50", "100", "199.999"}, {250, 500, 999}},
        {"a value below the first lowers the first", 1, "20", {"19.999", "20", "150"}, {99, 100, 750}},
        {"a value below the range stops just above min", 0, "-5", {"0.001", "100", "150"}, {1, 500, 750}},
        {"text that is no number is refused as typed; its stop stays",
         0,
         "abc",
         {"abc", "100", "150"},
         {250, 500, 750}},
        {"NaN is refused as typed; its stop stays", 1, "nan", {"50", "nan", "150"}, {250, 500, 750}},
        // Values 0.001 apart may truncate to the same slider position.
        {"a value above the last raises the last", 1, "170", {"50", "170", "170.001"}, {250, 850, 850}},
    };
    for (Case const& c : cases) {
        openDialog();
        typeAndReturn(stopEdits[c.edit], c.typed);
        EXPECT_EQ(stopTexts(), c.values) << c.checks;
        EXPECT_EQ(positions(), c.sliders) << c.checks;
    }
}

TEST_F(GradientEditorTest, ANewRangeKeepsTheStopsInPlaceOnTheBar)
{
    typeAndReturn(maxEdit, "400");
    EXPECT_EQ(positions(), (Positions{250, 500, 750}));
    EXPECT_EQ(stopTexts(), (Texts{"100", "200", "300"}));
}

// The colour range is committed as a pair: typing one end never moves the other. A pair typed the
// wrong way round is refused in place (both fields red, the reason as their tooltip) and the map keeps
// its range until the pair is consistent; then both ends are taken as typed.
TEST_F(GradientEditorTest, TheColourRangeIsCommittedAsAPairAndAReversedPairIsRefusedInPlace)
{
    struct Step
    {
        bool intoMax;
        char const* typed;
        bool refused;  // the pair, as the fields show it after this step
        double lo, hi; // the map's range afterwards
        Texts stops;
    };
    struct Case
    {
        char const* checks;
        std::vector<Step> steps;
    };
    Case const cases[] = {
        {"min above max, then max above it: the typed pair, 300 ... 400",
         {{false, "300", true, 0, 200, {"50", "100", "150"}}, {true, "400", false, 300, 400, {"325", "350", "375"}}}},
        {"max below min, then min below it",
         {{true, "-10", true, 0, 200, {"50", "100", "150"}},
          {false, "-20", false, -20, -10, {"-17.5", "-15", "-12.5"}}}},
        {"a reversed pair mended by the end that made it",
         {{true, "-10", true, 0, 200, {"50", "100", "150"}}, {true, "100", false, 0, 100, {"25", "50", "75"}}}},
        {"equal ends are a pair", {{true, "0", false, 0, 0, {"0", "0", "0"}}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.checks);
        openDialog();
        for (Step const& step : c.steps) {
            QLineEdit* edit = step.intoMax ? maxEdit : minEdit;
            typeAndReturn(edit, step.typed);
            EXPECT_EQ(edit->text(), step.typed) << "a typed end stays as typed";
            EXPECT_EQ(FieldMark::isRefused(minEdit), step.refused);
            EXPECT_EQ(FieldMark::isRefused(maxEdit), step.refused);
            if (step.refused)
                EXPECT_TRUE(maxEdit->toolTip().contains("lies above max")) << maxEdit->toolTip().toStdString();
            double lo = 0.0;
            double hi = 0.0;
            mapperLimits(lo, hi);
            EXPECT_EQ(lo, step.lo);
            EXPECT_EQ(hi, step.hi);
            if (step.lo < step.hi)
                EXPECT_EQ(stopTexts(), step.stops);
        }
    }
}

// With the box ticked, a field takes as colour range the extent of its real values: points
// without a critical length count for nothing, and a field with no value at all keeps the range.
TEST_F(GradientEditorTest, TheBoxTakesTheRangeOfRealValuesOnly)
{
    dialog->findChild<QCheckBox*>("updateMinMaxCheckBox")->click();
    buttons[SolutionSet::CRITICAL_LENGTH]->click();
    EXPECT_EQ(minEdit->text(), "0") << "nothing computed yet";
    EXPECT_EQ(maxEdit->text(), "200") << "nothing computed yet";
    double lo = 0.0;
    double hi = 0.0;
    mapperLimits(lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 200.0);
    EXPECT_EQ(stopTexts(), (Texts{"50", "100", "150"}));

    set.setCriticalLength(3, 5.0);
    set.setCriticalLength(4, -1.0);
    set.setCriticalLength(9, 2.5);
    buttons[SolutionSet::U1]->click();
    buttons[SolutionSet::CRITICAL_LENGTH]->click();
    EXPECT_EQ(minEdit->text(), "2.5");
    EXPECT_EQ(maxEdit->text(), "5");
    EXPECT_EQ(dialog->findChild<QLabel*>("minDataLabel")->text(), "2.5");
    EXPECT_EQ(dialog->findChild<QLabel*>("maxDataLabel")->text(), "5");
}

// Numbers of any size are shown in full where the tab shows them: a label or a field grows to its
// text (a data minimum of -3 266 678 571.87 once read -326667857, clipped in a fixed width).
TEST_F(GradientEditorTest, NumbersOfAnySizeAreShownInFull)
{
    // The data range labels, from a field whose values reach the billions.
    set.setCriticalLength(3, 3266678571.87);
    set.setCriticalLength(5, 1.25e-7);
    buttons[SolutionSet::CRITICAL_LENGTH]->click();
    QLabel* minLabel = dialog->findChild<QLabel*>("minDataLabel");
    QLabel* maxLabel = dialog->findChild<QLabel*>("maxDataLabel");
    EXPECT_EQ(minLabel->text(), "1.25e-07");
    EXPECT_EQ(maxLabel->text(), "3.26668e+09");
    // The range and the stops, typed far from the form's widths.
    minEdit->setText("-3266678571.87");
    maxEdit->setText("0.000123456");
    QMetaObject::invokeMethod(minEdit, "editingFinished");
    QApplication::processEvents();
    std::vector<QWidget*> shown = {minLabel, maxLabel, minEdit, maxEdit};
    shown.insert(shown.end(), stopEdits.begin(), stopEdits.end());
    for (QWidget* widget : shown) {
        QString const text = widget->property("text").toString();
        // An edit's frame and margins take a few pixels of its width.
        int const margins = qobject_cast<QLineEdit*>(widget) ? 8 : 0;
        EXPECT_GE(widget->width() - margins, widget->fontMetrics().horizontalAdvance(text))
            << widget->objectName().toStdString() << " '" << text.toStdString() << "'";
    }
    EXPECT_TRUE(stopEdits[0]->text().contains("e+09")) << stopEdits[0]->text().toStdString();
}

// The data labels follow every change of the data, whether or not the colour range does: they
// never show the range of data that has gone.
TEST_F(GradientEditorTest, DataLabelsFollowEveryChangeOfTheData)
{
    buttons[SolutionSet::CRITICAL_LENGTH]->click();
    QLabel* minLabel = dialog->findChild<QLabel*>("minDataLabel");
    QLabel* maxLabel = dialog->findChild<QLabel*>("maxDataLabel");
    EXPECT_EQ(minLabel->text(), "no values");
    set.setCriticalLength(2, 0.238);
    set.setCriticalLength(7, 200.0);
    dialog->dataChanged();
    EXPECT_EQ(minLabel->text(), "0.238");
    EXPECT_EQ(maxLabel->text(), "200");
    set.setCriticalLength(2, -1.0);
    set.setCriticalLength(7, -1.0);
    dialog->dataChanged();
    EXPECT_EQ(minLabel->text(), "no values");
    EXPECT_EQ(maxLabel->text(), "no values");
}

TEST_F(GradientEditorTest, ChoosingAFieldRecoloursAndWithTheBoxTakesItsRange)
{
    QCheckBox* box = dialog->findChild<QCheckBox*>("updateMinMaxCheckBox");
    ASSERT_FALSE(box->isChecked());
    buttons[SolutionSet::U1]->click();
    EXPECT_EQ(dialog->getSolutionSetScene()->getMaterialDataField(), SolutionSet::U1);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Solution set viewer (u1, u2, u3; u1)");
    EXPECT_EQ(minEdit->text(), "0");
    EXPECT_EQ(maxEdit->text(), "200");

    box->click();
    EXPECT_EQ(maxEdit->text(), "200") << "ticking alone changes nothing";
    buttons[SolutionSet::U1]->click();
    EXPECT_EQ(maxEdit->text(), "200") << "the field already shown is not re-ranged";

    buttons[SolutionSet::U3]->click();
    double dmin = 0.0;
    double dmax = 0.0;
    set.getDataFieldRange(SolutionSet::U3, dmin, dmax);
    EXPECT_EQ(minEdit->text(), QString::number(dmin, 'g', 6));
    EXPECT_EQ(maxEdit->text(), QString::number(dmax, 'g', 6));
    double lo = 0.0;
    double hi = 0.0;
    mapperLimits(lo, hi);
    EXPECT_EQ(lo, QString::number(dmin, 'g', 6).toDouble());
    EXPECT_EQ(hi, QString::number(dmax, 'g', 6).toDouble());
    EXPECT_EQ(positions(), (Positions{250, 500, 750}));
    EXPECT_EQ(dialog->getSolutionSetScene()->getMaterialDataField(), SolutionSet::U3);
}
