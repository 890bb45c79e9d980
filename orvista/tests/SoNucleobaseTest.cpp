// Nucleobase nodes and the ideal base tables: letters, atoms and their elements, mirroring into the
// second strand, the base boxes, appearance setters and empty nodes.
#include <orvista/IdealBases.h>
#include <orvista/SoNucleobase.h>
#include "ApproxCompare.h"

#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <vector>

using mathora::Vector3;

namespace {

using mathora::test::vectorNear;

// Coin keeps translations, sizes and colours in single precision.
constexpr double FLOAT_TOLERANCE = 1e-5;

using Atom = SoNucleobase::Atom;

// The parts of a nucleobase node that a caller sees through Coin.
struct BaseParts
{
    // Child 0 of the node: the switch over all atom separators.
    SoSwitch* atoms;
    // Child 1 of the node: the switch holding the box's translation and cube.
    SoSwitch* boxSwitch;
    SoTranslation* boxTranslation;
    SoCube* box;
};

// Relies on a fixed layout. Child 0 is the atom switch and child 1 the box switch, whose children
// 1 and 2 are the translation and the cube.
BaseParts partsOf(SoNucleobase* node)
{
    SoSwitch* boxSwitch = static_cast<SoSwitch*>(node->getChild(1));
    return {static_cast<SoSwitch*>(node->getChild(0)), boxSwitch, static_cast<SoTranslation*>(boxSwitch->getChild(1)),
            static_cast<SoCube*>(boxSwitch->getChild(2))};
}

// One drawn atom: where it sits and the sphere it is drawn with.
struct DrawnAtom
{
    Vector3<double> position;
    SoSphere* sphere;
    SoMaterial* material;
};

// Each atom is a separator with its translation at child 0 and an element separator at child 1.
// The element separator holds the material at child 0 and the sphere at child 2.
std::vector<DrawnAtom> atomsOf(SoNucleobase* node)
{
    std::vector<DrawnAtom> atoms;
    SoSwitch* atomSwitch = partsOf(node).atoms;
    for (int i = 0; i < atomSwitch->getNumChildren(); ++i) {
        SoSeparator* atom = static_cast<SoSeparator*>(atomSwitch->getChild(i));
        SbVec3f const t = static_cast<SoTranslation*>(atom->getChild(0))->translation.getValue();
        SoSeparator* element = static_cast<SoSeparator*>(atom->getChild(1));
        atoms.push_back({Vector3<double>(t[0], t[1], t[2]), static_cast<SoSphere*>(element->getChild(2)),
                         static_cast<SoMaterial*>(element->getChild(0))});
    }
    return atoms;
}

Vector3<double> toVector(SbVec3f const& v)
{
    return Vector3<double>(v[0], v[1], v[2]);
}

// Holds a reference on a new node for the lifetime of a test.
class HeldBase
{
public:
    // Takes the node's only reference on construction and drops it on destruction. Copying is
    // deleted so that it is dropped exactly once.
    HeldBase(char letter, bool firstStrand) : node(new SoNucleobase(letter, firstStrand)) { node->ref(); }
    ~HeldBase() { node->unref(); }
    HeldBase(HeldBase const&) = delete;
    HeldBase& operator=(HeldBase const&) = delete;
    SoNucleobase* operator->() const { return node; }
    SoNucleobase* get() const { return node; }

private:
    SoNucleobase* node;
};

// Exact indices follow the order A, T, G, C (0 to 3), and complements pair 0 with 1 and 2 with 3.
// Lower-case letters have no exact index but find their complement and colour once upper-cased.
// Any other character gives '\0', -1 or null.
TEST(Nucleobase, LettersIndicesAndComplements)
{
    struct Case
    {
        char letter;
        int index;           // exact letters only
        char complement;     // letter upper-cased first
        int complementIndex; // letter upper-cased first
        int colourRow;       // row of the default colours, letter upper-cased first; -1 for none
    } const cases[] = {
        {'A', 0, 'T', 1, 0},  {'T', 1, 'A', 0, 1},  {'G', 2, 'C', 3, 2},     {'C', 3, 'G', 2, 3},
        {'g', -1, 'C', 3, 2}, {'t', -1, 'A', 0, 1}, {'X', -1, '\0', -1, -1}, {'\0', -1, '\0', -1, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "letter '" << c.letter << "'");
        EXPECT_EQ(SoNucleobase::getBaseIndex(c.letter), c.index);
        EXPECT_EQ(SoNucleobase::isBaseCorrect(c.letter), c.index >= 0);
        EXPECT_EQ(SoNucleobase::getComplement(c.letter), c.complement);
        EXPECT_EQ(SoNucleobase::getComplementIndex(c.letter), c.complementIndex);
        double const* colour = SoNucleobase::getDefColour(c.letter);
        if (c.colourRow < 0)
            EXPECT_EQ(colour, nullptr);
        else
            EXPECT_EQ(colour, SoNucleobase::COLOUR_BASES_DEF[c.colourRow]);
    }
    struct IndexCase
    {
        int i;
        char base, complement;
        int complementIndex;
    } const indexCases[] = {{-1, '\0', '\0', -1}, {0, 'A', 'T', 1}, {1, 'T', 'A', 0},
                            {2, 'G', 'C', 3},     {3, 'C', 'G', 2}, {4, '\0', '\0', -1}};
    // Indices outside 0 to 3 give '\0', -1 and no default colour.
    for (IndexCase const& c : indexCases) {
        SCOPED_TRACE(testing::Message() << "index " << c.i);
        EXPECT_EQ(SoNucleobase::getBase(c.i), c.base);
        EXPECT_EQ(SoNucleobase::getComplement(c.i), c.complement);
        EXPECT_EQ(SoNucleobase::getComplementIndex(c.i), c.complementIndex);
        EXPECT_EQ(SoNucleobase::getDefColour(c.i) != nullptr, c.base != '\0');
    }
    // Valid atoms are 0 to 2; both 3 and -1 are rejected.
    EXPECT_TRUE(SoNucleobase::isAtomCorrect(SoNucleobase::OXYGEN));
    EXPECT_FALSE(SoNucleobase::isAtomCorrect(static_cast<Atom>(3)));
    EXPECT_FALSE(SoNucleobase::isAtomCorrect(static_cast<Atom>(-1)));
}

// The common extent is taken over all four bases' stored coordinates. The expectations compare
// exactly because the bounds are copied straight from the table.
TEST(Nucleobase, CommonExtentLeavesOutTheSugarCarbon)
{
    double xmin, xmax, ymin, ymax;
    SoNucleobase::getAllBasesBB(xmin, xmax, ymin, ymax);
    // Copied from the table: G's N2 and T's C7 bound x, G's N2 and T's C6 bound y. "C1'" (y 5.3895)
    // would raise ymax if it were counted.
    EXPECT_EQ(xmin, -2.952011);
    EXPECT_EQ(xmax, 2.464094);
    EXPECT_EQ(ymin, 0.112605);
    EXPECT_EQ(ymax, 5.069664);
}

// Sphere a is drawn from table row a+1, so row 0 is never drawn. Radii 1, 2 and 3 are set so that
// rounding a sphere's radius and subtracting 1 recovers its element: 0 carbon, 1 nitrogen, 2
// oxygen. Per-element counts add up to the sphere count, for example A: 5+5+0 = 10.
TEST(Nucleobase, OneSphereOfItsElementPerStoredAtomButTheSugarCarbon)
{
    struct Case
    {
        char letter;
        int spheres, carbons, nitrogens, oxygens;
    } const cases[] = {
        {'A', 10, 5, 5, 0}, {'T', 9, 5, 2, 2}, {'G', 11, 5, 5, 1}, {'C', 8, 4, 3, 1}, {'g', 11, 5, 5, 1}, // upper-cased
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "base '" << c.letter << "'");
        HeldBase base(c.letter, true);
        // Distinct radii name each sphere's element.
        base->setAtomRadius(SoNucleobase::CARBON, 1.0);
        base->setAtomRadius(SoNucleobase::NITROGEN, 2.0);
        base->setAtomRadius(SoNucleobase::OXYGEN, 3.0);
        std::vector<DrawnAtom> const atoms = atomsOf(base.get());
        ASSERT_EQ(static_cast<int>(atoms.size()), c.spheres);
        // 'g' is upper-cased here to find the same table rows that the node uses.
        int const b = SoNucleobase::getBaseIndex(static_cast<char>(std::toupper(c.letter)));
        int counts[3] = {0, 0, 0};
        for (int a = 0; a < c.spheres; ++a) {
            double const* stored = idealbases::COORDS[b][a + 1];
            EXPECT_TRUE(
                vectorNear(atoms[a].position, Vector3<double>(stored[0], stored[1], stored[2]), FLOAT_TOLERANCE))
                << idealbases::ATOMS[b][a + 1];
            int const element = static_cast<int>(std::lround(atoms[a].sphere->radius.getValue())) - 1;
            ASSERT_TRUE(element >= 0 && element < 3);
            ++counts[element];
            // The first letter of the stored atom name must agree with the drawn element.
            char const expectedElement = "CNO"[element];
            EXPECT_EQ(idealbases::ATOMS[b][a + 1][0], expectedElement) << idealbases::ATOMS[b][a + 1];
            EXPECT_TRUE(vectorNear(toVector(atoms[a].material->diffuseColor[0]),
                                   Vector3<double>(SoNucleobase::COLOUR_ATOMS_DEF[element]), FLOAT_TOLERANCE));
        }
        EXPECT_EQ(counts[0], c.carbons);
        EXPECT_EQ(counts[1], c.nitrogens);
        EXPECT_EQ(counts[2], c.oxygens);
    }
}

// A second-strand base is the first-strand one with y negated, compared exactly. The same holds
// for the box centre under both extents, while the box height stays equal.
TEST(Nucleobase, SecondStrandBaseIsMirroredInY)
{
    for (char letter : {'A', 'T', 'G', 'C'}) {
        SCOPED_TRACE(letter);
        HeldBase first(letter, true);
        HeldBase second(letter, false);
        std::vector<DrawnAtom> const a = atomsOf(first.get());
        std::vector<DrawnAtom> const b = atomsOf(second.get());
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            Vector3<double> const mirrored(a[i].position[0], -a[i].position[1], a[i].position[2]);
            EXPECT_EQ(b[i].position, mirrored) << "atom " << i + 1;
        }
        for (bool smaller : {false, true}) {
            first->setSmallerPyr(smaller);
            second->setSmallerPyr(smaller);
            SbVec3f const c1 = partsOf(first.get()).boxTranslation->translation.getValue();
            SbVec3f const c2 = partsOf(second.get()).boxTranslation->translation.getValue();
            EXPECT_EQ(c2, SbVec3f(c1[0], -c1[1], c1[2])) << (smaller ? "own extent" : "common extent");
            EXPECT_EQ(partsOf(second.get()).box->height.getValue(), partsOf(first.get()).box->height.getValue());
        }
    }
}

// The width 5.416105 is 2.464094 - (-2.952011), and the centre x is -0.2439585, their midpoint.
// With the common extent, the height is 5.069664 - 0.112605 = 4.957059 and the centre y is
// 2.5911345. The own extent changes only y; T's box spans 2.136825 to 5.069664. Strand 2 negates
// the centre y.
TEST(Nucleobase, BoxesShareTheCommonExtentOrFitTheirOwnBase)
{
    struct Case
    {
        char letter;
        bool firstStrand, smaller;
        double height, centreY; // the box's y size and its centre's y
    } const cases[] = {
        {'A', true, false, 4.957059, 2.5911345},
        {'C', false, false, 4.957059, -2.5911345},
        {'T', true, true, 2.932839, 3.6032445},
        {'T', false, true, 2.932839, -3.6032445},
        // A's own y extent: N1 at 0.558233 to C8 at 4.886554.
        {'A', true, true, 4.328321, 2.7223935},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << (c.firstStrand ? " strand 1" : " strand 2")
                                        << (c.smaller ? ", own extent" : ", common extent"));
        HeldBase base(c.letter, c.firstStrand);
        base->setSmallerPyr(c.smaller);
        EXPECT_EQ(base->isPyrSmaller(), c.smaller);
        BaseParts const parts = partsOf(base.get());
        EXPECT_NEAR(parts.box->width.getValue(), 5.416105, FLOAT_TOLERANCE);
        EXPECT_NEAR(parts.box->height.getValue(), c.height, FLOAT_TOLERANCE);
        EXPECT_NEAR(parts.box->depth.getValue(), SoNucleobase::BASE_HEIGHT_DEF, FLOAT_TOLERANCE);
        EXPECT_TRUE(vectorNear(toVector(parts.boxTranslation->translation.getValue()),
                               Vector3<double>(-0.2439585, c.centreY, 0), FLOAT_TOLERANCE));
    }
}

// A new base shows all its atoms (whichChild -3, Coin's SO_SWITCH_ALL) and hides the box (-1,
// SO_SWITCH_NONE).
TEST(Nucleobase, StartsWithAtomsShownAndBoxHiddenInDefaultColours)
{
    HeldBase base('G', true);
    EXPECT_TRUE(base->areAtomsShown());
    EXPECT_FALSE(base->isBoxShown());
    EXPECT_EQ(partsOf(base.get()).atoms->whichChild.getValue(), -3);
    EXPECT_EQ(partsOf(base.get()).boxSwitch->whichChild.getValue(), -1);
    EXPECT_NEAR(base->getAtomComplexity(), 0.3, FLOAT_TOLERANCE);
    EXPECT_TRUE(vectorNear(base->getBoxColour(), Vector3<double>(0.2, 0.7, 0.1), FLOAT_TOLERANCE));
    for (int k = 0; k < 3; ++k) {
        Atom const atom = static_cast<Atom>(k);
        EXPECT_NEAR(base->getAtomRadius(atom), SoNucleobase::ATOM_R_AMBER[k], FLOAT_TOLERANCE);
        EXPECT_TRUE(
            vectorNear(base->getAtomColour(atom), Vector3<double>(SoNucleobase::COLOUR_ATOMS_DEF[k]), FLOAT_TOLERANCE));
    }
}

// A negative radius or box height is stored as its magnitude. For an atom outside 0 to 2, the
// setters do nothing and the getters answer -1 or (-1, -1, -1). Hiding atoms and showing the box
// flip the two switches between -1 and -3.
TEST(Nucleobase, SettersStoreMagnitudesAndIgnoreBadAtoms)
{
    HeldBase base('C', true);
    Atom const bad = static_cast<Atom>(3);
    base->setAtomRadius(SoNucleobase::CARBON, -2);
    EXPECT_DOUBLE_EQ(base->getAtomRadius(SoNucleobase::CARBON), 2.0);
    base->setAtomRadius(bad, 5);
    EXPECT_EQ(base->getAtomRadius(bad), -1);
    base->setAtomColour(SoNucleobase::OXYGEN, Vector3<double>(0, 0.5, 1));
    base->setAtomColour(bad, Vector3<double>(1, 1, 1));
    EXPECT_TRUE(vectorNear(base->getAtomColour(SoNucleobase::OXYGEN), Vector3<double>(0, 0.5, 1), FLOAT_TOLERANCE));
    EXPECT_EQ(base->getAtomColour(bad), Vector3<double>(-1, -1, -1));
    // The colour reaches every oxygen sphere, ambient and diffuse.
    for (DrawnAtom const& atom : atomsOf(base.get())) {
        // Oxygen spheres are found by the default oxygen radius, which this test leaves unchanged.
        if (atom.sphere->radius.getValue() == static_cast<float>(SoNucleobase::ATOM_R_AMBER[SoNucleobase::OXYGEN])) {
            EXPECT_TRUE(
                vectorNear(toVector(atom.material->diffuseColor[0]), Vector3<double>(0, 0.5, 1), FLOAT_TOLERANCE));
            EXPECT_TRUE(
                vectorNear(toVector(atom.material->ambientColor[0]), Vector3<double>(0, 0.5, 1), FLOAT_TOLERANCE));
        }
    }
    base->setBoxColour(Vector3<double>(0.1, 0.2, 0.3));
    EXPECT_TRUE(vectorNear(base->getBoxColour(), Vector3<double>(0.1, 0.2, 0.3), FLOAT_TOLERANCE));
    base->setAtomComplexity(0.8);
    EXPECT_NEAR(base->getAtomComplexity(), 0.8, FLOAT_TOLERANCE);
    base->setBoxHeight(-3);
    EXPECT_DOUBLE_EQ(base->getBoxHeight(), 3.0);
    base->showAtoms(false);
    base->showBox(true);
    EXPECT_FALSE(base->areAtomsShown());
    EXPECT_TRUE(base->isBoxShown());
    EXPECT_EQ(partsOf(base.get()).atoms->whichChild.getValue(), -1);
    EXPECT_EQ(partsOf(base.get()).boxSwitch->whichChild.getValue(), -3);
}

// A node made through the type system, with no letter, and a node for 'X' both have no children.
// Every setter leaves them empty, and the getters give -1, (-1, -1, -1) or false. The one
// exception is isPyrSmaller, which reads true after setSmallerPyr(true).
TEST(Nucleobase, AnUnknownLetterGivesAnEmptyNodeThatAnswersWithSentinels)
{
    SoNucleobase* made = static_cast<SoNucleobase*>(SoNucleobase::getClassTypeId().createInstance());
    made->ref();
    HeldBase unknown('X', true);
    for (SoNucleobase* node : {made, unknown.get()}) {
        EXPECT_EQ(node->getNumChildren(), 0);
        node->setAtomRadius(SoNucleobase::CARBON, 2);
        node->setAtomColour(SoNucleobase::CARBON, Vector3<double>(1, 1, 1));
        node->setBoxColour(Vector3<double>(1, 1, 1));
        node->setAtomComplexity(0.5);
        node->setBoxHeight(2);
        node->showAtoms(true);
        node->showBox(true);
        node->setSmallerPyr(true);
        EXPECT_EQ(node->getAtomRadius(SoNucleobase::CARBON), -1);
        EXPECT_EQ(node->getAtomColour(SoNucleobase::CARBON), Vector3<double>(-1, -1, -1));
        EXPECT_EQ(node->getBoxColour(), Vector3<double>(-1, -1, -1));
        EXPECT_EQ(node->getAtomComplexity(), -1);
        EXPECT_EQ(node->getBoxHeight(), -1);
        EXPECT_FALSE(node->areAtomsShown());
        EXPECT_FALSE(node->isBoxShown());
        EXPECT_TRUE(node->isPyrSmaller());
        EXPECT_EQ(node->getNumChildren(), 0);
    }
    made->unref();
}

// The purines A and G (indices 0 and 2) list nine ring atoms, and the pyrimidines list six. ORDER
// holds row indices into ATOMS in ring order. Each base has twelve table slots, and those past
// NUM_ATOMS hold an empty name and zero coordinates.
TEST(IdealBases, RingOrdersNameTheRingAtoms)
{
    char const* const purineRing[] = {"C4", "N3", "C2", "N1", "C6", "C5", "N7", "C8", "N9"};
    char const* const pyrimidineRing[] = {"N1", "C2", "N3", "C4", "C5", "C6"};
    for (int b = 0; b < 4; ++b) {
        bool const purine = b == 0 || b == 2;
        ASSERT_EQ(idealbases::NUM_ORDER[b], purine ? 9 : 6);
        for (int k = 0; k < idealbases::NUM_ORDER[b]; ++k)
            EXPECT_STREQ(idealbases::ATOMS[b][idealbases::ORDER[b][k]], purine ? purineRing[k] : pyrimidineRing[k])
                << idealbases::BASES[b] << " ring atom " << k;
        // Unused slots of the tables are zero.
        for (int a = idealbases::NUM_ATOMS[b]; a < 12; ++a) {
            EXPECT_STREQ(idealbases::ATOMS[b][a], "");
            EXPECT_EQ(Vector3<double>(idealbases::COORDS[b][a]), Vector3<double>(0, 0, 0));
        }
    }
}

} // namespace
