// Figures from the command line: the program run as `Quelmar --render LAYOUT --output PREFIX ...`
// on a fixture layout with one solution-set viewer (background (0.25, 0.5, 0.75)) and one helix
// viewer (black background), and its error exits.
#include "TemporaryFolder.h"

#include "FieldRange.h"
#include "FigureRenderer.h"
#include "QuelmarWindow.h"
#include "RenderCommandLine.h"
#include "SolutionSetDialog.h"
#include "WindowProbe.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

QString const LAYOUT = QStringLiteral(QUELMAR_TEST_DATA_DIR "/figure-layout.ini");
QString const CRITICAL_LENGTHS = QStringLiteral(QUELMAR_TEST_DATA_DIR "/criticalLengths3x3.txt");
int const RUN_LIMIT_MS = 120000;

struct Outcome
{
    int status = -1;
    QStringList out;
    // The program's own lines on the error stream (Qt and X may add theirs).
    QStringList errors;
};

Outcome runQuelmar(QStringList const& arguments)
{
    QProcess quelmar;
    quelmar.start(QCoreApplication::applicationDirPath() + "/Quelmar", arguments);
    Outcome run;
    if (!quelmar.waitForFinished(RUN_LIMIT_MS) || quelmar.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = quelmar.exitCode();
    run.out = QString::fromLocal8Bit(quelmar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (QString const& line : QString::fromLocal8Bit(quelmar.readAllStandardError()).split('\n'))
        if (line.startsWith("Quelmar: "))
            run.errors << line;
    return run;
}

// Pixels of the image whose colour is not the background's (up to rounding).
int coveredPixels(QImage const& image, QColor const& background)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor const c = image.pixelColor(x, y);
            covered += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                           + std::abs(c.blue() - background.blue())
                       > 12;
        }
    return covered;
}

void expectColour(QColor const& seen, QColor const& expected, char const* what)
{
    EXPECT_NEAR(seen.red(), expected.red(), 2) << what;
    EXPECT_NEAR(seen.green(), expected.green(), 2) << what;
    EXPECT_NEAR(seen.blue(), expected.blue(), 2) << what;
}

class FigureRenderingTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString prefix() const { return QString::fromStdString(folder.file("figure")); }
    QString figure(int n) const { return prefix() + "-" + QString::number(n) + ".png"; }

    TemporaryFolder folder{"quelmar-figures"};
};

} // namespace

// Every viewer of the layout becomes one image of the asked size, solution-set viewers first; the
// background is the viewer's own, and the surface and the helix cover a good part of their images.
TEST_F(FigureRenderingTest, EveryViewerBecomesAnImageOfTheAskedSize)
{
    Outcome const run = runQuelmar({"--render", LAYOUT, "--output", prefix(), "--size", "320x240"});
    ASSERT_EQ(run.status, 0) << run.errors.join('\n').toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join('\n').toStdString();
    EXPECT_EQ(run.out, QStringList({figure(1), figure(2)}));

    QColor const backgrounds[] = {QColor::fromRgbF(0.25, 0.5, 0.75), QColor(0, 0, 0)};
    for (int n = 1; n <= 2; ++n) {
        QImage const image(figure(n));
        ASSERT_FALSE(image.isNull()) << n;
        EXPECT_EQ(image.size(), QSize(320, 240)) << n;
        QColor const background = backgrounds[n - 1];
        expectColour(image.pixelColor(2, 2), background, "top left corner");
        expectColour(image.pixelColor(317, 237), background, "bottom right corner");
        EXPECT_GT(coveredPixels(image, background), 320 * 240 / 50) << n;
        EXPECT_LT(coveredPixels(image, background), 320 * 240 / 2) << n;
    }
    // The surface is coloured by u3 over -2 ... 2: both ends of the gradient show on it.
    QImage const surface(figure(1));
    int reddish = 0;
    int blue = 0;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) {
            QColor const c = surface.pixelColor(x, y);
            reddish += c.red() > c.green() + 80 && c.red() > c.blue() + 80;
            blue += c.blue() > c.red() + 150 && c.blue() > c.green() + 150;
        }
    EXPECT_GT(reddish, 320 * 240 / 100);
    EXPECT_GT(blue, 320 * 240 / 400);
}

// Without --size each image has the size of its viewer's view; critical lengths read from a file
// (which brings its own rod and mesh) do not stop the figures.
TEST_F(FigureRenderingTest, WithoutASizeTheViewsOwnSizeWithCriticalLengths)
{
    Outcome const run = runQuelmar({"--critical-lengths", CRITICAL_LENGTHS, "--render", LAYOUT, "--output", prefix()});
    ASSERT_EQ(run.status, 0) << run.errors.join('\n').toStdString();
    for (int n = 1; n <= 2; ++n) {
        QImage const image(figure(n));
        ASSERT_FALSE(image.isNull()) << n;
        // The windows are 500 x 400 and 300 x 547; the views lose the decorations and status bar.
        EXPECT_GT(image.width(), 150) << n;
        EXPECT_GT(image.height(), 150) << n;
        EXPECT_LE(image.width(), 500) << n;
        EXPECT_LE(image.height(), 547) << n;
    }
}

// Each failure ends the program with its status and one line on the error stream, and writes no image.
TEST_F(FigureRenderingTest, FailuresExitWithAStatusAndOneLine)
{
    std::string const garbage = folder.file("garbage.ini");
    QFile file(QString::fromStdString(garbage));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is = not [a layout\n");
    file.close();
    QString const missingFolderPrefix = QString::fromStdString(folder.file("missing/figure"));

    struct Case
    {
        QStringList arguments;
        int status;
        char const* words;
        char const* what;
    };
    Case const cases[] = {
        {{"--render", "/nonexistent/layout.ini", "--output", prefix()},
         1,
         "cannot read '/nonexistent/layout.ini': No such file or directory",
         "a missing layout"},
        {{"--render", QString::fromStdString(folder.file("")), "--output", prefix()},
         1,
         "not a regular file",
         "a folder for a layout"},
        {{"--render", QString::fromStdString(garbage), "--output", prefix()},
         1,
         "not a viewer-layout file: ",
         "a file that is no layout"},
        {{"--render", CRITICAL_LENGTHS, "--output", prefix()},
         1,
         "not a viewer-layout file: the key [window] posX is missing",
         "a critical-length file for a layout"},
        {{"--render", LAYOUT, "--output", prefix(), "--critical-lengths", "/nonexistent/lengths.txt"},
         1,
         "cannot read '/nonexistent/lengths.txt': No such file or directory",
         "a missing critical-length file"},
        {{"--render", LAYOUT, "--output", prefix(), "--critical-lengths", LAYOUT},
         1,
         "not a critical-length file: Not all (if any) of the expected data read!",
         "a critical-length file that is none"},
        {{"--render", LAYOUT, "--output", prefix(), "--size", "320x"}, 2, "not of the form", "a size without height"},
        {{"--render", LAYOUT, "--output", prefix(), "--size", "0x240"}, 2, "outside", "a zero width"},
        {{"--render", LAYOUT, "--output", prefix(), "--size", "40000x240"}, 2, "outside", "a width beyond 32767"},
        {{"--render", LAYOUT}, 2, "--output PREFIX is missing", "no output"},
        {{"--render", LAYOUT, "--output"}, 2, "needs a value", "an option without its value"},
        {{"--render", LAYOUT, "--output", prefix(), "--colour", "red"}, 2, "unknown argument", "an unknown option"},
        {{"--render", LAYOUT, "--output", prefix(), "--scale", "0"}, 2, "the scale '0'", "a scale of 0"},
        {{"--render", LAYOUT, "--output", prefix(), "--scale", "nan"}, 2, "the scale 'nan'", "a scale that is NaN"},
        {{"--render", LAYOUT, "--output", prefix(), "--scale", "two"},
         2,
         "the scale 'two'",
         "a scale that is no number"},
        {{"--render", LAYOUT, "--output", missingFolderPrefix},
         3,
         "/missing/figure-1.png': No such file or directory",
         "an output in a missing folder"},
    };
    for (Case const& c : cases) {
        Outcome const run = runQuelmar(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.what;
        ASSERT_EQ(run.errors.size(), 1) << c.what << ": " << run.errors.join('\n').toStdString();
        EXPECT_TRUE(run.errors[0].contains(c.words)) << c.what << ": " << run.errors[0].toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(figure(1))) << c.what;
    }
}

// Without --render the program opens the window and takes no arguments of its own: --help prints the
// usage and exits with 0; any other argument is refused with the usage on the error stream and status
// 2, before a window is made.
TEST_F(FigureRenderingTest, HelpPrintsTheUsageAndUnknownArgumentsAreRefused)
{
    struct Case
    {
        QStringList arguments;
        int status;
        char const* what;
    };
    Case const cases[] = {{{"--help"}, 0, "--help"},
                          {{"-h"}, 0, "-h"},
                          {{"--output", "x"}, 2, "an option of figures without --render"},
                          {{"layout.ini"}, 2, "a file name"},
                          {{"--version"}, 2, "an option the program does not have"}};
    for (Case const& c : cases) {
        QProcess quelmar;
        quelmar.start(QCoreApplication::applicationDirPath() + "/Quelmar", c.arguments);
        ASSERT_TRUE(quelmar.waitForFinished(RUN_LIMIT_MS)) << c.what;
        EXPECT_EQ(quelmar.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(quelmar.exitCode(), c.status) << c.what;
        QString const out = QString::fromLocal8Bit(quelmar.readAllStandardOutput());
        QString const errors = QString::fromLocal8Bit(quelmar.readAllStandardError());
        QString const usage = c.status == 0 ? out : errors;
        EXPECT_TRUE(usage.contains("usage: Quelmar")) << c.what;
        EXPECT_TRUE(usage.contains("--render LAYOUT_FILE --output PREFIX")) << c.what;
        if (c.status != 0)
            EXPECT_TRUE(errors.contains("Quelmar: unknown argument '" + c.arguments[0] + "'")) << c.what;
    }
}

// A viewer coloured by critical lengths that no file brings would make an empty figure: it is not
// written, a line names the field, the other viewers' figures are, and the program exits with 4.
TEST_F(FigureRenderingTest, AViewerWithoutValuesIsNotRenderedAndTheRunEndsWithStatus4)
{
    QString const layout = QString::fromStdString(folder.file("lengths.ini"));
    ASSERT_TRUE(QFile::copy(LAYOUT, layout));
    {
        QSettings settings(layout, QSettings::IniFormat);
        settings.setValue("solutionSetViewers/1/colourField", SolutionSet::CRITICAL_LENGTH);
    }
    Outcome const empty = runQuelmar({"--render", layout, "--output", prefix(), "--size", "160x120"});
    EXPECT_EQ(empty.status, FigureRenderer::NO_VALUES);
    ASSERT_EQ(empty.errors.size(), 1) << empty.errors.join('\n').toStdString();
    EXPECT_TRUE(empty.errors[0].contains("'critical length' has no values")) << empty.errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(figure(1)));
    EXPECT_EQ(empty.out, QStringList({figure(2)}));

    Outcome const filled = runQuelmar(
        {"--render", layout, "--output", prefix(), "--size", "160x120", "--critical-lengths", CRITICAL_LENGTHS});
    EXPECT_EQ(filled.status, 0) << filled.errors.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(figure(1)));
}

// "Save viewers" after a computation keeps its critical lengths beside the layout: the layout's
// figure is the same with or without --critical-lengths, and opening it colours its viewers again.
TEST_F(FigureRenderingTest, ALayoutSavedAfterARunKeepsItsCriticalLengths)
{
    QString const layout = QString::fromStdString(folder.file("paper.ini"));
    QString const beside = QString::fromStdString(folder.file("paper.critical-lengths.txt"));
    {
        WindowProbe window;
        window.setupUi();
        window.setUnattended(true);
        ASSERT_TRUE(window.readCriticalLengthFile(CRITICAL_LENGTHS));
        SolutionSetDialog* viewer = window.createSolutionSet();
        viewer->findChildren<QRadioButton*>()[SolutionSet::CRITICAL_LENGTH]->click();
        window.fileAnswers << layout;
        window.saveView();
        ASSERT_TRUE(QFile::exists(beside));
        QSettings settings(layout, QSettings::IniFormat);
        EXPECT_EQ(settings.value("solver/criticalLengths").toString(), "paper.critical-lengths.txt");

        // Opening it in a window brings the lengths back with the viewers.
        WindowProbe reader;
        reader.setupUi();
        reader.setUnattended(true);
        ASSERT_TRUE(reader.openLayout(layout));
        EXPECT_TRUE(FieldRange::of(reader.model(), SolutionSet::CRITICAL_LENGTH).found);
        EXPECT_EQ(reader.model().getNumPoints(), window.model().getNumPoints());
    }
    QString const withFile = QString::fromStdString(folder.file("with"));
    Outcome const saved = runQuelmar({"--render", layout, "--output", prefix(), "--size", "200x150"});
    Outcome const given = runQuelmar(
        {"--render", layout, "--output", withFile, "--size", "200x150", "--critical-lengths", CRITICAL_LENGTHS});
    ASSERT_EQ(saved.status, 0) << saved.errors.join('\n').toStdString();
    ASSERT_EQ(given.status, 0) << given.errors.join('\n').toStdString();
    QImage const fromLayout(figure(1));
    QImage const fromFile(withFile + "-1.png");
    ASSERT_FALSE(fromLayout.isNull());
    EXPECT_EQ(fromLayout, fromFile);

    // A layout saved without any critical length has no such key, even over an older file.
    {
        WindowProbe window;
        window.setupUi();
        window.setUnattended(true);
        window.fileAnswers << layout;
        window.saveView();
        QSettings settings(layout, QSettings::IniFormat);
        EXPECT_FALSE(settings.contains("solver/criticalLengths"));
    }
}

// --scale multiplies every point size and line width: the legend's panel of a figure made with
// --scale 2 is twice as wide (its text is twice as large), at the same image size.
TEST_F(FigureRenderingTest, ScaleMultipliesTheLegendsPointSizes)
{
    int widths[2] = {0, 0};
    for (int n = 0; n < 2; ++n) {
        QString const output = prefix() + QString::number(n);
        Outcome const run = runQuelmar(
            {"--render", LAYOUT, "--output", output, "--size", "800x600", "--scale", n == 0 ? "1" : "2"});
        ASSERT_EQ(run.status, 0) << run.errors.join('\n').toStdString();
        QImage const image(output + "-1.png");
        ASSERT_FALSE(image.isNull());
        int left = image.width();
        int right = -1;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, image.height() / 2) == QColor(245, 245, 245)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        widths[n] = right - left + 1;
    }
    EXPECT_GT(widths[0], 30);
    EXPECT_NEAR(widths[1], 2 * widths[0], 0.15 * widths[0]);
}

// Whether the window system shows the window (a widget kept off screen still counts as shown to Qt).
bool isOnScreen(QWidget* window)
{
    return window->windowHandle() != nullptr && window->windowHandle()->isVisible();
}

// Rendering in this process: the viewers exist and are drawn, but no window is ever mapped to the
// screen, while a viewer opened the usual way is.
TEST_F(FigureRenderingTest, NoWindowIsMappedToTheScreen)
{
    QuelmarWindow window;
    window.setupUi();
    RenderCommandLine commandLine;
    ASSERT_TRUE(commandLine.parse({"--render", LAYOUT, "--output", prefix(), "--size", "64x48"}));
    std::ostringstream out;
    std::ostringstream errors;
    ASSERT_EQ(FigureRenderer(window, out, errors).run(commandLine), FigureRenderer::SUCCESS) << errors.str();
    EXPECT_EQ(QImage(figure(2)).size(), QSize(64, 48));
    QTest::qWait(200);
    int viewers = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        viewers += widget->parent() == &window;
        EXPECT_FALSE(isOnScreen(widget)) << widget->windowTitle().toStdString();
    }
    EXPECT_EQ(viewers, 2);

    window.setUnattended(false);
    SolutionSetDialog shown(nullptr, nullptr);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    EXPECT_TRUE(isOnScreen(&shown));
}
