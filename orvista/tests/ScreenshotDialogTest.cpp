// The screenshot dialog on its own: file name, index, formats and image size.
#include <orvista/ScreenshotDialog.h>

#include "ModalBoxCatcher.h"
#include "QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a freshly built dialog, so changes made in one test never carry into another.
class ScreenshotDialogTest : public ::testing::Test
{
protected:
    // Finds a dialog widget by its object name; a missing one records a failure naming it and
    // returns null.
    template <typename Widget>
    Widget* child(char const* name) const
    {
        Widget* widget = dialog.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // The label shows the composed file name: stem, then the index if used, then a dot and the
    // extension.
    QString finalName() const { return child<QLabel>("finalNameLabel")->text(); }

    ScreenshotDialog dialog{nullptr, 800, 600};
};

} // namespace

TEST_F(ScreenshotDialogTest, StartsWithTheFormDefaults)
{
    EXPECT_EQ(dialog.windowTitle(), "Screenshot data");
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog.getDir(), "./");
    EXPECT_FALSE(dialog.isIndexUsed());
    EXPECT_FALSE(child<QSpinBox>("indexSpinBox")->isEnabled());
    // With no extensions set yet the extension is empty, which is why the default name ends in a
    // bare dot.
    EXPECT_EQ(dialog.getExtension(), "");
    EXPECT_EQ(finalName(), "screenshot.");
    int width = 0;
    int height = 0;
    dialog.getImageSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

TEST_F(ScreenshotDialogTest, FinalNameAndPath)
{
    struct Case
    {
        char const* what;
        char const* stem;
        bool useIndex;
        int index;
        char const* expectedName;
    };
    // The cases run in order on one dialog, so each one sets the stem, the check box and the index
    // again. For example, stem "helix_" with index 0 in use gives "helix_0.png".
    Case const cases[] = {
        {"stem and format", "screenshot", false, 7, "screenshot.png"},
        {"a used index follows the stem", "screenshot", true, 7, "screenshot7.png"},
        {"index zero is written too", "helix_", true, 0, "helix_0.png"},
        {"an unused index is left out", "helix_", false, 12, "helix_.png"},
    };
    dialog.setExtensions({"jpg", "png", "ps"}, "png");
    for (Case const& c : cases) {
        child<QLineEdit>("filenameLineEdit")->setText(c.stem);
        child<QCheckBox>("indexCheckBox")->setChecked(c.useIndex);
        dialog.setIndex(c.index);
        EXPECT_EQ(finalName(), c.expectedName) << c.what;
        EXPECT_EQ(child<QSpinBox>("indexSpinBox")->isEnabled(), c.useIndex) << c.what;
        // The default directory "./" resolves against the process's current directory.
        EXPECT_EQ(dialog.getFinalPath(), QDir::current().absoluteFilePath(c.expectedName)) << c.what;
    }

    // An absolute directory replaces the default; the last case's name "helix_.png" is still in
    // place.
    child<QLineEdit>("dirLineEdit")->setText("/tmp/shots");
    EXPECT_EQ(dialog.getFinalPath(), "/tmp/shots/helix_.png");
}

TEST_F(ScreenshotDialogTest, ExtensionsKeepTheCurrentChoiceOrTakeTheFirst)
{
    dialog.setExtensions({"eps", "png", "ps"}, "png");
    EXPECT_EQ(dialog.getExtension(), "png");
    EXPECT_EQ(finalName(), "screenshot.png");

    // "png" is not among the new choices, so the first one, "bmp", is taken, and the combo box
    // holds only the two new entries.
    dialog.setExtensions({"bmp", "ps"}, "png");
    EXPECT_EQ(dialog.getExtension(), "bmp");
    EXPECT_EQ(finalName(), "screenshot.bmp");
    EXPECT_EQ(child<QComboBox>("extComboBox")->count(), 2);
}

TEST_F(ScreenshotDialogTest, ImageSizeFollowsTheMultipleOfTheGLArea)
{
    struct Case
    {
        char const* what;
        int glWidth;
        int glHeight;
        double multiple;
        int expectedWidth;
        int expectedHeight;
    };
    // Sizes are multiplied and truncated: 333 × 0.5 = 166.5 gives 166, and 101 × 0.5 = 50.5 gives
    // 50. 400 × 0.001 = 0.4 is raised to the minimum of 1.
    Case const cases[] = {
        {"1.5 times 800 x 600", 800, 600, 1.5, 1200, 900},
        {"sizes are truncated", 333, 101, 0.5, 166, 50},
        {"a tiny multiple gives at least one pixel", 400, 300, 0.001, 1, 1},
    };
    for (Case const& c : cases) {
        child<QDoubleSpinBox>("multDoubleSpinBox")->setValue(c.multiple);
        dialog.setGLSize(c.glWidth, c.glHeight);
        int width = 0;
        int height = 0;
        dialog.getImageSize(width, height);
        EXPECT_EQ(width, c.expectedWidth) << c.what;
        EXPECT_EQ(height, c.expectedHeight) << c.what;
    }

    // Without the multiple the last sizes stay and can be edited.
    child<QCheckBox>("multCheckBox")->setChecked(false);
    EXPECT_FALSE(child<QDoubleSpinBox>("multDoubleSpinBox")->isEnabled());
    // With the multiple off, the new GL size leaves the image size alone; the explicit height 0 is
    // raised to 1.
    dialog.setGLSize(100, 100);
    dialog.setImageSize(1000, 0);
    int width = 0;
    int height = 0;
    dialog.getImageSize(width, height);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 1);
}

TEST_F(ScreenshotDialogTest, DirectoryChooserReplacesTheDirectoryOnlyWithAChoice)
{
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    ModalBoxCatcher answerer;
    // The first answer accepts the chooser at the temporary directory. The second closes it
    // without a choice, and the directory must stay as chosen.
    answerer.then([&](QWidget* widget) {
        auto* chooser = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), "Choose screenshot directory");
        chooser->setDirectory(chosen.path());
        static_cast<QDialog*>(chooser)->accept();
    });
    answerer.then([](QWidget* widget) { widget->close(); });

    dialog.updateDir();
    EXPECT_EQ(QDir(dialog.getDir()), QDir(chosen.path()));
    dialog.updateDir();
    EXPECT_EQ(QDir(dialog.getDir()), QDir(chosen.path()));
    // Both queued answers must have been used, one per updateDir call.
    EXPECT_TRUE(answerer.allAnswered());
}
