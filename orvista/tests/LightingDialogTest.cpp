// The lighting dialog edits the scene's light arrays directly.
#include <orvista/LightingDialog.h>

#include "QtPrinters.h"
#include "ViewerTestWindow.h"

#include <Inventor/nodes/SoShaderParameter.h>

#include <QGLWidget>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh scene and a dialog bound to that scene's three light arrays, so edits
// from one test never carry into the next.
class LightingDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = new ViewerTestScene;
        // The reference keeps the scene alive for the whole test; TearDown releases it with unref.
        scene->ref();
        // The dialog receives the same arrays the scene holds, which is why reading them after an
        // edit shows exactly what the dialog stored.
        scene->getLightingParameters(directions, intensities, shininess);
        dialog.reset(new LightingDialog(nullptr, directions, intensities, shininess));
    }

    void TearDown() override
    {
        // The dialog is destroyed before the scene is unreferenced, so it never outlives the
        // arrays it writes to.
        dialog.reset();
        scene->unref();
    }

    // Looks up a line edit by its object name; a missing name fails the expectation, names the
    // field in the failure message, and returns null to the caller.
    QLineEdit* field(QString const& name) const
    {
        QLineEdit* edit = dialog->findChild<QLineEdit*>(name);
        EXPECT_NE(edit, nullptr) << name.toStdString();
        return edit;
    }

    // selectAll makes the typed keys replace the field's whole text instead of appending to it,
    // and Return is what makes the dialog store the edit.
    void type(QString const& name, QString const& text)
    {
        QLineEdit* edit = field(name);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    ViewerTestScene* scene = nullptr;
    SoShaderParameterArray3f* directions = nullptr;
    SoShaderParameterArray1f* intensities = nullptr;
    SoShaderParameterArray1f* shininess = nullptr;
    std::unique_ptr<LightingDialog> dialog;
};

} // namespace

TEST_F(LightingDialogTest, FieldsShowTheSceneLights)
{
    struct Case
    {
        char const* name;
        char const* text;
    };
    // The expected texts are the scene's starting values as the dialog prints them, for instance
    // "-1" and not "-1.0"; light 1 of the names is index 0 of the arrays.
    Case const cases[] = {
        {"x1LineEdit", "0.2"},        {"y1LineEdit", "-0.2"},       {"z1LineEdit", "-1"},
        {"intensity1LineEdit", "1"},  {"shininess1LineEdit", "10"}, {"x2LineEdit", "-0.2"},
        {"intensity2LineEdit", "0"},  {"y3LineEdit", "0.2"},        {"intensity3LineEdit", "0"},
        {"shininess3LineEdit", "10"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(field(c.name)->text(), c.text) << c.name;
    EXPECT_EQ(dialog->windowTitle(), "Ligting settigns");
    EXPECT_FALSE(dialog->isModal());
}

TEST_F(LightingDialogTest, ReturnStoresTheEditInTheSceneArrays)
{
    // The edits accumulate in one dialog.
    struct Case
    {
        char const* what;
        char const* field;
        char const* typed;
        char const* shown;
        int light;
        int component; // 0..2 direction, 3 intensity, 4 shininess
        float stored;
    };
    Case const cases[] = {
        {"a direction is stored as typed", "z2LineEdit", "-2.5", "-2.5", 1, 2, -2.5f},
        {"text that is no number counts as 0", "x1LineEdit", "abc", "0", 0, 0, 0.0f},
        {"an intensity above 1 is clamped", "intensity1LineEdit", "1.5", "1", 0, 3, 1.0f},
        {"a negative intensity is clamped", "intensity3LineEdit", "-0.5", "0", 2, 3, 0.0f},
        {"an intensity inside the range is kept", "intensity2LineEdit", "0.25", "0.25", 1, 3, 0.25f},
        {"a negative shininess becomes 0", "shininess2LineEdit", "-3", "0", 1, 4, 0.0f},
        {"a shininess is stored as typed", "shininess3LineEdit", "42", "42", 2, 4, 42.0f},
    };
    for (Case const& c : cases) {
        type(c.field, c.typed);
        // Picks the array by component: 0 to 2 index the light's direction vector, 3 its
        // intensity, 4 its shininess.
        float const stored = c.component < 3    ? directions->value[c.light][c.component]
                             : c.component == 3 ? intensities->value[c.light]
                                                : shininess->value[c.light];
        EXPECT_FLOAT_EQ(stored, c.stored) << c.what;
        // The field is rewritten with the value kept, so a clamped or unparsed entry shows what
        // was stored: typing "1.5" into an intensity leaves "1".
        EXPECT_EQ(field(c.field)->text(), c.shown) << c.what;
    }
    // Fields not edited keep their values through every store.
    EXPECT_FLOAT_EQ(directions->value[0][1], -0.2f);
    // Both values are the starting ones from the first test; x1 and intensity1 of the same light
    // were edited, yet y1 and shininess1 stay unchanged.
    EXPECT_FLOAT_EQ(shininess->value[0], 10.0f);
}

TEST(LightingDialogWithoutArrays, ExecRefusesAndEditsDoNothing)
{
    // With no arrays, exec returns Rejected without ever showing the dialog, and
    // updateShaderParameters leaves the fields empty.
    LightingDialog dialog(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    dialog.updateShaderParameters();
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("x1LineEdit")->text().isEmpty());
}

TEST(LightingDialogInViewer, EditsRelightTheView)
{
    // The centre of the lit red cube's front face, facing the viewer, after each edit (applied in
    // sequence). Phong terms of the lit program: ambient 0.2, diffuse 0.8 cos, specular 0.5 r^s.
    struct Case
    {
        char const* what;
        char const* field;
        char const* typed;
        QColor expected;
    };
    // With intensity 0 only the ambient term remains, 0.2 × 255 = 51 in red.
    Case const cases[] = {
        {"light 1 alone: ambient, diffuse and a white highlight", nullptr, nullptr, QColor(255, 87, 87)},
        {"shininess 0 switches the highlight off", "shininess1LineEdit", "0", QColor(247, 0, 0)},
        {"intensity 0 leaves the ambient fifth", "intensity1LineEdit", "0", QColor(51, 0, 0)},
        {"light 2 mirrors light 1", "intensity2LineEdit", "1", QColor(255, 87, 87)},
    };
    ViewerTestWindow view(400, 300, ViewerTestScene::Look::Lit);
    // Pressing L in the lit viewer opens the lighting dialog as a child of the window, which is
    // then found by type.
    view.pressKey(Qt::Key_L);
    LightingDialog* dialog = view.window.findChild<LightingDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    // The cases run in order on one dialog, so each edit builds on the state left by the previous
    // one.
    for (Case const& c : cases) {
        if (c.field) {
            QLineEdit* edit = dialog->findChild<QLineEdit*>(c.field);
            edit->selectAll();
            QTest::keyClicks(edit, c.typed);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // The view is redrawn before the grab so that the frame buffer reflects the parameters
        // just stored.
        view.redraw();
        QImage const image = static_cast<QGLWidget*>(view.viewer->getGLWidget())->grabFrameBuffer();
        QColor const centre = image.pixelColor(image.width() / 2, image.height() / 2);
        // 8-bit channels: two steps of rounding.
        EXPECT_NEAR(centre.red(), c.expected.red(), 2) << c.what;
        EXPECT_NEAR(centre.green(), c.expected.green(), 2) << c.what;
        EXPECT_NEAR(centre.blue(), c.expected.blue(), 2) << c.what;
    }
}
