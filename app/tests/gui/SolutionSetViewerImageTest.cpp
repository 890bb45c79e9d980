// Pictures of a solution-set viewer: the default rod's surface rendered off screen, coloured by a
// field through the colour bar. Set QUELMAR_TEST_IMAGE_DIR to keep the pictures as PNG files.
#include "HelixDialog.h"
#include "SoHelixScene.h"
#include "SoSolutionSetScene.h"
#include "SolutionSet.h"
#include "SolutionSetDialog.h"

#include "WindowImage.h"

#include <orvista/SoAxes.h>
#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/SoOffscreenRenderer.h>

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

int const IMAGE_SIZE = 400;

void keep(QImage const& image, QString const& name)
{
    if (char const* directory = std::getenv("QUELMAR_TEST_IMAGE_DIR"))
        image.save(QDir(directory).filePath(name + ".png"));
}

QImage renderViewer(SoQtGeneralViewer* viewer, QString const& name)
{
    SbViewportRegion viewport(IMAGE_SIZE, IMAGE_SIZE);
    SoOffscreenRenderer renderer(viewport);
    renderer.setComponents(SoOffscreenRenderer::RGB);
    renderer.setBackgroundColor(SbColor(0.0f, 0.0f, 0.0f));
    if (!renderer.render(viewer->getSceneManager()->getSceneGraph()))
        return QImage();
    // Coin's buffer starts with the bottom row.
    QImage const buffer(renderer.getBuffer(), IMAGE_SIZE, IMAGE_SIZE, 3 * IMAGE_SIZE, QImage::Format_RGB888);
    QImage const image = buffer.mirrored(false, true);
    keep(image, name);
    return image;
}

struct Census
{
    int covered = 0; // pixels that are not background
    int bluish = 0;  // low end of the colour bar
    int reddish = 0; // high end
    int magenta = 0; // on no colour bar: the helix viewer's marker
};

Census census(QImage const& image)
{
    Census counted;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QColor const c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() > 30)
                ++counted.covered;
            if (c.blue() > c.red() + 60 && c.blue() > c.green() + 60)
                ++counted.bluish;
            if (c.red() > c.blue() + 60 && c.red() > c.green() + 60)
                ++counted.reddish;
            if (c.red() > c.green() + 60 && c.blue() > c.green() + 60)
                ++counted.magenta;
        }
    }
    return counted;
}

} // namespace

// The surface of the default rod in strain space, coloured by u3 over its data range: it fills a
// good part of the view, and both ends of the colour bar show on it.
TEST(SolutionSetViewerImage, DefaultRodColouredByAField)
{
    SolutionSet set;
    SolutionSetDialog dialog(&set, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QSplitter*>("mainSplitter")->setSizes({420, 480});
    dialog.findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);

    double lo = 0.0;
    double hi = 0.0;
    set.getDataFieldRange(SolutionSet::U3, lo, hi);
    QLineEdit* minEdit = dialog.findChild<QLineEdit*>("minColorMapLineEdit");
    QLineEdit* maxEdit = dialog.findChild<QLineEdit*>("maxColorMapLineEdit");
    minEdit->setText(QString::number(lo, 'g', 6));
    maxEdit->setText(QString::number(hi, 'g', 6));
    dialog.findChildren<QRadioButton*>()[SolutionSet::U3]->click();
    ASSERT_EQ(dialog.getSolutionSetScene()->getMaterialDataField(), SolutionSet::U3);

    QImage const coloured = renderViewer(dialog.getViewer(), "solution-set-u3");
    ASSERT_FALSE(coloured.isNull()) << "off-screen rendering failed";
    Census const surface = census(coloured);
    int const pixels = IMAGE_SIZE * IMAGE_SIZE;
    EXPECT_GT(surface.covered, pixels / 12);
    EXPECT_GT(surface.bluish, pixels / 200);
    EXPECT_GT(surface.reddish, pixels / 200);

    // A fully transparent surface leaves the opaque uHat sphere alone in the view.
    dialog.findChild<QSlider*>("transparencySlider")->setValue(100);
    Census const clear = census(renderViewer(dialog.getViewer(), "solution-set-transparent"));
    EXPECT_LT(clear.covered, surface.covered / 10);
    EXPECT_GT(clear.covered, 0);

    dialog.findChild<QSlider*>("transparencySlider")->setValue(0);

    // The window with each tab, as it draws itself.
    dialog.resize(700, 900);
    QTabWidget* tabs = dialog.findChild<QTabWidget*>("tabWidget");
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        dialog.getViewer()->render();
        keep(windowImage(&dialog, dialog.getViewer()), "solution-set-viewer-tab-" + QString::number(tab));
    }

    // A helix viewer's marker, drawn in its colour at its node; the window's check box hides it.
    HelixDialog helixViewer(set.getDataIndex(60, 30), nullptr, &set);
    helixViewer.getHelixScene()->setMarkerColour(mathora::Vector3<double>(1.0, 0.0, 1.0));
    std::set<HelixDialog*> helixViewers = {&helixViewer};
    dialog.getSolutionSetScene()->setHelixVievers(&helixViewers);
    dialog.findChild<QDoubleSpinBox*>("markerRadiusSpinBox")->setValue(0.4);
    EXPECT_GT(census(renderViewer(dialog.getViewer(), "solution-set-marker")).magenta, 100);
    dialog.findChild<QCheckBox*>("markersCheckBox")->click();
    EXPECT_EQ(census(renderViewer(dialog.getViewer(), "solution-set-no-marker")).magenta, 0);
    dialog.findChild<QCheckBox*>("markersCheckBox")->click();
}

namespace {

// Pixels that differ between two images of the same size.
int changedPixels(QImage const& a, QImage const& b)
{
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

SoAxes* axesOf(SoNode* scene)
{
    SoSearchAction search;
    search.setType(SoAxes::getClassTypeId());
    search.apply(scene);
    return search.getPath() ? static_cast<SoAxes*>(search.getPath()->getTail()) : nullptr;
}

} // namespace

// The axes are off in a new viewer; the View tab's "axes" box draws them (lines and numbers) into
// the rendering and takes them out again.
TEST(SolutionSetViewerImage, AxesShowOnlyWhenTicked)
{
    SolutionSet set;
    SolutionSetDialog dialog(&set, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCheckBox* axes = dialog.findChild<QCheckBox*>("axesCheckBox");
    ASSERT_NE(axes, nullptr);
    EXPECT_FALSE(axes->isChecked());

    QImage const without = renderViewer(dialog.getViewer(), "solution-set-without-axes");
    axes->click();
    QImage const with = renderViewer(dialog.getViewer(), "solution-set-with-axes");
    axes->click();
    QImage const againWithout = renderViewer(dialog.getViewer(), "solution-set-without-axes-again");
    ASSERT_FALSE(without.isNull());
    EXPECT_GT(changedPixels(without, with), 400);
    EXPECT_EQ(changedPixels(without, againWithout), 0);
}

// The numbers along an axis are those of its data field, whatever scale stretches it: with the y
// axis (u2) scaled by 2 they are the same as unscaled, round, and span the field's data range.
TEST(SolutionSetViewerImage, AxisNumbersAreInTheFieldsOwnUnits)
{
    SolutionSet set;
    SolutionSetDialog dialog(&set, nullptr);
    dialog.show();
    dialog.findChild<QCheckBox*>("axesCheckBox")->click();
    SoAxes* axes = axesOf(dialog.getSolutionSetScene());
    ASSERT_NE(axes, nullptr);
    std::vector<std::string> const unscaled = axes->getLabels(1);

    QLineEdit* yScale = dialog.findChild<QLineEdit*>("yScaleLineEdit");
    yScale->setText("2");
    QTest::keyClick(yScale, Qt::Key_Return);
    std::vector<std::string> const scaled = axes->getLabels(1);
    EXPECT_EQ(scaled, unscaled);
    ASSERT_GE(scaled.size(), 3u);
    EXPECT_EQ(scaled.back(), "u2");

    double lo = 0.0;
    double hi = 0.0;
    set.getDataFieldRange(SolutionSet::U2, lo, hi);
    double const first = std::stod(scaled.front());
    double const last = std::stod(scaled[scaled.size() - 2]);
    double const step = std::stod(scaled[1]) - first;
    EXPECT_GE(first, lo - 1e-9);
    EXPECT_LT(first - step, lo);
    EXPECT_LE(last, hi + 1e-9);
    EXPECT_GT(last + step, hi);
    for (size_t k = 0; k + 1 < scaled.size(); ++k) {
        double const value = std::stod(scaled[k]);
        EXPECT_NEAR(value / step, std::round(value / step), 1e-9) << scaled[k];
    }
}

namespace {

// Pixels of the helix viewer's magenta marker after all three axes are scaled by scale and the
// camera is fitted to the scene again.
int markerPixelsAtScale(SolutionSetDialog& dialog, double scale, QString const& name)
{
    for (char const* axis : {"xScaleLineEdit", "yScaleLineEdit", "zScaleLineEdit"}) {
        QLineEdit* edit = dialog.findChild<QLineEdit*>(axis);
        edit->setText(QString::number(scale));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    dialog.getViewer()->viewAll();
    return census(renderViewer(dialog.getViewer(), name)).magenta;
}

} // namespace

// Radii relative to the surface draw a marker alike at every scale of the surface: scaled by 3 and
// seen whole again, the marker covers the same pixels. As scene lengths it shrinks to a ninth.
TEST(SolutionSetViewerImage, RelativeMarkersLookAlikeAtEveryScale)
{
    SolutionSet set;
    SolutionSetDialog dialog(&set, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    HelixDialog helixViewer(set.getDataIndex(60, 30), nullptr, &set);
    helixViewer.getHelixScene()->setMarkerColour(mathora::Vector3<double>(1.0, 0.0, 1.0));
    std::set<HelixDialog*> helixViewers = {&helixViewer};
    dialog.getSolutionSetScene()->setHelixVievers(&helixViewers);
    dialog.findChild<QDoubleSpinBox*>("markerRadiusSpinBox")->setValue(0.3);
    ASSERT_TRUE(dialog.findChild<QCheckBox*>("relativeSizesCheckBox")->isChecked());

    int const relativeAt1 = markerPixelsAtScale(dialog, 1.0, "relative-marker-scale-1");
    int const relativeAt3 = markerPixelsAtScale(dialog, 3.0, "relative-marker-scale-3");
    EXPECT_GT(relativeAt1, 200);
    EXPECT_NEAR(relativeAt3, relativeAt1, 0.15 * relativeAt1);

    dialog.findChild<QCheckBox*>("relativeSizesCheckBox")->click();
    int const absoluteAt1 = markerPixelsAtScale(dialog, 1.0, "absolute-marker-scale-1");
    int const absoluteAt3 = markerPixelsAtScale(dialog, 3.0, "absolute-marker-scale-3");
    EXPECT_GT(absoluteAt1, 20);
    EXPECT_LT(absoluteAt3, absoluteAt1 / 4);
    dialog.getSolutionSetScene()->setHelixVievers(nullptr);
}

// The axes are light on the dark background and dark on the light one that key B switches to.
TEST(SolutionSetViewerImage, AxesContrastWithTheBackgroundKeyBChooses)
{
    SolutionSet set;
    SolutionSetDialog dialog(&set, nullptr);
    dialog.show();
    dialog.findChild<QCheckBox*>("axesCheckBox")->click();
    SoAxes* axes = axesOf(dialog.getSolutionSetScene());
    ASSERT_NE(axes, nullptr);
    SoKeyboardEvent keyB;
    keyB.setKey(SoKeyboardEvent::B);
    keyB.setState(SoButtonEvent::DOWN);
    for (float expectedGrey : {0.2f, 0.85f}) {
        dialog.getViewer()->processSoEvent(&keyB);
        float const background = dialog.getViewer()->getBackgroundColor()[0];
        EXPECT_GT(std::fabs(axes->getColour()[0] - background), 0.6f);
        EXPECT_FLOAT_EQ(axes->getColour()[1], expectedGrey);
    }
}
