// The colour tab of the solution-set viewer: colour field buttons, colour range and the sliders and
// edits of the colour bar's interior stops.
#include "SoSolutionSetScene.h"
#include "SolutionSet.h"
#include "SolutionSetDialog.h"

#include <QApplication>
#include <QCheckBox>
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

    // A new window, with the widgets of its colour bar found.
    void openDialog()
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

TEST_F(GradientEditorTest, NewWindowSpreadsTheStopsOverZeroTo200)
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
        {"text that is no number reads as 0", 0, "abc", {"0.001", "100", "150"}, {1, 500, 750}},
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

// Limits typed the wrong way round are swapped in the edits as well as in the mapper, so the bar
// reads as it colours and stop values typed afterwards still count.
TEST_F(GradientEditorTest, LimitsTypedTheWrongWayRoundAreSwappedVisibly)
{
    struct Case
    {
        char const* checks;
        bool typedIntoMax;
        char const* typed;
        char const* min;
        char const* max;
        Texts stops;
    };
    Case const cases[] = {
        {"a maximum below the minimum", true, "-10", "-10", "0", {"-7.5", "-5", "-2.5"}},
        {"a minimum above the maximum", false, "400", "200", "400", {"250", "300", "350"}},
    };
    for (Case const& c : cases) {
        openDialog();
        typeAndReturn(c.typedIntoMax ? maxEdit : minEdit, c.typed);
        EXPECT_EQ(minEdit->text(), c.min) << c.checks;
        EXPECT_EQ(maxEdit->text(), c.max) << c.checks;
        double lo = 0.0;
        double hi = 0.0;
        mapperLimits(lo, hi);
        EXPECT_EQ(lo, minEdit->text().toDouble()) << c.checks;
        EXPECT_EQ(hi, maxEdit->text().toDouble()) << c.checks;
        EXPECT_EQ(positions(), (Positions{250, 500, 750})) << c.checks;
        EXPECT_EQ(stopTexts(), c.stops) << c.checks;

        // A typed stop value is kept and moves its slider to its place on the bar.
        double const middle = (lo + hi) / 2 + (hi - lo) / 10;
        typeAndReturn(stopEdits[1], QString::number(middle));
        EXPECT_EQ(stopEdits[1]->text().toDouble(), middle) << c.checks;
        EXPECT_EQ(sliders[1]->value(), 600) << c.checks;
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
