// Pictures of a solution-set viewer: the default rod's surface rendered off screen, coloured by a
// field through the colour bar. Set QUELMAR_TEST_IMAGE_DIR to keep the pictures as PNG files.
#include "HelixDialog.h"
#include "SoHelixScene.h"
#include "SoSolutionSetScene.h"
#include "SolutionSet.h"
#include "SolutionSetDialog.h"

#include "WindowImage.h"

#include <orvista/SoColourLegend.h>
#include <orvista/SoAxes.h>
#include <orvista/SoQtGeneralViewer.h>

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/nodes/SoMaterial.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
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

// A solution-set viewer of the default rod, shown and exposed.
class SolutionSetViewerImage : public testing::Test
{
protected:
    void SetUp() override
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The pictures tell the ends of the map apart by hue: the rainbow's blue and red.
        QComboBox* maps = dialog.findChild<QComboBox*>("colourMapComboBox");
        maps->setCurrentIndex(maps->findData("rainbow"));
        QMetaObject::invokeMethod(maps, "activated", Q_ARG(int, maps->currentIndex()));
    }

    SolutionSet set;
    SolutionSetDialog dialog{&set, nullptr};
};

} // namespace

// The surface of the default rod in strain space, coloured by u3 over its data range: it fills a
// good part of the view, and both ends of the colour bar show on it.
TEST_F(SolutionSetViewerImage, DefaultRodColouredByAField)
{
    dialog.findChild<QSplitter*>("mainSplitter")->setSizes({420, 480});
    dialog.findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
    // Only the surface and the spheres are counted here; the legend has tests of its own.
    dialog.findChild<QCheckBox*>("legendCheckBox")->click();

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

// The default rainbow, blue, cyan, green, yellow, red at 0, 1/4, 1/2, 3/4 and 1, interpolated at t.
QColor rainbowAt(double t)
{
    QColor const stops[5] = {QColor(0, 0, 255), QColor(0, 255, 255), QColor(0, 255, 0), QColor(255, 255, 0),
                             QColor(255, 0, 0)};
    double const x = std::clamp(t, 0.0, 1.0) * 4.0;
    int const j = std::min(3, static_cast<int>(x));
    double const f = x - j;
    auto mix = [f](int p, int q) { return static_cast<int>(std::lround(p + f * (q - p))); };
    return QColor(mix(stops[j].red(), stops[j + 1].red()), mix(stops[j].green(), stops[j + 1].green()),
                  mix(stops[j].blue(), stops[j + 1].blue()));
}

testing::AssertionResult near(QColor const& actual, QColor const& expected, int tolerance)
{
    if (std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.red() << ", " << actual.green() << ", " << actual.blue()
                                       << ") is not (" << expected.red() << ", " << expected.green() << ", "
                                       << expected.blue() << ") within " << tolerance;
}

// The colour the scene gave node k of the set's points, in 0 ... 255: the surface's material is the
// one with a colour per point.
QColor nodeColour(SolutionSetDialog& dialog, SolutionSet const& set, int k)
{
    SoSolutionSetScene* scene = dialog.getSolutionSetScene();
    SoSearchAction search;
    search.setType(SoMaterial::getClassTypeId());
    search.setInterest(SoSearchAction::ALL);
    search.apply(scene);
    for (int p = 0; p < search.getPaths().getLength(); ++p) {
        SoMaterial* material = static_cast<SoMaterial*>(search.getPaths()[p]->getTail());
        if (material->diffuseColor.getNum() == set.getNumPoints()) {
            SbColor const c = material->diffuseColor[k];
            return QColor::fromRgbF(c[0], c[1], c[2]);
        }
    }
    return QColor();
}

void chooseColourMap(SolutionSetDialog& dialog, QString const& name)
{
    QComboBox* maps = dialog.findChild<QComboBox*>("colourMapComboBox");
    maps->setCurrentIndex(maps->findData(name));
    dialog.findChild<QPushButton*>("loadColourMapButton")->click();
}

// A colour field and its range, applied as a user does: range typed, then the field's button.
void colourBy(SolutionSetDialog& dialog, SolutionSet::DataField field, double lo, double hi)
{
    dialog.findChild<QLineEdit*>("minColorMapLineEdit")->setText(QString::number(lo, 'g', 17));
    dialog.findChild<QLineEdit*>("maxColorMapLineEdit")->setText(QString::number(hi, 'g', 17));
    dialog.findChildren<QRadioButton*>()[field]->click();
}

class SolutionSetViewerLegend : public SolutionSetViewerImage
{
protected:
    SoColourLegend::PixelBox const bar = SoColourLegend::barPixels(IMAGE_SIZE, IMAGE_SIZE);
    int const barX = (bar.left + bar.right) / 2;
};

} // namespace

// The legend is part of the rendered scene: its bar shows the editor's map (the rainbow, then a
// loaded preset) from the bottom up, on its light panel; unticking "Show legend" removes it.
TEST_F(SolutionSetViewerLegend, ShownInRendersFollowingTheEditorAndHidden)
{
    QImage const rainbow = renderViewer(dialog.getViewer(), "legend-rainbow");
    ASSERT_FALSE(rainbow.isNull()) << "off-screen rendering failed";
    // Eight-bit buffer, colours linear between the bar's rows, half a pixel of placement.
    int const tolerance = 8;
    for (int y = bar.bottom - 2; y > bar.top + 1; y -= 11) {
        double const t = (bar.bottom - (y + 0.5)) / (bar.bottom - bar.top);
        EXPECT_TRUE(near(rainbow.pixelColor(barX, y), rainbowAt(t), tolerance)) << "t " << t;
    }
    EXPECT_TRUE(near(rainbow.pixelColor(bar.right + 3, (bar.top + bar.bottom) / 2), QColor(245, 245, 245), 2));

    chooseColourMap(dialog, "viridis");
    // The window with the colour tab's map options in view, as it draws itself.
    dialog.resize(700, 1000);
    dialog.findChild<QSplitter*>("mainSplitter")->setSizes({520, 480});
    dialog.findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
    dialog.findChild<QScrollArea*>("optionsScrollArea")
        ->ensureWidgetVisible(dialog.findChild<QWidget*>("colourMapGroupBox"));
    QCoreApplication::processEvents();
    dialog.getViewer()->render();
    keep(windowImage(&dialog, dialog.getViewer()), "solution-set-viewer-colour-map");
    QImage const viridis = renderViewer(dialog.getViewer(), "legend-viridis");
    // Two pixels inside the bar's ends, where the map changes by up to 4 units a pixel.
    EXPECT_TRUE(near(viridis.pixelColor(barX, bar.bottom - 2), QColor("#440154"), 12));
    EXPECT_TRUE(near(viridis.pixelColor(barX, bar.top + 2), QColor("#fde725"), 12));

    // Over a half-transparent surface, which is drawn after the opaque scene, the legend stays on top.
    dialog.findChild<QSlider*>("transparencySlider")->setValue(50);
    QImage const overTransparent = renderViewer(dialog.getViewer(), "legend-over-transparent");
    EXPECT_TRUE(near(overTransparent.pixelColor(bar.right + 3, (bar.top + bar.bottom) / 2), QColor(245, 245, 245), 2));
    EXPECT_TRUE(near(overTransparent.pixelColor(barX, bar.bottom - 2), QColor("#440154"), 12));

    dialog.findChild<QCheckBox*>("legendCheckBox")->click();
    QImage const hidden = renderViewer(dialog.getViewer(), "legend-hidden");
    EXPECT_FALSE(near(hidden.pixelColor(bar.right + 3, (bar.top + bar.bottom) / 2), QColor(245, 245, 245), 30));
    EXPECT_FALSE(near(hidden.pixelColor(barX, bar.top + 2), QColor("#fde725"), 30));
}

// Points without a value take the viewer's NaN colour, grey by default, on the surface and in the
// legend's swatch: before a computation every critical length is NaN.
TEST_F(SolutionSetViewerLegend, NanColourOnTheSurfaceAndInTheLegend)
{
    for (int k = 0; k < set.getNumPoints(); ++k)
        ASSERT_TRUE(std::isnan(set.getCriticalLength(k))) << k;
    dialog.findChildren<QRadioButton*>()[SolutionSet::CRITICAL_LENGTH]->click();
    struct Case
    {
        char const* what;
        QColor chosen;
        QColor expected;
    };
    Case const cases[] = {
        {"default: neutral grey", QColor(), QColor(128, 128, 128)},
        {"chosen: magenta", QColor(255, 0, 255), QColor(255, 0, 255)},
    };
    for (Case const& c : cases) {
        if (c.chosen.isValid())
            dialog.setNanColour(c.chosen);
        QImage const image = renderViewer(dialog.getViewer(), QString("legend-nan-") + c.expected.name().mid(1));
        EXPECT_TRUE(near(image.pixelColor(barX, (bar.swatchTop + bar.swatchBottom) / 2), c.expected, 1)) << c.what;
        // Left of the legend the lit surface shows shades of the NaN colour: its hue, not white.
        int shades = 0;
        for (int y = 0; y < IMAGE_SIZE; ++y) {
            for (int x = 0; x < IMAGE_SIZE - dialog.getSolutionSetScene()->getLegend()->getWidthPixels(); ++x) {
                QColor const p = image.pixelColor(x, y);
                double const scale = p.valueF() / c.expected.valueF();
                bool const sameHue = std::abs(p.red() - scale * c.expected.red()) < 12
                                     && std::abs(p.green() - scale * c.expected.green()) < 12
                                     && std::abs(p.blue() - scale * c.expected.blue()) < 12;
                if (p.value() > 40 && p.value() < 250 && sameHue)
                    ++shades;
            }
        }
        // The surface fills the view left of the legend, which is narrower than the image.
        EXPECT_GT(shades, IMAGE_SIZE * IMAGE_SIZE / 30) << c.what;
    }
}

// Under the log scale a node's colour follows the logarithm of its value. Energy density over a
// range of two decades: the stops keep their data values when the scale changes, and a colour map
// loaded under the log scale spreads them evenly in log space.
TEST_F(SolutionSetViewerLegend, LogScaleColoursNodesByTheLogarithmOfTheirValues)
{
    double const* values = set.getData(SolutionSet::ENERGY_DENSITY);
    double hi = 0.0;
    for (int k = 0; k < set.getNumPoints(); ++k)
        if (std::isfinite(values[k]))
            hi = std::max(hi, values[k]);
    ASSERT_GT(hi, 0.0);
    double const lo = hi / 100.0;
    // Nodes at about a tenth, a third and two thirds of the way in log space.
    std::vector<int> nodes;
    for (double target : {0.1, 1.0 / 3.0, 2.0 / 3.0}) {
        int best = 0;
        for (int k = 0; k < set.getNumPoints(); ++k)
            if (std::abs(std::log(values[k] / lo) / std::log(100.0) - target)
                < std::abs(std::log(values[best] / lo) / std::log(100.0) - target))
                best = k;
        nodes.push_back(best);
    }
    colourBy(dialog, SolutionSet::ENERGY_DENSITY, lo, hi);
    // Colours are stored in single precision and compared in 0 ... 255.
    int const tolerance = 1;
    for (int k : nodes)
        EXPECT_TRUE(near(nodeColour(dialog, set, k), rainbowAt((values[k] - lo) / (hi - lo)), tolerance))
            << "linear " << k;

    QCheckBox* log = dialog.findChild<QCheckBox*>("logScaleCheckBox");
    ASSERT_TRUE(log->isEnabled());
    log->click();
    // Ticking spreads the stops evenly in log space: the whole map follows the logarithm.
    for (int k : nodes) {
        double const t = std::log(values[k] / lo) / std::log(100.0);
        EXPECT_TRUE(near(nodeColour(dialog, set, k), rainbowAt(t), tolerance)) << "log, stops spread " << k;
    }
    chooseColourMap(dialog, "rainbow");
    for (int k : nodes) {
        double const t = std::log(values[k] / lo) / std::log(100.0);
        EXPECT_TRUE(near(nodeColour(dialog, set, k), rainbowAt(t), tolerance)) << "log, even stops " << k;
    }
    QImage const image = renderViewer(dialog.getViewer(), "legend-log");
    ASSERT_FALSE(image.isNull());
    // The legend's bar is drawn by bar position, so in log space too the rainbow runs bottom to top.
    EXPECT_TRUE(near(image.pixelColor(barX, (bar.top + bar.bottom) / 2), QColor(0, 255, 0), 8));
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
TEST_F(SolutionSetViewerImage, AxesShowOnlyWhenTicked)
{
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
TEST_F(SolutionSetViewerImage, AxisNumbersAreInTheFieldsOwnUnits)
{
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
TEST_F(SolutionSetViewerImage, RelativeMarkersLookAlikeAtEveryScale)
{
    HelixDialog helixViewer(set.getDataIndex(60, 30), nullptr, &set);
    helixViewer.getHelixScene()->setMarkerColour(mathora::Vector3<double>(1.0, 0.0, 1.0));
    std::set<HelixDialog*> helixViewers = {&helixViewer};
    dialog.getSolutionSetScene()->setHelixVievers(&helixViewers);
    dialog.findChild<QDoubleSpinBox*>("markerRadiusSpinBox")->setValue(0.3);
    ASSERT_TRUE(dialog.findChild<QCheckBox*>("relativeSizesCheckBox")->isChecked());
    // Only the marker is magenta: the legend's swatch of +infinity is too.
    dialog.findChild<QCheckBox*>("legendCheckBox")->click();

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
TEST_F(SolutionSetViewerImage, AxesContrastWithTheBackgroundKeyBChooses)
{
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

namespace {

// The bounding rectangle of the pixels that are neither the background nor inside the rectangle
// `outside` (empty when there are none).
QRect coveredRect(QImage const& image, QColor const& background, QRect const& outside)
{
    QRect covered;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor const c = image.pixelColor(x, y);
            bool const isBackground = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                                          + std::abs(c.blue() - background.blue())
                                      < 12;
            if (!isBackground && !outside.contains(x, y))
                covered |= QRect(x, y, 1, 1);
        }
    return covered;
}

// The legend's light panel: the bounding rectangle of its colour.
QRect panelRect(QImage const& image)
{
    QRect panel;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(245, 245, 245))
                panel |= QRect(x, y, 1, 1);
    return panel;
}

} // namespace

// The legend stands in a margin beside the data: at three sizes and two shapes of the figure (the
// largest drawn tile by tile), the surface, seen whole, lies left of the legend's panel and the two
// never meet; the legend's text has the same height in pixels at every size.
TEST_F(SolutionSetViewerLegend, StandsBesideTheDataAtEverySizeAndShape)
{
    QColor const black(0, 0, 0);
    dialog.getViewer()->setBackgroundColor(SbColor(0.0f, 0.0f, 0.0f));
    dialog.getViewer()->viewAll();
    struct Size
    {
        int width, height;
    };
    int panelHeightWithoutBar = -1;
    for (Size size : {Size{360, 360}, Size{800, 600}, Size{600, 900}, Size{1600, 1200}}) {
        QString const name = QString("legend-beside-%1x%2").arg(size.width).arg(size.height);
        QString const path = QDir::temp().filePath(name + QString::number(QCoreApplication::applicationPid()) + ".png");
        ASSERT_TRUE(dialog.getViewer()->renderToFile(path, "png", size.width, size.height)) << name.toStdString();
        QImage const image(path);
        QFile::remove(path);
        keep(image, name);
        ASSERT_EQ(image.size(), QSize(size.width, size.height));
        QRect const panel = panelRect(image);
        ASSERT_FALSE(panel.isEmpty()) << name.toStdString();
        EXPECT_EQ(panel.right(), size.width - 1 - static_cast<int>(std::lround(6 * SoColourLegend::PIXELS_PER_POINT)))
            << name.toStdString();
        QRect const data = coveredRect(image, black, panel);
        ASSERT_FALSE(data.isEmpty()) << name.toStdString();
        EXPECT_LT(data.right(), panel.left()) << name.toStdString();
        EXPECT_FALSE(data.intersects(panel)) << name.toStdString();
        // The data use the room left of the legend: more than half its width.
        EXPECT_GT(data.width(), panel.left() / 2) << name.toStdString();
        // The bar takes half the figure's height; the rest of the panel is text of a fixed size.
        SoColourLegend::PixelBox const box = SoColourLegend::barPixels(size.width, size.height);
        int const withoutBar = panel.height() - (box.bottom - box.top);
        if (panelHeightWithoutBar < 0)
            panelHeightWithoutBar = withoutBar;
        EXPECT_NEAR(withoutBar, panelHeightWithoutBar, 2) << name.toStdString();
    }
}

// A critical length of +infinity (stable at any length) has a colour of its own, apart from the NaN
// of a node without one, on the surface as in the legend's swatches.
TEST_F(SolutionSetViewerLegend, InfinityAndNoValueHaveTheirOwnColours)
{
    for (int k = 0; k < set.getNumPoints(); ++k)
        set.setCriticalLength(k, k % 3 == 0 ? INFINITY : (k % 3 == 1 ? -1.0 : 1.0 + k % 50));
    dialog.findChildren<QRadioButton*>()[SolutionSet::CRITICAL_LENGTH]->click();
    for (int k : {0, 3, 300})
        EXPECT_TRUE(near(nodeColour(dialog, set, k), QColor(255, 0, 255), 1)) << k;
    for (int k : {1, 4, 301})
        EXPECT_TRUE(near(nodeColour(dialog, set, k), QColor(128, 128, 128), 1)) << k;
    for (int k : {2, 5, 302}) {
        QColor const c = nodeColour(dialog, set, k);
        EXPECT_FALSE(near(c, QColor(255, 0, 255), 40) || near(c, QColor(128, 128, 128), 40)) << k;
    }
    QImage const image = renderViewer(dialog.getViewer(), "legend-infinity");
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(near(image.pixelColor(barX, (bar.infinityTop + bar.infinityBottom) / 2), QColor(255, 0, 255), 1));
    EXPECT_TRUE(near(image.pixelColor(barX, (bar.swatchTop + bar.swatchBottom) / 2), QColor(128, 128, 128), 1));
}
