// Damaged files opened in the window: viewer layouts ("Open viewers from file", read by the window and
// each viewer) and critical-length files ("Read computed critical lengths"), with viewers open. Every
// mutation of a valid file must be read or refused without a crash; a refused layout leaves the
// working state alone, and whatever is read leaves viewers that point at nodes of the mesh.
// QUELMAR_FUZZ_ITERATIONS raises the number of mutations.
#include "TextMutator.h"
#include "ModalBoxCatcher.h"
#include "WindowProbe.h"

#include "ComputationFiles.h"
#include "HelixDialog.h"
#include "SolutionSetDialog.h"
#include "ViewerLayoutFile.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
class LayoutRobustnessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(directory.isValid());
    }

    QString path(char const* name) const { return directory.filePath(name); }
    void click(char const* name) { QTest::mouseClick(window.widget<QPushButton>(name), Qt::LeftButton); }

    void openFile(char const* button, QString const& fileName)
    {
        window.fileAnswers << fileName;
        click(button);
    }

    static std::string readAll(QString const& fileName)
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    }

    static void writeAll(QString const& fileName, std::string const& content)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.data(), static_cast<qint64>(content.size()));
    }

    // Every open helix viewer shows a node of the current mesh.
    void expectViewersOnMesh()
    {
        int const numPoints = window.model().getNumPoints();
        EXPECT_EQ(numPoints, (window.model().getHDiv() + 1) * (window.model().getVDiv() + 1));
        for (HelixDialog* dialog : window.helixDialogs) {
            EXPECT_GE(dialog->getIndex(), 0);
            EXPECT_LT(dialog->getIndex(), numPoints);
        }
    }

    WindowProbe window;
    QTemporaryDir directory;
};

TEST_F(LayoutRobustnessTest, MutatedLayoutsAreOpenedOrRefusedUntouched)
{
    window.openSolutionSetViewer();
    window.openHelixViewer();
    openFile("saveViewButton", path("valid.ini"));
    std::string const original = readAll(path("valid.ini"));
    ASSERT_FALSE(original.empty());

    TextMutator mutator(1603);
    int const iterations = TextMutator::iterations(25);
    int opened = 0;
    for (int n = 0; n < iterations; ++n) {
        std::string const text = mutator.mutate(original);
        writeAll(path("mutated.ini"), text);
        bool const readable = ViewerLayoutFile::isReadable(path("mutated.ini"));
        std::set<HelixDialog*> const helixBefore = window.helixDialogs;
        std::set<SolutionSetDialog*> const solutionSetBefore = window.solutionSetDialogs;
        int const numPointsBefore = window.model().getNumPoints();

        ModalBoxCatcher catcher;
        openFile("readViewButton", path("mutated.ini"));
        SCOPED_TRACE("iteration " + std::to_string(n));
        opened += readable;
        if (!readable) {
            EXPECT_EQ(window.helixDialogs, helixBefore);
            EXPECT_EQ(window.solutionSetDialogs, solutionSetBefore);
            EXPECT_EQ(window.model().getNumPoints(), numPointsBefore);
            EXPECT_EQ(catcher.boxes().size(), 1u);
        }
        expectViewersOnMesh();
        QTest::qWait(1);
        if (HasFailure())
            FAIL() << "layout:\n" << text.substr(0, 4000);
        // The next mutation starts from the same viewers.
        if (window.helixDialogs.empty())
            window.openHelixViewer();
        if (window.solutionSetDialogs.empty())
            window.openSolutionSetViewer();
    }
    // Both paths were taken: some damaged layouts are still layouts, others are refused.
    EXPECT_GT(opened, 0);
    EXPECT_LT(opened, iterations);
}

// Every value of a layout replaced by one hostile text: the file is still a layout, so the window and
// each viewer read all of it. The mesh size keeps its value (its spin boxes clamp any number, and the
// largest mesh would only make the test slow), and so do the viewer counts, which the check requires.
std::string withEveryValue(std::string const& layout, std::string const& value)
{
    std::istringstream lines(layout);
    std::string result;
    std::string line;
    while (std::getline(lines, line)) {
        size_t const equals = line.find('=');
        if (equals != std::string::npos) {
            // Keys of array entries carry their entry number ("1\\posX"); npos + 1 keeps a plain key whole.
            std::string const path = line.substr(0, equals);
            std::string const key = path.substr(path.find_last_of('\\') + 1);
            if (key != "size" && key != "hDiv" && key != "vDiv")
                line = line.substr(0, equals + 1) + value;
        }
        result += line + "\n";
    }
    return result;
}

struct HostileValue
{
    char const* name;
    std::string text;
};

// Test lists name each case by its name, not by the bytes of its value.
void PrintTo(HostileValue const& value, std::ostream* out)
{
    *out << value.name;
}

// One hostile value per case, so that the cases (each opening its viewers anew) run side by side.
class HostileLayoutValueTest : public LayoutRobustnessTest, public testing::WithParamInterface<HostileValue>
{
};

TEST_P(HostileLayoutValueTest, LayoutWithTheValueEverywhereIsRead)
{
    window.openSolutionSetViewer();
    window.openHelixViewer();
    openFile("saveViewButton", path("valid.ini"));
    std::string const original = readAll(path("valid.ini"));
    writeAll(path("hostile.ini"), withEveryValue(original, GetParam().text));
    ASSERT_TRUE(ViewerLayoutFile::isReadable(path("hostile.ini")));
    ModalBoxCatcher catcher;
    openFile("readViewButton", path("hostile.ini"));
    EXPECT_EQ(window.helixDialogs.size(), 1u);
    EXPECT_EQ(window.solutionSetDialogs.size(), 1u);
    expectViewersOnMesh();
    // A huge saved size would need a backing store of gigabytes, a position near the int limit
    // overflows geometry arithmetic: every window starts on the desktop and fits it.
    QRect const desktop = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    std::vector<QWidget*> windows = {&window};
    windows.insert(windows.end(), window.helixDialogs.begin(), window.helixDialogs.end());
    windows.insert(windows.end(), window.solutionSetDialogs.begin(), window.solutionSetDialogs.end());
    for (QWidget const* shown : windows) {
        SCOPED_TRACE(shown->metaObject()->className());
        EXPECT_TRUE(desktop.contains(shown->pos()));
        EXPECT_LE(shown->size().width(), desktop.width());
        EXPECT_LE(shown->size().height(), desktop.height());
    }
}

// Out of every range, NaN and infinities, no number, a list, a settings type marker, a long text.
INSTANTIATE_TEST_SUITE_P(EveryValue, HostileLayoutValueTest,
                         testing::Values(HostileValue{"NaN", "nan"}, HostileValue{"MinusInfinity", "-inf"},
                                         HostileValue{"Huge", "1e308"}, HostileValue{"MinusOne", "-1"},
                                         HostileValue{"IntMax", "2147483647"}, HostileValue{"IntMin", "-2147483648"},
                                         HostileValue{"Million", "1000000"}, HostileValue{"Empty", ""},
                                         HostileValue{"NoNumber", "x"}, HostileValue{"List", "1,5"},
                                         HostileValue{"TypeMarker", "@Invalid()"},
                                         HostileValue{"LongText", std::string(10000, '7')}),
                         [](testing::TestParamInfo<HostileValue> const& info) { return info.param.name; });

TEST_F(LayoutRobustnessTest, MutatedCriticalLengthFilesLeaveViewersOnTheMesh)
{
    SolutionSet source;
    source.setMeshParameters(6, 5);
    source.computeData();
    for (int index = 0; index < source.getNumPoints(); ++index)
        source.setCriticalLength(index, 0.5 + index);
    const ComputationOptions options{1e-9, 1e-11, 150.0, 1e50};
    ASSERT_TRUE(writeCriticalLengthData(path("valid.txt").toStdString(), options, source, nullptr));
    std::string const original = readAll(path("valid.txt"));

    window.openSolutionSetViewer();
    window.openHelixViewer();
    // One viewer coloured by the critical lengths, its colour range following theirs: read values of
    // any size (infinite, the largest double) reach the colour mapping.
    SolutionSetDialog* const byLength = window.openSolutionSetViewer();
    QString const lengthName = QString::fromStdString(SolutionSet::DATA_FIELD_NAMES[SolutionSet::CRITICAL_LENGTH]);
    for (QRadioButton* button : byLength->findChildren<QRadioButton*>())
        if (button->text() == lengthName)
            button->click();
    byLength->findChild<QCheckBox*>("updateMinMaxCheckBox")->setChecked(true);
    TextMutator mutator(2718);
    int const iterations = TextMutator::iterations(40);
    for (int n = 0; n < iterations; ++n) {
        std::string const text = mutator.mutate(original);
        writeAll(path("mutated.txt"), text);
        ModalBoxCatcher catcher;
        openFile("readButton", path("mutated.txt"));
        SCOPED_TRACE("iteration " + std::to_string(n));
        EXPECT_LE(catcher.boxes().size(), 1u);
        expectViewersOnMesh();
        QTest::qWait(1);
        if (HasFailure())
            FAIL() << "file:\n" << text.substr(0, 4000);
    }
}
} // namespace
