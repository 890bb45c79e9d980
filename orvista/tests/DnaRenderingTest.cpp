// Renders DNA off screen in its drawing modes: atom by atom, base blocks and base-pair blocks, placed
// by the base-pair frames; and a look at a short lit fragment.
#include "OffscreenImage.h"
#include <orvista/SoDNA.h>

#include <mathora/Quaternion.h>

#include <Inventor/SbViewportRegion.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using mathora::Quaternion;
using mathora::Vector3;

namespace {

// An orthographic camera on +z shows [-6, 6] x [-6, 6] in 192 x 192 pixels, 16 per unit.
constexpr int IMAGE_SIZE = 192;
constexpr double HALF_VIEW = 6.0;
// Base colours are written unlit: only the 8-bit quantisation of the frame buffer.
constexpr int PIXEL_TOLERANCE = 2;

// Maps world x to a pixel column by shifting the left edge -6 to 0 and scaling by 192 / 12 = 16,
// then rounding to the nearest integer; for example, x = 0 gives column 96 and x = -6 gives column
// 0.
int toPixelX(double x)
{
    return static_cast<int>(std::lround((x + HALF_VIEW) * IMAGE_SIZE / (2 * HALF_VIEW)));
}
// Image rows grow downwards, so y is measured from the top edge +6; for example, y = 2.5 gives (6
// - 2.5) * 16 = 56, and y = -2.5 gives row 136.
int toPixelY(double y)
{
    return static_cast<int>(std::lround((HALF_VIEW - y) * IMAGE_SIZE / (2 * HALF_VIEW)));
}

// Takes red, green and blue as fractions in [0, 1], the same scale as the scene's material
// colours, so an expected colour can be written with the numbers the node uses.
QColor colourOf(double r, double g, double b)
{
    return QColor::fromRgbF(r, g, b);
}

// A probe expecting nothing drawn compares against black.
QColor const BACKGROUND(0, 0, 0);
QColor const RED = colourOf(1, 0, 0);         // A
QColor const BLUE = colourOf(0, 0, 1);        // T
QColor const GREEN = colourOf(0.2, 0.7, 0.1); // G
QColor const YELLOW = colourOf(1, 0.9, 0);    // C
QColor const WHITE = colourOf(1, 1, 1);       // base pair
// The atom probes expect these element colours, not the base colours above.
QColor const CARBON = colourOf(0.4, 0.4, 0.4);
QColor const NITROGEN = colourOf(0.4, 0.4, 1.0);
QColor const OXYGEN = colourOf(1.0, 0.4, 0.4);

// One base pair whose three frames coincide.
bool setOnePair(SoDNA* dna, char letter, Vector3<double> const& position, Quaternion<double> const& frame)
{
    // One position and one frame are passed as all three position-frame pairs setData takes; the
    // one-letter sequence makes a single base pair. The result of setData is returned so the
    // caller can assert it was accepted.
    std::vector<Vector3<double>> const positions = {position};
    std::vector<Quaternion<double>> const frames = {frame};
    return dna->setData(std::string(1, letter), positions, frames, positions, frames, positions, frames);
}

// Each mode stands for exactly one of the three display switches of the node.
enum class Mode { Atoms, BaseBlocks, PairBlocks };

// Each switch is on only for its own mode, so parts drawn by another mode cannot cover a probe.
void setMode(SoDNA* dna, Mode mode)
{
    dna->showAtoms(mode == Mode::Atoms);
    dna->showBaseBoxes(mode == Mode::BaseBlocks);
    dna->showBasePairBoxes(mode == Mode::PairBlocks);
}

// A point to sample in a rendered image and the colour expected there; what labels a failed check.
struct Probe
{
    char const* what;
    double x, y; // world coordinates seen from +z
    QColor colour;
};

TEST(DnaRendering, EachModeDrawsItsPartsAtTheBasePairFrame)
{
    Quaternion<double> const identity;
    // A quarter turn about z takes the strand-1 side (+y) to -x; then a shift by (1, 0, 0).
    Quaternion<double> const quarterTurn(Vector3<double>(0, 0, 1), M_PI / 2);
    // One scene per case: one base pair of the given letter, placed at position with frame, drawn
    // in one mode and checked at its probes.
    struct Case
    {
        char const* what;
        char letter;
        Mode mode;
        Vector3<double> position;
        // In the turned case the quarter turn takes the G box from (0, 2.5) to (-2.5, 0), and the
        // shift moves it to about (-1.5, 0); the C box goes from (0, -2.5) to about (3.5, 0), near
        // the probes at -1.591 and 3.591.
        Quaternion<double> frame;
        std::vector<Probe> probes;
    } const cases[] = {
        {"atoms",
         'A',
         Mode::Atoms,
         Vector3<double>(),
         identity,
         {{"A's N1", -0.758766, 0.558233, NITROGEN},
          {"A's C5", 0.033336, 2.771052, CARBON},
          {"T's O4, mirrored", 1.937927, -2.136825, OXYGEN},
          {"T's N3, mirrored", -0.34545, -2.391688, NITROGEN},
          {"beyond both bases", 5.5, 0.0, BACKGROUND}}},
        {"base blocks",
         'A',
         Mode::BaseBlocks,
         Vector3<double>(),
         identity,
         {{"A's box", 0.0, 2.5, RED}, {"T's box", 0.0, -2.5, BLUE}, {"between the boxes", 0.0, 0.0, BACKGROUND}}},
        {"base-pair block",
         'A',
         Mode::PairBlocks,
         Vector3<double>(),
         identity,
         {{"middle", 0.0, 0.0, WHITE}, {"strand-1 end", 0.0, 4.9, WHITE}, {"beyond the end", 0.0, 5.3, BACKGROUND}}},
        {"base blocks turned and shifted",
         'G',
         Mode::BaseBlocks,
         Vector3<double>(1, 0, 0),
         quarterTurn,
         {{"G's box", -1.591, -0.244, GREEN},
          {"C's box", 3.591, -0.244, YELLOW},
          {"old G place", 0.0, 2.5, BACKGROUND}}},
    };
    // Each case builds its own scene graph, so the mode and data of one case cannot leak into the
    // next.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The root is referenced so it stays alive through rendering; the unref at the end of the
        // loop body releases the whole graph.
        SoSeparator* root = new SoSeparator;
        root->ref();
        SoOrthographicCamera* camera = new SoOrthographicCamera;
        // The camera sits at z = 20 and looks down -z, so near 10 and far 30 keep z in [-10, 10];
        // a height of 12 matches the [-6, 6] mapping of toPixelX and toPixelY.
        camera->position = SbVec3f(0, 0, 20);
        camera->height = static_cast<float>(2 * HALF_VIEW);
        camera->nearDistance = 10.0f;
        camera->farDistance = 30.0f;
        root->addChild(camera);
        SoLightModel* model = new SoLightModel;
        // BASE_COLOR turns lighting off, so each pixel takes a material colour unchanged; that is
        // why PIXEL_TOLERANCE only has to cover 8-bit quantisation.
        model->model = SoLightModel::BASE_COLOR;
        root->addChild(model);
        SoDNA* dna = new SoDNA;
        root->addChild(dna);
        // If setData rejects the pair, this case stops here, before anything is generated or
        // rendered.
        ASSERT_TRUE(setOnePair(dna, c.letter, c.position, c.frame));
        dna->generate();
        setMode(dna, c.mode);
        // Spaces in the case text become dashes in the image name, so "base blocks" becomes
        // "dna-base-blocks".
        QImage const image = renderOffscreen(root, IMAGE_SIZE, QString("dna-") + QString(c.what).replace(' ', '-'));
        // A null image means off-screen rendering failed; probing it would give meaningless
        // failures.
        ASSERT_FALSE(image.isNull());
        for (Probe const& probe : c.probes)
            EXPECT_TRUE(pixelNear(image, toPixelX(probe.x), toPixelY(probe.y), probe.colour, PIXEL_TOLERANCE))
                << probe.what;
        root->unref();
    }
}

// Ten base pairs of a straight B-like fragment: rise 3.4 and twist 36 degrees per base pair.
void setFragment(SoDNA* dna)
{
    // Ten letters give ten base pairs.
    std::string const sequence = "GATTACAGCG";
    std::vector<Vector3<double>> positions;
    std::vector<Quaternion<double>> frames;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        // Pair i sits on the z axis at 3.4 i, so the fragment spans z from 0 to 30.6, with its
        // middle at 15.3.
        positions.emplace_back(0, 0, 3.4 * static_cast<double>(i));
        // Pair i is turned 36 i degrees about z, so the last pair is turned 324 degrees.
        frames.emplace_back(Vector3<double>(0, 0, 1), 36.0 * M_PI / 180.0 * static_cast<double>(i));
    }
    ASSERT_TRUE(dna->setData(sequence, positions, frames, positions, frames, positions, frames));
    dna->generate();
}

TEST(DnaRendering, LitFragmentInEachMode)
{
    struct Case
    {
        char const* name;
        Mode mode;
    } const cases[] = {{"dna-fragment-atoms", Mode::Atoms}, {"dna-fragment-blocks", Mode::BaseBlocks}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SoSeparator* root = new SoSeparator;
        root->ref();
        // The camera is added first but placed only after the fragment is generated, so viewAll
        // can measure the geometry.
        SoPerspectiveCamera* camera = new SoPerspectiveCamera;
        root->addChild(camera);
        SoDirectionalLight* light = new SoDirectionalLight;
        light->direction = SbVec3f(0.3f, 1.0f, -0.3f);
        root->addChild(light);
        SoDNA* dna = new SoDNA;
        root->addChild(dna);
        setFragment(dna);
        setMode(dna, c.mode);
        // The camera stands 40 units out along -y, level with the middle z = 15.3, and looks at it
        // with z up, so the helix axis runs upright in the image.
        camera->position = SbVec3f(0, -40, 15.3f);
        camera->pointAt(SbVec3f(0, 0, 15.3f), SbVec3f(0, 0, 1));
        // viewAll fits the root's bounding box into a 256 x 256 viewport, the same size as the
        // rendered image.
        camera->viewAll(root, SbViewportRegion(256, 256));
        QImage const image = renderOffscreen(root, 256, c.name);
        ASSERT_FALSE(image.isNull());
        // Any pixel that is not exactly black counts as covered, whatever its lit shade.
        int covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                covered += image.pixelColor(x, y) != BACKGROUND;
        // The fragment, framed by the camera, covers a good share of the view.
        EXPECT_GT(covered, image.width() * image.height() / 8);
        root->unref();
    }
}

} // namespace
