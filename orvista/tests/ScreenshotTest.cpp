// Screenshots through key I: the dialog's answers and the message boxes are handled by a
// ModalBoxCatcher, the written files are read back and looked at pixel by pixel.
#include "ModalBoxCatcher.h"
#include "QtPrinters.h"
#include <orvista/ScreenshotDialog.h>
#include "ViewerTestWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What the test types into the screenshot dialog before pressing OK or Cancel.
struct ScreenshotAnswers
{
    // Directory typed into the dialog; the tests expect the file at this directory joined with the
    // stem, the index when useIndex is set, and the format as extension, e.g. "shot3.png" for
    // index 3.
    QString dir;
    QString stem = "shot";
    QString format = "png";
    int width = 1000;
    int height = 800;
    // When set, the dialog's current index is appended to the stem; the tests set that index
    // through dialog()->setIndex before pressing I.
    bool useIndex = false;
    // Chooses the dialog's okButton when true and its cancelButton when false.
    bool accept = true;
};

// Each test gets a fresh temporary directory, a viewer window and a catcher; tempDir is declared
// first, so it is destroyed last, after the window and the catcher.
class ScreenshotTest : public ::testing::Test
{
protected:
    // Failing here stops the test before any path is built under a directory that was not created.
    void SetUp() override { ASSERT_TRUE(tempDir.isValid()); }

    // Presses I and answers the screenshot dialog; the message boxes that follow get the given
    // buttons in order. Returns the formats the dialog offered.
    QStringList takeScreenshot(ScreenshotAnswers const& answers,
                               std::vector<QMessageBox::StandardButton> const& boxButtons = {QMessageBox::Ok})
    {
        QStringList offered;
        // The handler runs while pressKey sits in the dialog's modal loop, so the by-reference
        // captures of answers and offered are still alive; it is queued first because the dialog
        // opens before any message box.
        answerer.then([&](QWidget* widget) {
            auto* dialog = qobject_cast<ScreenshotDialog*>(widget);
            // Inside the lambda an ASSERT only returns from the lambda; the screenshot call itself
            // still goes on.
            ASSERT_NE(dialog, nullptr) << "expected the screenshot dialog";
            QComboBox* formats = dialog->findChild<QComboBox*>("extComboBox");
            // The offered formats are read before setCurrentText, so the list is the dialog's own
            // and not shaped by the answers.
            for (int i = 0; i < formats->count(); ++i)
                offered << formats->itemText(i);
            dialog->findChild<QLineEdit*>("dirLineEdit")->setText(answers.dir);
            dialog->findChild<QLineEdit*>("filenameLineEdit")->setText(answers.stem);
            dialog->findChild<QCheckBox*>("indexCheckBox")->setChecked(answers.useIndex);
            formats->setCurrentText(answers.format);
            dialog->findChild<QCheckBox*>("multCheckBox")->setChecked(false);
            dialog->setImageSize(answers.width, answers.height);
            dialog->findChild<QPushButton*>(answers.accept ? "okButton" : "cancelButton")->click();
        });
        // Buttons answer the boxes after the dialog in the order given; the default single Ok
        // answers the "Output written" box of a plain successful shot.
        for (QMessageBox::StandardButton button : boxButtons)
            answerer.thenPress(button);
        view.pressKey(Qt::Key_I);
        EXPECT_TRUE(answerer.allAnswered());
        return offered;
    }

    // The tests call setIndex on this before the first I, so one dialog object persists in the
    // window and carries its index from one screenshot to the next.
    ScreenshotDialog* dialog() const { return view.window.findChild<ScreenshotDialog*>(); }

    QString path(QString const& name) const { return tempDir.filePath(name); }

    QTemporaryDir tempDir;
    ViewerTestWindow view;
    ModalBoxCatcher answerer;
};

// 8-bit colour channels after rendering and PNG coding: allow 2 steps of rounding.
int const COLOUR_TOLERANCE = 2;

// Compares red, green and blue within COLOUR_TOLERANCE each and ignores alpha; where labels the
// failing case.
void expectColour(QImage const& image, int x, int y, QColor const& expected, char const* where)
{
    QColor const actual = image.pixelColor(x, y);
    EXPECT_NEAR(actual.red(), expected.red(), COLOUR_TOLERANCE) << where;
    EXPECT_NEAR(actual.green(), expected.green(), COLOUR_TOLERANCE) << where;
    EXPECT_NEAR(actual.blue(), expected.blue(), COLOUR_TOLERANCE) << where;
}

} // namespace

TEST_F(ScreenshotTest, WritesAnImageOfTheRequestedSizeShowingTheScene)
{
    struct Case
    {
        char const* what;
        int width;
        int height;
        bool whiteBackground;
    };
    Case const cases[] = {
        {"larger than the window", 1000, 800, false},
        {"larger than one 1024-pixel tile", 1500, 1200, false},
        {"small and tall", 120, 300, false},
        {"after key B on white", 640, 480, true},
    };
    for (Case const& c : cases) {
        // Only the last case presses B, so the earlier cases run on the black background.
        if (c.whiteBackground)
            view.pressKey(Qt::Key_B);
        ScreenshotAnswers answers;
        answers.dir = tempDir.path();
        // Putting the size in the stem gives each case its own file, e.g. 1000 by 800 writes
        // "shot1000x800_.png", so no overwrite question appears.
        answers.stem = QString("shot%1x%2_").arg(c.width).arg(c.height);
        answers.width = c.width;
        answers.height = c.height;
        QStringList offered = takeScreenshot(answers);

        QString const file = path(answers.stem + ".png");
        ASSERT_EQ(answerer.boxes().size(), 1u) << c.what;
        EXPECT_EQ(answerer.boxes().back().title, "Screenshot") << c.what;
        EXPECT_EQ(answerer.boxes().back().text, "Output written to <br />" + file) << c.what;
        // Cleared so the next case counts its boxes from zero.
        answerer.clear();

        EXPECT_TRUE(offered.contains("ps")) << c.what;
        EXPECT_TRUE(offered.contains("png")) << c.what;
        // removeDuplicates returns how many entries it dropped, so zero means each format is
        // offered once.
        EXPECT_EQ(offered.removeDuplicates(), 0) << c.what;

        QImage const image(file);
        ASSERT_FALSE(image.isNull()) << c.what;
        EXPECT_EQ(image.width(), c.width) << c.what;
        EXPECT_EQ(image.height(), c.height) << c.what;
        // The cube fills the middle in its flat red; the corners show the background.
        expectColour(image, c.width / 2, c.height / 2, Qt::red, c.what);
        QColor const background = c.whiteBackground ? Qt::white : Qt::black;
        // Samples one pixel in from opposite corners, e.g. (1, 1) and (638, 478) for 640 by 480.
        expectColour(image, 1, 1, background, c.what);
        expectColour(image, c.width - 2, c.height - 2, background, c.what);
    }
}

TEST_F(ScreenshotTest, ExistingFileIsOverwrittenOnlyAfterYes)
{
    ScreenshotAnswers answers;
    answers.dir = tempDir.path();
    answers.useIndex = true;
    answers.width = 64;
    answers.height = 48;
    // With useIndex set and index 3, the target is "shot3.png", the file created just below.
    dialog()->setIndex(3);
    QString const file = path("shot3.png");
    // These bytes are no image, so reading them back unchanged shows the refused overwrite wrote
    // nothing.
    QByteArray const oldContents("not an image");
    {
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write(oldContents);
    }

    // Only the confirmation gets an answer; the size check below shows no "Screenshot" box
    // followed the No.
    takeScreenshot(answers, {QMessageBox::No});
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, "Confirm overwrite");
    EXPECT_EQ(answerer.boxes()[0].text, "Overwrite the existing file<br />" + file + "?");
    {
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        EXPECT_EQ(existing.readAll(), oldContents);
    }
    // A refused overwrite still moves the index on.
    EXPECT_EQ(dialog()->getIndex(), 4);

    // Reset to 3 so the second attempt targets the same existing file.
    dialog()->setIndex(3);
    answerer.clear();
    // Yes answers the confirmation and Ok the "Output written" box that follows.
    takeScreenshot(answers, {QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(answerer.boxes().size(), 2u);
    EXPECT_EQ(answerer.boxes()[1].title, "Screenshot");
    EXPECT_EQ(QImage(file).size(), QSize(64, 48));
    EXPECT_EQ(dialog()->getIndex(), 4);
}

TEST_F(ScreenshotTest, FailuresAreReportedAndCancelChangesNothing)
{
    struct Case
    {
        char const* what;
        QString dir;
        int width;
        QString expectedTitle;
        QString expectedText; // "%1": the final path
        // One after a failed write or render, zero after cancel: a failed attempt moves the index
        // on, a cancelled one does not.
        int expectedIndex;
        bool accept;
    };
    // Nested below the temporary directory and never created.
    QString const missingDir = path("no/such/dir");
    Case const cases[] = {
        {"an unwritable directory", missingDir, 64, "Screenshot failed", "Could not write to fil e<br />%1", 1, true},
        {"a size beyond the renderer", tempDir.path(), 40000, "Screenshot failed", "Off-screen rendering failed", 1,
         true},
        {"cancel", tempDir.path(), 64, "", "", 0, false},
    };
    for (Case const& c : cases) {
        // Every case starts at index 0, so its file would be "shot0.png" and expectedIndex is
        // measured from the same start.
        dialog()->setIndex(0);
        answerer.clear();
        ScreenshotAnswers answers;
        answers.dir = c.dir;
        answers.width = c.width;
        answers.height = 20;
        answers.useIndex = true;
        answers.accept = c.accept;
        std::vector<QMessageBox::StandardButton> buttons;
        // Cancel queues no button, and the case then expects no box at all.
        if (c.accept)
            buttons.push_back(QMessageBox::Ok);
        takeScreenshot(answers, buttons);

        QString const file = QDir(c.dir).absoluteFilePath("shot0.png");
        // No case may leave a file behind, neither the failures nor the cancel.
        EXPECT_FALSE(QFile::exists(file)) << c.what;
        EXPECT_EQ(dialog()->getIndex(), c.expectedIndex) << c.what;
        if (!c.accept) {
            EXPECT_TRUE(answerer.boxes().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(answerer.boxes().size(), 1u) << c.what;
        EXPECT_EQ(answerer.boxes()[0].title, c.expectedTitle) << c.what;
        // arg fills "%1" with the final path only for texts that carry the placeholder.
        EXPECT_EQ(answerer.boxes()[0].text, c.expectedText.contains("%1") ? c.expectedText.arg(file) : c.expectedText)
            << c.what;
    }
}

TEST_F(ScreenshotTest, PostScriptIsWrittenByItsOwnWriter)
{
    ScreenshotAnswers answers;
    answers.dir = tempDir.path();
    answers.format = "ps";
    answers.width = 40;
    answers.height = 30;
    takeScreenshot(answers);

    QFile file(path("shot.ps"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // PostScript files begin with "%!PS", so the first line shows the file is PostScript and not a
    // raster image.
    EXPECT_TRUE(file.readLine().startsWith("%!PS"));
}

// Software-rendered desktops need Coin's off-screen tile size, which the test set-up (as the
// application's main) sets when the environment has none: run the screenshot test again in a process
// without it.
TEST(ScreenshotWithoutTileSizeInEnvironment, RendersWithTheLibraryDefaults)
{
    // The child gets this process's environment minus the two tile-size variables.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("COIN_OFFSCREENRENDERER_TILEWIDTH");
    environment.remove("COIN_OFFSCREENRENDERER_TILEHEIGHT");
    QProcess child;
    child.setProcessEnvironment(environment);
    // Merged channels put the child's gtest output into readAll, which is printed when the exit
    // code check fails.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same test binary reruns only the size-and-scene test; its exit code is zero only if that
    // test passed.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ScreenshotTest.WritesAnImageOfTheRequestedSizeShowingTheScene"});
    // Waits up to 120000 ms, two minutes.
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}
