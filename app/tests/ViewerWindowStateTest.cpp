// The window and camera keys that both kinds of viewer write into a layout file: their text, a
// round trip through a file, and what a hand-edited file's values read as.
#include "ViewerWindowState.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

class ViewerWindowStateTest : public testing::Test
{
protected:
    QString path(char const* name) const { return directory.filePath(name); }

    QString readText(QString const& fileName)
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    // The state as the entry index of a viewer array.
    void writeEntry(QString const& fileName, ViewerWindowState const& state, int index = 0)
    {
        QSettings settings(fileName, QSettings::IniFormat);
        settings.beginWriteArray("solutionSetViewers");
        settings.setArrayIndex(index);
        state.write(settings);
        settings.endArray();
    }

    ViewerWindowState readEntry(QString const& fileName, int index = 0)
    {
        QSettings settings(fileName, QSettings::IniFormat);
        settings.beginReadArray("solutionSetViewers");
        settings.setArrayIndex(index);
        ViewerWindowState const state = ViewerWindowState::read(settings);
        settings.endArray();
        return state;
    }

    QTemporaryDir directory;
};

// Every float of the state with its place, for tables over all of them.
struct FloatKey
{
    char const* key;
    float ViewerWindowState::*single;
    float (ViewerWindowState::*triple)[3];
    int component;

    float& of(ViewerWindowState& state) const { return single ? state.*single : (state.*triple)[component]; }
};

FloatKey const FLOAT_KEYS[] = {
    {"backgroundColorR", nullptr, &ViewerWindowState::background, 0},
    {"backgroundColorG", nullptr, &ViewerWindowState::background, 1},
    {"backgroundColorB", nullptr, &ViewerWindowState::background, 2},
    {"camPosX", nullptr, &ViewerWindowState::cameraPosition, 0},
    {"camPosY", nullptr, &ViewerWindowState::cameraPosition, 1},
    {"camPosZ", nullptr, &ViewerWindowState::cameraPosition, 2},
    {"camOrAxX", nullptr, &ViewerWindowState::cameraAxis, 0},
    {"camOrAxY", nullptr, &ViewerWindowState::cameraAxis, 1},
    {"camOrAxZ", nullptr, &ViewerWindowState::cameraAxis, 2},
    {"camOrAngle", &ViewerWindowState::cameraAngle, nullptr, 0},
};

struct IntKey
{
    char const* key;
    int ViewerLayoutFile::WindowGeometry::*member;
};

IntKey const INT_KEYS[] = {
    {"posX", &ViewerLayoutFile::WindowGeometry::posX},
    {"posY", &ViewerLayoutFile::WindowGeometry::posY},
    {"width", &ViewerLayoutFile::WindowGeometry::width},
    {"height", &ViewerLayoutFile::WindowGeometry::height},
};

ViewerWindowState state(ViewerLayoutFile::WindowGeometry geometry, float value)
{
    ViewerWindowState result;
    result.geometry = geometry;
    for (FloatKey const& key : FLOAT_KEYS)
        key.of(result) = value;
    return result;
}

} // namespace

// The text of an entry as layouts hold it: these lines are taken from a helix viewer's entry in a
// saved layout, its other keys left out. Layouts saved earlier must read alike.
TEST_F(ViewerWindowStateTest, TheKeysAreWrittenAsTextsWithSixSignificantDigits)
{
    ViewerWindowState written;
    written.geometry = {100, 500, 600, 700};
    written.cameraPosition[0] = 0.41535623f;
    written.cameraPosition[1] = 0.0077316235f;
    written.cameraPosition[2] = 0.065433517f;
    for (float& component : written.cameraAxis)
        component = 0.57735026f;
    written.cameraAngle = 2.0943952f;
    writeEntry(path("entry.ini"), written);
    EXPECT_EQ(readText(path("entry.ini")).toStdString(), "[solutionSetViewers]\n"
                                                         "1\\backgroundColorB=0\n"
                                                         "1\\backgroundColorG=0\n"
                                                         "1\\backgroundColorR=0\n"
                                                         "1\\camOrAngle=2.0944\n"
                                                         "1\\camOrAxX=0.57735\n"
                                                         "1\\camOrAxY=0.57735\n"
                                                         "1\\camOrAxZ=0.57735\n"
                                                         "1\\camPosX=0.415356\n"
                                                         "1\\camPosY=0.00773162\n"
                                                         "1\\camPosZ=0.0654335\n"
                                                         "1\\height=700\n"
                                                         "1\\posX=100\n"
                                                         "1\\posY=500\n"
                                                         "1\\width=600\n"
                                                         "size=1\n");
}

TEST_F(ViewerWindowStateTest, AStateReadsBackAsWrittenToSixSignificantDigits)
{
    struct Case
    {
        char const* checks;
        ViewerWindowState written;
    };
    Case const cases[] = {
        {"a window on the screen, a unit view", state({500, 40, 420, 380}, 0.5f)},
        {"negative numbers", state({-30, -4000, 0, 0}, -7.25f)},
        {"the int range's ends", state({INT_MIN, INT_MAX, INT_MAX, INT_MIN}, 1.0f)},
        {"a large view number", state({0, 0, 1, 1}, 1.5e30f)},
        {"a tiny view number", state({0, 0, 1, 1}, -1.25e-7f)},
        {"digits beyond the sixth are rounded", state({1, 2, 3, 4}, 0.123456789f)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.checks);
        writeEntry(path("state.ini"), c.written);
        ViewerWindowState read = readEntry(path("state.ini"));
        for (IntKey const& key : INT_KEYS)
            EXPECT_EQ(read.geometry.*key.member, c.written.geometry.*key.member) << key.key;
        ViewerWindowState written = c.written;
        for (FloatKey const& key : FLOAT_KEYS) {
            float const expected = key.of(written);
            EXPECT_NEAR(key.of(read), expected, 5e-6 * std::abs(expected)) << key.key;
        }
    }
}

// A hand-edited file may hold anything under any key. What is no number reads as 0, as a missing key
// does, and so does a window key that no int can hold (the window then limits the geometry to the
// screen); a view number beyond a float's range reads as an infinity and NaN as NaN, which the viewer
// takes as any Coin field would.
TEST_F(ViewerWindowStateTest, HandEditedValuesReadAsTheirTypesAllow)
{
    struct Case
    {
        char const* text; // under every key; null: no key at all
        int whole;
        float view;
    };
    float const inf = INFINITY;
    Case const cases[] = {
        {nullptr, 0, 0.0f},
        {"", 0, 0.0f},
        {"abc", 0, 0.0f},
        {"0x10", 0, 0.0f},
        {"1,5", 0, 0.0f},
        {"--3", 0, 0.0f},
        {"-30", -30, -30.0f},
        {"12.7", 0, 12.7f},
        {"2147483647", INT_MAX, 2147483648.0f},
        {"2147483648", 0, 2147483648.0f},
        {"-99999999999", 0, -99999999999.0f},
        {"1e300", 0, inf},
        {"-1e300", 0, -inf},
        {"inf", 0, inf},
        {"nan", 0, NAN},
    };
    for (Case const& c : cases) {
        std::string const text = c.text ? c.text : "(missing)";
        {
            QSettings settings(path("edited.ini"), QSettings::IniFormat);
            settings.clear();
            if (c.text) {
                for (IntKey const& key : INT_KEYS)
                    settings.setValue(QStringLiteral("solutionSetViewers/1/") + key.key, c.text);
                for (FloatKey const& key : FLOAT_KEYS)
                    settings.setValue(QStringLiteral("solutionSetViewers/1/") + key.key, c.text);
            }
            settings.setValue("solutionSetViewers/size", 1);
        }
        ViewerWindowState read = readEntry(path("edited.ini"));
        for (IntKey const& key : INT_KEYS)
            EXPECT_EQ(read.geometry.*key.member, c.whole) << key.key << " = " << text;
        for (FloatKey const& key : FLOAT_KEYS) {
            if (std::isnan(c.view))
                EXPECT_TRUE(std::isnan(key.of(read))) << key.key << " = " << text;
            else
                EXPECT_EQ(key.of(read), c.view) << key.key << " = " << text;
        }
    }
}
