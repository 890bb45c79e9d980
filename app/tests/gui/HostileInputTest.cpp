// Hostile text in every numeric field of the main window and the solution-set viewer: each field
// refuses it in place (red, with the reason as tooltip, the text left as typed), the model keeps
// what it had, and nothing is computed from it.
#include "FieldMark.h"
#include "ModalBoxCatcher.h"
#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"
#include "HelixDialog.h"
#include "SolutionSetDialog.h"
#include "SolutionSetMesh.h"
#include "WindowProbe.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Texts that are no finite number, for every field.
std::vector<QString> const NOT_FINITE = {"nan", "NaN", "abc", "inf", "-inf", "1e400", "", "1,5", "5abc", "0x10"};

class HostileInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    static void typeAndReturn(QLineEdit* edit, QString const& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    static void expectRefusedInPlace(QLineEdit* edit, QString const& typed)
    {
        EXPECT_TRUE(FieldMark::isRefused(edit));
        EXPECT_EQ(edit->text(), typed) << "the refused text stays for the user to mend";
        EXPECT_FALSE(edit->toolTip().isEmpty());
    }

    // Types a valid text back and checks that the field takes it.
    static void mend(QLineEdit* edit, QString const& text)
    {
        typeAndReturn(edit, text);
        EXPECT_FALSE(FieldMark::isRefused(edit));
    }

    void click(char const* name) { QTest::mouseClick(window.widget<QPushButton>(name), Qt::LeftButton); }

    // What Update would change.
    struct ModelState
    {
        mathora::Matrix3<double> K;
        mathora::Vector3<double> uHat, vHat;
        double ranges[4];
        int points;

        bool operator==(ModelState const& o) const
        {
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    if (!(K[c][r] == o.K[c][r]))
                        return false;
            for (int k = 0; k < 4; ++k)
                if (!(ranges[k] == o.ranges[k]))
                    return false;
            return uHat == o.uHat && vHat == o.vHat && points == o.points;
        }
    };
    ModelState modelState()
    {
        SolutionSet const& set = window.model();
        return {set.getK(),
                set.getUHat(),
                set.getVHat(),
                {set.getPar1Min(), set.getPar1Max(), set.getPar2Min(), set.getPar2Max()},
                set.getNumPoints()};
    }

    WindowProbe window;
};

// Every rod and range field that Update reads: hostile text is refused at once and again when
// Update is pressed, which then regenerates nothing and says why in the status bar.
TEST_F(HostileInputTest, RodAndRangeFieldsRefuseItAndUpdateComputesNothing)
{
    ModalBoxCatcher catcher;
    char const* const fields[] = {"k1LineEdit",        "k2LineEdit",        "k3LineEdit",       "k13LineEdit",
                                  "k23LineEdit",       "uHat1LineEdit",     "uHat2LineEdit",    "uHat3LineEdit",
                                  "vHat1LineEdit",     "vHat2LineEdit",     "vHat3LineEdit",    "param1MinLineEdit",
                                  "param1MaxLineEdit", "param2MinLineEdit", "param2MaxLineEdit"};
    int tried = 0;
    for (char const* name : fields) {
        QLineEdit* edit = window.widget<QLineEdit>(name);
        ASSERT_NE(edit, nullptr) << name;
        // A field the parametrization does not read cannot be typed into.
        if (!edit->isEnabled())
            continue;
        QString const valid = edit->text();
        for (QString const& typed : NOT_FINITE) {
            SCOPED_TRACE(std::string(name) + " <- '" + typed.toStdString() + "'");
            ModelState const before = modelState();
            typeAndReturn(edit, typed);
            expectRefusedInPlace(edit, typed);
            click("updateButton");
            EXPECT_FALSE(window.isRegenerating());
            EXPECT_TRUE(modelState() == before);
            EXPECT_TRUE(window.statusBar()->currentMessage().contains("is not a finite number"))
                << window.statusBar()->currentMessage().toStdString();
            ++tried;
            mend(edit, valid);
        }
    }
    EXPECT_GE(tried, 10 * static_cast<int>(NOT_FINITE.size()));
    EXPECT_TRUE(catcher.boxes().empty());
}

// The four computation options refuse what is no finite number and what lies outside their valid
// range; neither "Compute stability", "Compute stability remotely" nor "Save data for computation"
// then starts anything or asks for a file, and no option is replaced by another value.
TEST_F(HostileInputTest, OptionFieldsRefuseItAndNothingIsComputedOrSaved)
{
    ModalBoxCatcher catcher;
    struct Field
    {
        char const* name;
        std::vector<QString> outOfRange;
    };
    Field const fields[] = {{"ivpAccuracyLineEdit", {"0.5", "1e-20", "-1e-10", "0"}},
                            {"zeroMarginLineEdit", {"-1", "0.02", "-1e-300"}},
                            {"maxLengthLineEdit", {"0.5", "-200", "0"}},
                            {"maxDetLineEdit", {"5", "-1e60", "9.99"}}};
    for (Field const& field : fields) {
        QLineEdit* edit = window.widget<QLineEdit>(field.name);
        ASSERT_NE(edit, nullptr) << field.name;
        QString const valid = edit->text();
        std::vector<QString> inputs = NOT_FINITE;
        inputs.insert(inputs.end(), field.outOfRange.begin(), field.outOfRange.end());
        for (QString const& typed : inputs) {
            SCOPED_TRACE(std::string(field.name) + " <- '" + typed.toStdString() + "'");
            typeAndReturn(edit, typed);
            expectRefusedInPlace(edit, typed);
            for (char const* button : {"computeButton", "computeRemoteButton", "saveButton"}) {
                window.fileAnswers = QStringList{"/nonexistent-folder/never-written.txt"};
                window.askedCaptions.clear();
                click(button);
                EXPECT_EQ(window.computeThread, nullptr) << button;
                EXPECT_TRUE(window.askedCaptions.isEmpty()) << button;
                EXPECT_EQ(edit->text(), typed) << "no option is replaced";
                EXPECT_FALSE(window.statusBar()->currentMessage().isEmpty());
            }
            mend(edit, valid);
        }
    }
    window.fileAnswers.clear();
    EXPECT_TRUE(catcher.boxes().empty());
}

// The solution-set viewer's scales, colour range and colour stops: the refused text stays, and the
// plot, the map's range and the stops keep what they had.
TEST_F(HostileInputTest, ViewerFieldsRefuseItAndKeepThePlotAndColours)
{
    SolutionSetDialog* viewer = window.openSolutionSetViewer();
    ASSERT_NE(viewer, nullptr);
    SolutionSetMesh* mesh = viewer->getSolutionSetScene()->getSolutionSet()->getSolutionSetMesh();
    auto const state = [&] {
        std::vector<double> values;
        for (int c = 0; c < 3; ++c)
            values.push_back(mesh->getScale(c));
        double lo = 0.0, hi = 0.0;
        viewer->getSolutionSetScene()->getColourMapperLimits(lo, hi);
        values.push_back(lo);
        values.push_back(hi);
        for (QSlider* slider : viewer->findChild<QWidget*>("colourMapWidget")->findChildren<QSlider*>())
            values.push_back(slider->value());
        return values;
    };
    std::vector<QLineEdit*> edits = {viewer->findChild<QLineEdit*>("xScaleLineEdit"),
                                     viewer->findChild<QLineEdit*>("yScaleLineEdit"),
                                     viewer->findChild<QLineEdit*>("zScaleLineEdit")};
    for (QLineEdit* edit : viewer->findChild<QWidget*>("colourMapWidget")->findChildren<QLineEdit*>())
        edits.push_back(edit);
    ASSERT_EQ(edits.size(), 8u);
    for (QLineEdit* edit : edits) {
        ASSERT_NE(edit, nullptr);
        QString const valid = edit->text();
        for (QString const& typed : NOT_FINITE) {
            SCOPED_TRACE(edit->objectName().toStdString() + " <- '" + typed.toStdString() + "'");
            std::vector<double> const before = state();
            typeAndReturn(edit, typed);
            expectRefusedInPlace(edit, typed);
            EXPECT_EQ(state(), before);
            mend(edit, valid);
        }
    }
}

} // namespace

namespace {

// The spin boxes take exactly what they show: a typed text that is no value of the box (a minus sign
// on a positive range, a number outside it, too many decimals, letters) is shown as typed, and when the
// edit ends it is refused in place (red, the reason as tooltip) while the box keeps and shows its value;
// it never becomes another number (a typed "-5" is not 5, "1e3" not 13).
TEST_F(HostileInputTest, SpinBoxesTakeExactlyWhatTheyShowAndRefuseTheRestInPlace)
{
    HelixDialog* helix = window.openHelixViewer();
    SolutionSetDialog* surface = window.openSolutionSetViewer();
    std::vector<QAbstractSpinBox*> const boxes = {window.widget<QSpinBox>("meshHDivSpinBox"),
                                                  window.widget<QSpinBox>("threadsSpinBox"),
                                                  window.widget<QSpinBox>("aaSpinBox"),
                                                  helix->findChild<QDoubleSpinBox*>("arclengthSpinBox"),
                                                  helix->findChild<QSpinBox*>("arclengthDivSpinBox"),
                                                  helix->findChild<QDoubleSpinBox*>("tubeRadiusSpinBox"),
                                                  surface->findChild<QDoubleSpinBox*>("markerRadiusSpinBox")};
    std::vector<QString> const refused = {"-5", "1e3", "abc", "100000000", "1.00005", "-"};
    for (QAbstractSpinBox* box : boxes) {
        ASSERT_NE(box, nullptr);
        QLineEdit* field = box->findChild<QLineEdit*>();
        for (QString const& typed : refused) {
            SCOPED_TRACE(box->objectName().toStdString() + " <- '" + typed.toStdString() + "'");
            QString const before = box->text();
            box->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(box, typed);
            EXPECT_EQ(field->text(), typed) << "every keystroke shows";
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(box->text(), before) << "the box keeps and shows its value";
            EXPECT_TRUE(FieldMark::isRefused(field));
            EXPECT_TRUE(field->toolTip().contains("'" + typed + "' is not a value of"))
                << field->toolTip().toStdString();
        }
        // A value of the box is taken as typed, and the mark goes.
        QString const valid = qobject_cast<QDoubleSpinBox*>(box) ? "1.5" : "7";
        box->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(box, valid);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_FALSE(FieldMark::isRefused(field)) << box->objectName().toStdString();
        EXPECT_EQ(box->text().toDouble(), valid.toDouble()) << box->objectName().toStdString();
    }
}

} // namespace
