// Viewer layouts on a desktop with a window manager: a layout read back and saved again holds
// the same places and sizes, however often the cycle is repeated.
#include "ModalBoxCatcher.h"
#include "WindowProbe.h"

#include "FramedPlacement.h"
#include "HelixDialog.h"
#include "SolutionSetDialog.h"

#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// Time the window manager gets to frame and place a window.
int const FRAME_LIMIT_MS = 5000;
// Frames that have not moved for this long are where the window manager leaves them.
int const STEADY_MS = 150;

using Geometry = std::array<int, 4>;

// posX, posY, width and height of every window in a layout file: the main window first, then the
// viewers of each group sorted, since the window writes its viewers in pointer order.
std::vector<Geometry> placesIn(QString const& fileName)
{
    QSettings settings(fileName, QSettings::IniFormat);
    auto read = [&settings](QString const& prefix) {
        return Geometry{settings.value(prefix + "posX").toInt(), settings.value(prefix + "posY").toInt(),
                        settings.value(prefix + "width").toInt(), settings.value(prefix + "height").toInt()};
    };
    std::vector<Geometry> places = {read("window/")};
    for (char const* group : {"solutionSetViewers", "helixViewers"}) {
        std::vector<Geometry> viewers;
        int const size = settings.value(QString(group) + "/size").toInt();
        for (int n = 1; n <= size; ++n)
            viewers.push_back(read(QString("%1/%2/").arg(group).arg(n)));
        std::sort(viewers.begin(), viewers.end());
        places.insert(places.end(), viewers.begin(), viewers.end());
    }
    return places;
}

std::string text(std::vector<Geometry> const& places)
{
    std::string out;
    for (Geometry const& g : places)
        out += "(" + std::to_string(g[0]) + ", " + std::to_string(g[1]) + ", " + std::to_string(g[2]) + " x "
               + std::to_string(g[3]) + ") ";
    return out;
}

bool isFramed(QWidget* window)
{
    return FramedPlacement::isFramed(*window);
}

class LayoutPlacementTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(waitUntil([this] { return isFramed(&window); }, FRAME_LIMIT_MS)) << "no window manager";
    }

    void click(char const* name) { QTest::mouseClick(window.widget<QPushButton>(name), Qt::LeftButton); }

    // Lets the window manager frame and place every open window, and the windows' placements end:
    // then the frames stay where they are.
    void settle()
    {
        std::vector<QWidget*> windows = {&window};
        windows.insert(windows.end(), window.helixDialogs.begin(), window.helixDialogs.end());
        windows.insert(windows.end(), window.solutionSetDialogs.begin(), window.solutionSetDialogs.end());
        for (QWidget* w : windows) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            ASSERT_TRUE(waitUntil([w] { return isFramed(w) && !w->findChild<FramedPlacement*>(); }, FRAME_LIMIT_MS));
        }
        auto frames = [&windows] {
            std::vector<QRect> rects;
            for (QWidget* w : windows)
                rects.push_back(w->frameGeometry());
            return rects;
        };
        std::vector<QRect> before = frames();
        ASSERT_TRUE(waitUntil(
            [&] {
                QTest::qWait(STEADY_MS);
                std::vector<QRect> const now = frames();
                bool const steady = now == before;
                before = now;
                return steady;
            },
            FRAME_LIMIT_MS));
    }

    void save(QString const& fileName)
    {
        window.fileAnswers << fileName;
        click("saveViewButton");
    }

    void read(QString const& fileName)
    {
        window.fileAnswers << fileName;
        click("readViewButton");
        settle();
    }

    QTemporaryDir directory;
    WindowProbe window;
};

} // namespace

TEST_F(LayoutPlacementTest, ReadingAndSavingAgainKeepsEveryWindowInPlace)
{
    ModalBoxCatcher catcher;
    window.move(40, 60);
    SolutionSetDialog* surface = window.openSolutionSetViewer();
    HelixDialog* helix = window.openHelixViewer();
    settle();
    surface->move(300, 120);
    surface->resize(500, 420);
    helix->move(620, 300);
    helix->resize(380, 460);
    settle();

    QString const first = directory.filePath("first.ini");
    save(first);
    std::vector<Geometry> const saved = placesIn(first);
    ASSERT_EQ(saved.size(), 3u);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        QString const again = directory.filePath(QString("cycle%1.ini").arg(cycle));
        read(cycle == 1 ? first : directory.filePath(QString("cycle%1.ini").arg(cycle - 1)));
        save(again);
        EXPECT_EQ(text(placesIn(again)), text(saved)) << "after cycle " << cycle;
    }
    EXPECT_TRUE(catcher.boxes().empty());
}
