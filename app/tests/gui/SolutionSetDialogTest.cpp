// The solution-set viewer window: its coordinates tab, view tab, title, closing and view files.
#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"
#include "SolutionSet.h"
#include "FieldMark.h"
#include "SolutionSetDialog.h"
#include "SolutionSetMesh.h"

#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSwitch.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each entry is the prefix of one axis's widget names, as in "yScaleLineEdit".
char const* const AXES[3] = {"x", "y", "z"};

// Formats a value the way the extent labels are expected to show it: six significant digits, so
// 0.99 reads "0.99" and 1234567 reads "1.23457e+06".
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// The materials of the scene: the surface's holds one colour per node, the uHat sphere's one.
SoMaterial* findMaterial(SoNode* scene, bool surface, int numPoints)
{
    // searchingAll also visits children that a switch currently skips, so materials under hidden
    // parts are found too.
    SoSearchAction search;
    search.setType(SoMaterial::getClassTypeId());
    search.setInterest(SoSearchAction::ALL);
    search.setSearchingAll(TRUE);
    search.apply(scene);
    for (int p = 0; p < search.getPaths().getLength(); ++p) {
        SoMaterial* material = static_cast<SoMaterial*>(search.getPaths()[p]->getTail());
        // A material counts as the surface's when it has exactly one diffuse colour per node. With
        // surface false, the first material without that count is returned.
        if ((material->diffuseColor.getNum() == numPoints) == surface)
            return material;
    }
    return nullptr;
}

// Each test gets a fresh window over its own default set. The set outlives the window because
// TearDown deletes the window first.
class SolutionSetDialogTest : public testing::Test
{
protected:
    void SetUp() override { dialog = open(); }
    void TearDown() override { delete dialog; }

    // The tests drive widgets and the viewer only after the window has been exposed.
    SolutionSetDialog* open()
    {
        SolutionSetDialog* opened = new SolutionSetDialog(&set, nullptr);
        opened->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(opened));
        return opened;
    }

    // Looks children up by object name in the fixture's window or in `in`. A missing child fails
    // the test with its name in the message and yields nullptr.
    template <class W>
    W* widget(char const* name, SolutionSetDialog* in = nullptr)
    {
        W* found = (in ? in : dialog)->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QComboBox* combo(int axis) { return widget<QComboBox>((QString(AXES[axis]) + "ComboBox").toUtf8()); }
    QLineEdit* scaleEdit(int axis) { return widget<QLineEdit>((QString(AXES[axis]) + "ScaleLineEdit").toUtf8()); }
    QLabel* minLabel(int axis) { return widget<QLabel>((QString(AXES[axis]) + "MinValLabel").toUtf8()); }
    QLabel* maxLabel(int axis) { return widget<QLabel>((QString(AXES[axis]) + "MaxValLabel").toUtf8()); }
    // The mesh is reached through the window's scene, so the tests check the mesh the window
    // actually draws.
    SolutionSetMesh* mesh() { return dialog->getSolutionSetScene()->getSolutionSet()->getSolutionSetMesh(); }

    // Replaces the text as a user does; without Return nothing is applied yet.
    void type(QLineEdit* edit, QString const& text)
    {
        // Selecting everything first makes the typed keys replace the old text instead of being
        // inserted into it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    SolutionSet set;
    SolutionSetDialog* dialog = nullptr;
};

} // namespace

TEST_F(SolutionSetDialogTest, NewWindowShowsStrainSpaceColouredByEnergyDensity)
{
    // The title names the three axis fields and then, after the semicolon, the colour field.
    EXPECT_EQ(dialog->windowTitle(), "Solution set viewer (u1, u2, u3; energy density)");
    EXPECT_EQ(widget<QSplitter>("mainSplitter")->sizes().at(0), 0);
    EXPECT_EQ(widget<QTabWidget>("tabWidget")->currentIndex(), 0);
    SbBox3f const box = mesh()->getBBox();
    for (int axis = 0; axis < 3; ++axis) {
        // Every combo box lists all the data fields, and axis k starts on field k.
        ASSERT_EQ(combo(axis)->count(), SolutionSet::NUM_DATA_FIELDS);
        EXPECT_EQ(combo(axis)->itemText(SolutionSet::CRITICAL_LENGTH), "critical length");
        EXPECT_EQ(combo(axis)->currentIndex(), axis);
        EXPECT_EQ(scaleEdit(axis)->text(), "1");
        // The min and max labels show the mesh's bounding box in number()'s format.
        EXPECT_EQ(minLabel(axis)->text(), number(box.getMin()[axis]));
        EXPECT_EQ(maxLabel(axis)->text(), number(box.getMax()[axis]));
    }
    // The x extent is not degenerate, so matching labels on that axis really test the box.
    EXPECT_LT(box.getMin()[0], box.getMax()[0]);
    EXPECT_EQ(widget<QSlider>("transparencySlider")->value(), 0);
    EXPECT_DOUBLE_EQ(widget<QDoubleSpinBox>("markerRadiusSpinBox")->value(), 0.1);
    EXPECT_DOUBLE_EQ(widget<QDoubleSpinBox>("lineRadiusSpinBox")->value(), 0.05);
    for (char const* name : {"zeroCheckBox", "uHatCheckBox", "markersCheckBox"})
        EXPECT_TRUE(widget<QCheckBox>(name)->isChecked()) << name;
    EXPECT_EQ(dialog->getSolutionSetScene()->getMaterialDataField(), SolutionSet::ENERGY_DENSITY);
}

TEST_F(SolutionSetDialogTest, ChoosingAFieldReplotsThatAxis)
{
    // Choosing a field in the combo box replots the axis at once, with no Return needed.
    combo(2)->setCurrentIndex(SolutionSet::ENERGY_DENSITY);
    EXPECT_EQ(dialog->windowTitle(), "Solution set viewer (u1, u2, energy density; energy density)");
    EXPECT_EQ(mesh()->getCoord(2), SolutionSet::ENERGY_DENSITY);
    double const* energy = set.getData(SolutionSet::ENERGY_DENSITY);
    EXPECT_EQ(mesh()->getPoint(77)[2], energy[77]);
    double lo = 0.0;
    double hi = 0.0;
    set.getDataFieldRange(SolutionSet::ENERGY_DENSITY, lo, hi);
    // The labels show the box with six significant digits.
    EXPECT_NEAR(maxLabel(2)->text().toDouble(), hi, 5e-6 * std::fabs(hi));
    EXPECT_NEAR(minLabel(2)->text().toDouble(), lo, 5e-6 * std::fabs(hi));
}

TEST_F(SolutionSetDialogTest, TypedScalesApplyOnReturnOrAFieldChangeToAllAxes)
{
    double const u1 = set.getData(SolutionSet::U1)[500];
    double const u2 = set.getData(SolutionSet::U2)[500];
    type(scaleEdit(0), "2");
    type(scaleEdit(1), "3");
    // Typed text alone changes nothing: the scale stays 1 and node 500 keeps its raw u1.
    EXPECT_EQ(mesh()->getScale(0), 1.0);
    EXPECT_EQ(mesh()->getPoint(500)[0], u1);

    // Return in any one scale edit applies the typed scales of every axis. Node 500's x becomes 2
    // * u1 and its y becomes 3 * u2.
    QTest::keyClick(scaleEdit(1), Qt::Key_Return);
    EXPECT_EQ(mesh()->getScale(0), 2.0);
    EXPECT_EQ(mesh()->getScale(1), 3.0);
    EXPECT_EQ(mesh()->getPoint(500)[0], 2 * u1);
    EXPECT_EQ(mesh()->getPoint(500)[1], 3 * u2);
    // The extent labels follow the scaled box.
    EXPECT_EQ(minLabel(0)->text(), number(mesh()->getBBox().getMin()[0]));

    type(scaleEdit(2), "0.5");
    // A field change also applies the scale still pending on z. The x axis keeps its scale of 2,
    // now applied to M1.
    combo(0)->setCurrentIndex(SolutionSet::M1);
    EXPECT_EQ(mesh()->getScale(2), 0.5);
    EXPECT_EQ(mesh()->getCoord(0), SolutionSet::M1);
    EXPECT_EQ(mesh()->getPoint(500)[0], 2 * set.getData(SolutionSet::M1)[500]);
}

// A scale of 0 flattens its axis; a scale that is no finite number is refused in place, and the axis
// keeps its scale.
TEST_F(SolutionSetDialogTest, AScaleThatIsNoNumberIsRefusedAndZeroFlattensTheAxis)
{
    double const oldScale = mesh()->getScale(0);
    QString const oldMin = minLabel(0)->text();
    // A text that is not a number is left in the edit and marked refused, while the scale and the
    // labels stay as they were.
    type(scaleEdit(0), "abc");
    QTest::keyClick(scaleEdit(0), Qt::Key_Return);
    EXPECT_EQ(mesh()->getScale(0), oldScale);
    EXPECT_EQ(scaleEdit(0)->text(), "abc");
    EXPECT_TRUE(FieldMark::isRefused(scaleEdit(0)));
    EXPECT_EQ(minLabel(0)->text(), oldMin);

    // Zero is accepted and clears the mark. The x extent collapses, so both labels read "0".
    type(scaleEdit(0), "0");
    QTest::keyClick(scaleEdit(0), Qt::Key_Return);
    EXPECT_FALSE(FieldMark::isRefused(scaleEdit(0)));
    EXPECT_EQ(mesh()->getScale(0), 0.0);
    EXPECT_EQ(scaleEdit(0)->text(), "0");
    EXPECT_EQ(minLabel(0)->text(), "0");
    EXPECT_EQ(maxLabel(0)->text(), "0");
}

// Showing the mesh's choice in the combo boxes must not apply a scale typed but not confirmed.
TEST_F(SolutionSetDialogTest, ShowingTheMeshsFieldsDoesNotApplyTheTab)
{
    type(scaleEdit(0), "7");
    // The mesh is changed behind the window's back; updateCoordDataUi then copies its fields into
    // the combo boxes.
    mesh()->setCoordsData(SolutionSet::M1, 1.0, SolutionSet::M2, 1.0, SolutionSet::M3, 1.0, false);
    dialog->updateCoordDataUi();
    EXPECT_EQ(combo(0)->currentIndex(), SolutionSet::M1);
    EXPECT_EQ(combo(2)->currentIndex(), SolutionSet::M3);
    // The pending "7" is neither applied nor kept: the edit shows the mesh's scale again.
    EXPECT_EQ(mesh()->getScale(0), 1.0);
    EXPECT_EQ(scaleEdit(0)->text(), "1");
}

TEST_F(SolutionSetDialogTest, TransparencyReachesTheSurfaceOnly)
{
    SoNode* scene = dialog->getSolutionSetScene();
    // Both materials are found before any change, so the test can tell the surface's from the
    // sphere's.
    SoMaterial* surface = findMaterial(scene, true, set.getNumPoints());
    SoMaterial* sphere = findMaterial(scene, false, set.getNumPoints());
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(sphere, nullptr);
    // The slider's 0 ... 100 becomes a transparency of 0 ... 1, so 100 gives 1.0 and 30 gives 0.3,
    // applied to the surface's material only.
    widget<QSlider>("transparencySlider")->setValue(100);
    EXPECT_FLOAT_EQ(surface->transparency[0], 1.0f);
    EXPECT_FLOAT_EQ(sphere->transparency[0], 0.0f);
    widget<QSlider>("transparencySlider")->setValue(30);
    EXPECT_FLOAT_EQ(surface->transparency[0], 0.3f);
}

TEST_F(SolutionSetDialogTest, ViewTabDrivesOnlyItsOwnScene)
{
    // A second window over the same set shows that view settings belong to one window's scene.
    SolutionSetDialog* other = open();
    // Both boxes start ticked, so a click unticks them.
    QTest::mouseClick(widget<QCheckBox>("markersCheckBox"), Qt::LeftButton);
    QTest::mouseClick(widget<QCheckBox>("zeroCheckBox"), Qt::LeftButton);
    widget<QDoubleSpinBox>("markerRadiusSpinBox")->setValue(0.4);
    widget<QDoubleSpinBox>("lineRadiusSpinBox")->setValue(0.7);
    SoSolutionSetScene* scene = dialog->getSolutionSetScene();
    EXPECT_FALSE(scene->areMarkersVisible());
    EXPECT_FALSE(scene->isCentreVisible());
    // uHat was not touched and stays visible.
    EXPECT_TRUE(scene->isUHatVisible());
    EXPECT_FLOAT_EQ(scene->getMarkerRadius(), 0.4f);
    EXPECT_DOUBLE_EQ(scene->getLineRadius(), 0.7);
    EXPECT_TRUE(other->getSolutionSetScene()->areMarkersVisible());
    // The other window keeps its default marker radius of 0.1.
    EXPECT_FLOAT_EQ(other->getSolutionSetScene()->getMarkerRadius(), 0.1f);
    delete other;
}

TEST_F(SolutionSetDialogTest, ClosingAnnouncesTheWindowBeforeItIsDeleted)
{
    // The QPointer becomes null once the window is deleted. This tells whether the window was
    // still alive while closed() was being handled.
    QPointer<SolutionSetDialog> watched(dialog);
    bool aliveWhenAnnounced = false;
    SolutionSetDialog* announced = nullptr;
    QObject::connect(dialog, &SolutionSetDialog::closed, [&](SolutionSetDialog* closing) {
        announced = closing;
        aliveWhenAnnounced = !watched.isNull();
    });
    // close() emits closed() with the window still alive, and the deletion waits for the
    // deferred-delete events sent below.
    dialog->close();
    EXPECT_EQ(announced, watched.data());
    EXPECT_TRUE(aliveWhenAnnounced);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    // The window is already gone, so TearDown must not delete it again.
    dialog = nullptr;
}

// A window's settings written to a view file and read into a new window give the same window.
TEST_F(SolutionSetDialogTest, ViewFileRoundTrip)
{
    // Settings from every group are moved off their defaults so the round trip has something to
    // carry.
    combo(0)->setCurrentIndex(SolutionSet::MU1);
    type(scaleEdit(1), "2.5");
    QTest::keyClick(scaleEdit(1), Qt::Key_Return);
    // There is one radio button per data field, in field order, so index U2 selects u2 as the
    // colour field.
    QList<QRadioButton*> const buttons = dialog->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), SolutionSet::NUM_DATA_FIELDS);
    buttons[SolutionSet::U2]->click();
    QLineEdit* maxEdit = widget<QLineEdit>("maxColorMapLineEdit");
    type(maxEdit, "300");
    QTest::keyClick(maxEdit, Qt::Key_Return);
    // The last stop edit of the colour map is set to 280, which must appear as
    // colourMarker012=280.
    QList<QLineEdit*> const stopEdits = widget<QWidget>("colourMapWidget")->findChildren<QLineEdit*>();
    type(stopEdits.last(), "280");
    QTest::keyClick(stopEdits.last(), Qt::Key_Return);
    widget<QSlider>("transparencySlider")->setValue(20);
    widget<QDoubleSpinBox>("markerRadiusSpinBox")->setValue(0.25);
    QTest::mouseClick(widget<QCheckBox>("uHatCheckBox"), Qt::LeftButton);
    dialog->resize(700, 650);
    dialog->getViewer()->setBackgroundColor(SbColor(0.25f, 0.5f, 0.75f));
    dialog->getViewer()->getCamera()->position.setValue(3.0f, -2.0f, 1.5f);

    QTemporaryDir directory;
    QString const path = directory.filePath("view.ini");
    {
        QSettings settings(path, QSettings::IniFormat);
        // Entry 0 of a QSettings array is written under the prefix "1\", and endArray records
        // size=1.
        settings.beginWriteArray("solutionSetViewers");
        dialog->saveView(settings, 0);
        settings.endArray();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString const text = QString::fromUtf8(file.readAll());
    // The combo was set to MU1 and the radio to U2, so these keys expect field indices 15 and 1.
    for (char const* key : {"1\\colourMarker0=", "1\\colourMarker01=", "1\\colourMarker012=280", "1\\camZoom=",
                            "1\\xCoord=15", "1\\yScale=2.5", "1\\colourField=1", "1\\maxColour=300", "size=1"})
        EXPECT_TRUE(text.contains(key)) << key << " in\n" << text.toStdString();

    // The copy starts from a new window's defaults, so every value it matches must come from the
    // file.
    SolutionSetDialog* copy = open();
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.beginReadArray("solutionSetViewers");
        copy->readView(settings, 0);
        settings.endArray();
    }
    SolutionSetMesh* copied = copy->getSolutionSetScene()->getSolutionSet()->getSolutionSetMesh();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(copied->getCoord(axis), mesh()->getCoord(axis));
        EXPECT_EQ(copied->getScale(axis), mesh()->getScale(axis));
    }
    EXPECT_EQ(copy->windowTitle().toStdString(), "Solution set viewer (mu1, u2, u3; u2)");
    EXPECT_EQ(copy->size(), dialog->size());
    for (char const* name : {"minColorMapLineEdit", "maxColorMapLineEdit"})
        EXPECT_EQ(widget<QLineEdit>(name, copy)->text(), widget<QLineEdit>(name)->text()) << name;
    // Sliders are compared pair by pair in the order findChildren returns them in each window.
    QList<QSlider*> const sliders = dialog->findChildren<QSlider*>();
    QList<QSlider*> const copiedSliders = copy->findChildren<QSlider*>();
    ASSERT_EQ(sliders.size(), copiedSliders.size());
    for (int k = 0; k < sliders.size(); ++k)
        EXPECT_EQ(copiedSliders[k]->value(), sliders[k]->value()) << k;
    QList<QLineEdit*> const copiedStops = copy->findChild<QWidget*>("colourMapWidget")->findChildren<QLineEdit*>();
    ASSERT_EQ(copiedStops.size(), stopEdits.size());
    for (int k = 0; k < stopEdits.size(); ++k)
        EXPECT_EQ(copiedStops[k]->text(), stopEdits[k]->text()) << k;
    EXPECT_EQ(widget<QSlider>("transparencySlider", copy)->value(), 20);
    EXPECT_FALSE(widget<QCheckBox>("uHatCheckBox", copy)->isChecked());
    EXPECT_FALSE(copy->getSolutionSetScene()->isUHatVisible());
    EXPECT_FLOAT_EQ(copy->getSolutionSetScene()->getMarkerRadius(), 0.25f);
    EXPECT_EQ(copy->getViewer()->getBackgroundColor(), SbColor(0.25f, 0.5f, 0.75f));
    SbVec3f const position = copy->getViewer()->getCamera()->position.getValue();
    // The camera position is read back through float, so it is compared within 1e-4.
    EXPECT_NEAR((position - SbVec3f(3.0f, -2.0f, 1.5f)).length(), 0.0f, 1e-4f);
    // The zoom is compared with a tolerance relative to its own size.
    EXPECT_NEAR(copy->getViewer()->getCameraZoom(), dialog->getViewer()->getCameraZoom(),
                1e-4 * dialog->getViewer()->getCameraZoom());
    delete copy;
}

// A view file may hold any number where a whole number is expected; the slider limits it to its range.
TEST_F(SolutionSetDialogTest, TransparencyFromAViewFileIsLimitedToTheSlider)
{
    struct Case
    {
        char const* written;
        int expected;
    };
    // Each text maps to a slider value: 40.6 becomes 40, 1e12 is held to the maximum of 100, and
    // both -1e12 and nan become 0.
    Case const cases[] = {{"40.6", 40}, {"1e12", 100}, {"-1e12", 0}, {"nan", 0}};
    QTemporaryDir directory;
    QString const path = directory.filePath("transparency.ini");
    for (Case const& c : cases) {
        {
            QSettings settings(path, QSettings::IniFormat);
            // Writing "solutionSetViewers/1/..." directly is the file form of array entry 0, as
            // readView reads it.
            settings.setValue("solutionSetViewers/1/transparency", c.written);
            settings.setValue("solutionSetViewers/size", 1);
        }
        QSettings settings(path, QSettings::IniFormat);
        settings.beginReadArray("solutionSetViewers");
        dialog->readView(settings, 0);
        settings.endArray();
        EXPECT_EQ(widget<QSlider>("transparencySlider")->value(), c.expected) << c.written;
    }
}

// The axes and the relative radii go into a view file under keys of their own and come back; a file
// written before them (without the keys) opens with the axes hidden and the radii as scene lengths,
// as such a file meant them.
TEST_F(SolutionSetDialogTest, AxesAndRelativeSizesRoundTripAndOlderFilesKeepTheirLook)
{
    // A new window has the axes hidden and the radii relative.
    EXPECT_FALSE(widget<QCheckBox>("axesCheckBox")->isChecked());
    EXPECT_TRUE(widget<QCheckBox>("relativeSizesCheckBox")->isChecked());
    EXPECT_TRUE(dialog->getSolutionSetScene()->areSizesRelative());

    struct Case
    {
        bool axes;
        bool relative;
        bool keysRemoved;
        char const* what;
    };
    Case const cases[] = {
        {true, false, false, "axes shown, scene lengths"},
        {false, true, false, "axes hidden, relative radii"},
        {true, true, true, "a file from before the keys"},
    };
    QTemporaryDir directory;
    QString const path = directory.filePath("view.ini");
    for (Case const& c : cases) {
        widget<QCheckBox>("axesCheckBox")->setChecked(c.axes);
        widget<QCheckBox>("relativeSizesCheckBox")->setChecked(c.relative);
        {
            QSettings settings(path, QSettings::IniFormat);
            settings.beginWriteArray("solutionSetViewers");
            dialog->saveView(settings, 0);
            if (c.keysRemoved) {
                // The keys are removed from the entry saveView just wrote, which gives the file
                // the shape of one written before these keys existed.
                settings.remove("axesVisible");
                settings.remove("relativeSizes");
            }
            settings.endArray();
        }
        SolutionSetDialog* copy = open();
        {
            QSettings settings(path, QSettings::IniFormat);
            settings.beginReadArray("solutionSetViewers");
            copy->readView(settings, 0);
            settings.endArray();
        }
        // When the keys are missing, both settings read as false, not as a new window's defaults;
        // that is the look an older file had.
        bool const axes = c.keysRemoved ? false : c.axes;
        bool const relative = c.keysRemoved ? false : c.relative;
        EXPECT_EQ(widget<QCheckBox>("axesCheckBox", copy)->isChecked(), axes) << c.what;
        EXPECT_EQ(copy->getSolutionSetScene()->areAxesVisible(), axes) << c.what;
        EXPECT_EQ(widget<QCheckBox>("relativeSizesCheckBox", copy)->isChecked(), relative) << c.what;
        EXPECT_EQ(copy->getSolutionSetScene()->areSizesRelative(), relative) << c.what;
        delete copy;
    }
}

// Critical lengths of +infinity on an axis have no place: the extent shown stays that of the finite
// lengths (not "inf"), the status bar counts the nodes left out, and the view still has a surface
// to show; lengths arriving later (dataChanged) move the nodes.
TEST_F(SolutionSetDialogTest, InfiniteCoordinatesAreLeftOutAndCounted)
{
    // While z shows critical length and nothing has been set yet, the status bar has no message.
    combo(2)->setCurrentIndex(SolutionSet::CRITICAL_LENGTH);
    EXPECT_TRUE(dialog->findChild<QStatusBar*>()->currentMessage().isEmpty());
    int infinite = 0;
    for (int k = 0; k < set.getNumPoints(); ++k) {
        // Every fourth node gets +infinity and the rest get 0.01 * (k % 100). Multiples of 100 are
        // also multiples of 4, so the finite values run from 0.01 to 0.99.
        bool const stable = k % 4 == 0;
        set.setCriticalLength(k, stable ? INFINITY : 0.01 * (k % 100));
        infinite += stable;
    }
    // The window reads the new lengths only when dataChanged() is called.
    dialog->dataChanged();
    EXPECT_EQ(maxLabel(2)->text(), number(0.99));
    EXPECT_EQ(minLabel(2)->text(), number(0.01));
    EXPECT_TRUE(dialog->findChild<QStatusBar*>()->currentMessage().startsWith(QString::number(infinite) + " nodes"))
        << dialog->findChild<QStatusBar*>()->currentMessage().toStdString();
    // Each infinite node becomes a hole in the mesh, yet the remaining nodes still form triangles
    // and a finite box.
    EXPECT_EQ(mesh()->getHoleCount(), infinite);
    EXPECT_GT(mesh()->getPrimitiveCount(), 0);
    SbBox3f const box = mesh()->getBBox();
    EXPECT_TRUE(std::isfinite(box.getMax()[2]) && std::isfinite(box.getMin()[2]));

    // Leaving the critical-length field clears the count from the status bar.
    combo(2)->setCurrentIndex(SolutionSet::U3);
    EXPECT_TRUE(dialog->findChild<QStatusBar*>()->currentMessage().isEmpty());
}
