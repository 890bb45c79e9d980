// DNA nodes: sequence and data checks, the instanced scene built per base pair, its rebuild and
// release, and appearance settings reaching all eight nucleobases.
#include <orvista/SoDNA.h>
#include <orvista/SoNucleobase.h>
#include "ApproxCompare.h"

#include <mathora/Quaternion.h>

#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using mathora::Quaternion;
using mathora::Vector3;

namespace {

using mathora::test::vectorNear;

// Coin keeps translations, rotations, sizes and colours in single precision.
constexpr double FLOAT_TOLERANCE = 1e-5;

// Per-base-pair data of an ideal straight fragment: rise 3.4 along z and a twist of 36 degrees per
// base pair; both bases share the pair's frame (the second is mirrored by its node).
struct DnaData
{
    // Parallel arrays, one entry per letter of sequence; setData refuses data whose lengths
    // disagree, as the cases below show.
    std::string sequence;
    std::vector<Vector3<double>> bpPositions, base1Positions, base2Positions;
    std::vector<Quaternion<double>> bpFrames, base1Frames, base2Frames;

    // Passes the arrays in setData's order: sequence, base-pair positions and frames, then strand
    // 1 and strand 2 positions and frames; returns whether setData accepted them.
    bool setInto(SoDNA* dna) const
    {
        return dna->setData(sequence, bpPositions, bpFrames, base1Positions, base1Frames, base2Positions, base2Frames);
    }
};

// For letter i the pair sits at (0, 0, 3.4 i) turned 36 i degrees about z, e.g. i = 2 gives (0, 0,
// 6.8) and 72 degrees; base 1 lies 0.1 along +x and base 2 0.1 along -x, both in the pair's frame.
// An empty sequence gives empty arrays.
DnaData straightDna(std::string const& sequence)
{
    DnaData data;
    data.sequence = sequence;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        Vector3<double> const position(0, 0, 3.4 * static_cast<double>(i));
        Quaternion<double> const frame(Vector3<double>(0, 0, 1), 36.0 * M_PI / 180.0 * static_cast<double>(i));
        data.bpPositions.push_back(position);
        data.base1Positions.push_back(position + Vector3<double>(0.1, 0, 0));
        data.base2Positions.push_back(position - Vector3<double>(0.1, 0, 0));
        data.bpFrames.push_back(frame);
        data.base1Frames.push_back(frame);
        data.base2Frames.push_back(frame);
    }
    return data;
}

// Holds a reference on a new DNA node for the lifetime of a test.
class HeldDna
{
public:
    // The ref taken here keeps the node alive through the test; the destructor's unref destroys it
    // once nothing else holds it. Copying is deleted so each ref is matched by exactly one unref.
    HeldDna() : node(new SoDNA) { node->ref(); }
    ~HeldDna() { node->unref(); }
    HeldDna(HeldDna const&) = delete;
    HeldDna& operator=(HeldDna const&) = delete;
    SoDNA* operator->() const { return node; }
    SoDNA* get() const { return node; }

private:
    SoDNA* node;
};

// Child 0 of the node is the switch of placed base-pair boxes, child 1 the separator of placed
// bases.
SoSwitch* bpSwitchOf(SoDNA* dna)
{
    return static_cast<SoSwitch*>(dna->getChild(0));
}
SoSeparator* basesOf(SoDNA* dna)
{
    return static_cast<SoSeparator*>(dna->getChild(1));
}

// A placed node: a separator [transform, node].
SoTransform* transformOf(SoNode* placed)
{
    // Child 0 of a placed separator is its transform and child 1 the shared content.
    return static_cast<SoTransform*>(static_cast<SoSeparator*>(placed)->getChild(0));
}
SoNode* contentOf(SoNode* placed)
{
    return static_cast<SoSeparator*>(placed)->getChild(1);
}
SoNucleobase* baseOf(SoNode* placed)
{
    return static_cast<SoNucleobase*>(contentOf(placed));
}

// The eight nucleobase nodes, reached through the scene of a generated "ATGC".
std::vector<SoNucleobase*> allBasesOf(SoDNA* dna)
{
    // A set collapses the shared nodes; ATGC puts A, T, G and C on strand 1 and their complements
    // on strand 2, eight placements of eight distinct nodes. The vector comes out in pointer
    // order, not scene order.
    std::set<SoNucleobase*> found;
    SoSeparator* bases = basesOf(dna);
    for (int i = 0; i < bases->getNumChildren(); ++i)
        found.insert(baseOf(bases->getChild(i)));
    return std::vector<SoNucleobase*>(found.begin(), found.end());
}

SoCube* bpBoxOf(SoDNA* dna)
{
    // Content of the first placed base pair; within it child 1 is the centring translation and
    // child 2 the box.
    SoSeparator* bp = static_cast<SoSeparator*>(contentOf(bpSwitchOf(dna)->getChild(0)));
    return static_cast<SoCube*>(bp->getChild(2));
}

void expectTransform(SoTransform* transform, Vector3<double> const& position, Quaternion<double> const& frame)
{
    SbVec3f const t = transform->translation.getValue();
    EXPECT_TRUE(vectorNear(Vector3<double>(t[0], t[1], t[2]), position, FLOAT_TOLERANCE));
    // SbRotation gives x, y, z, w, compared component by component with frame[k], so the
    // quaternion's indexing has to follow the same order.
    float const* q = transform->rotation.getValue().getValue(); // x, y, z, w
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(q[k], frame[k], FLOAT_TOLERANCE) << "quaternion component " << k;
}

TEST(SoDNA, SequenceCheckNamesTheFirstWrongLetter)
{
    struct Case
    {
        char const* sequence;
        int result;
    } const cases[] = {{"", 0}, {"ATGC", 0}, {"ATXG", 3}, {"atgc", 1}, {"GATTACAn", 8}, {"AT GC", 3}};
    for (Case const& c : cases)
        EXPECT_EQ(SoDNA::isSequenceCorrect(c.sequence), c.result) << '"' << c.sequence << '"';
}

TEST(SoDNA, SetDataAcceptsOnlyConsistentFramedSequences)
{
    // Scalar part 1.5 with zero vector part, so its norm is 1.5.
    Quaternion<double> const long_(0, 0, 0, 1.5);
    Quaternion<double> const nan(std::numeric_limits<double>::quiet_NaN(), 0, 0, 1);
    struct Case
    {
        char const* what;
        DnaData data;
        bool accepted;
    };
    std::vector<Case> cases;
    cases.push_back({"ten base pairs", straightDna("ATGCATGCAA"), true});
    cases.push_back({"nothing at all", straightDna(""), true});
    cases.push_back({"lower-case letters", straightDna("atgc"), false});
    cases.push_back({"a letter outside ATGC", straightDna("ATNC"), false});
    {
        DnaData d = straightDna("ATGCATGCAA");
        // Leaves nine strand-2 frames for ten letters.
        d.base2Frames.pop_back();
        cases.push_back({"ten letters and nine strand-2 frames", d, false});
    }
    {
        DnaData d = straightDna("ATG");
        // Four base-pair positions for three letters.
        d.bpPositions.push_back(Vector3<double>());
        cases.push_back({"a base-pair position too many", d, false});
    }
    {
        DnaData d = straightDna("A");
        d.bpFrames[0] = long_;
        d.base1Frames[0] = long_;
        cases.push_back({"one base pair with frames of norm 1.5 (a single frame is not checked)", d, true});
    }
    {
        DnaData d = straightDna("AT");
        d.base1Frames[1] = long_;
        cases.push_back({"two base pairs, a strand-1 frame of norm 1.5", d, false});
    }
    {
        DnaData d = straightDna("GC");
        d.bpFrames[0] = nan;
        cases.push_back({"a NaN base-pair frame", d, false});
    }
    // Each case runs on a fresh node, so a refused case checks a node that never held data.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        HeldDna dna;
        EXPECT_EQ(c.data.setInto(dna.get()), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dna->getSequence(), c.data.sequence);
            EXPECT_EQ(dna->getNumBP(), static_cast<int>(c.data.sequence.size()));
            // Accepted arrays come back equal to what was passed.
            EXPECT_EQ(dna->getRAvg(), c.data.bpPositions);
            EXPECT_EQ(dna->getQ2(), c.data.base2Frames);
        } else {
            // A refusal leaves the count at zero and all six arrays empty.
            EXPECT_EQ(dna->getNumBP(), 0);
            for (auto const* positions : {&dna->getRAvg(), &dna->getR1(), &dna->getR2()})
                EXPECT_TRUE(positions->empty());
            for (auto const* frames : {&dna->getQAvg(), &dna->getQ1(), &dna->getQ2()})
                EXPECT_TRUE(frames->empty());
        }
    }
}

TEST(SoDNA, RefusedDataEmptiesTheSceneAtTheNextGenerate)
{
    HeldDna dna;
    ASSERT_TRUE(straightDna("GATC").setInto(dna.get()));
    dna->generate();
    EXPECT_EQ(bpSwitchOf(dna.get())->getNumChildren(), 4);
    // The x in "GAxC" is refused, and the earlier accepted data no longer counts: the next
    // generate builds from nothing.
    EXPECT_FALSE(straightDna("GAxC").setInto(dna.get()));
    // setData alone does not touch the scene.
    EXPECT_EQ(bpSwitchOf(dna.get())->getNumChildren(), 4);
    dna->generate();
    // Both the base-pair switch and the base separator end up empty.
    EXPECT_EQ(bpSwitchOf(dna.get())->getNumChildren(), 0);
    EXPECT_EQ(basesOf(dna.get())->getNumChildren(), 0);
}

TEST(SoDNA, EachBasePairPlacesSharedNodesAtItsThreeFrames)
{
    HeldDna dna;
    DnaData const data = straightDna("ATGCAG");
    ASSERT_TRUE(data.setInto(dna.get()));
    dna->generate();
    int const n = dna->getNumBP();
    SoSwitch* bpSwitch = bpSwitchOf(dna.get());
    SoSeparator* bases = basesOf(dna.get());
    ASSERT_EQ(bpSwitch->getNumChildren(), n);
    // Two placed bases per pair: child 2 i on strand 1 and child 2 i + 1 on strand 2.
    ASSERT_EQ(bases->getNumChildren(), 2 * n);
    std::set<SoNode*> bpContents, strand1Nodes, strand2Nodes;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "base pair " << i << " '" << data.sequence[i] << "'");
        expectTransform(transformOf(bpSwitch->getChild(i)), data.bpPositions[i], data.bpFrames[i]);
        expectTransform(transformOf(bases->getChild(2 * i)), data.base1Positions[i], data.base1Frames[i]);
        expectTransform(transformOf(bases->getChild(2 * i + 1)), data.base2Positions[i], data.base2Frames[i]);
        bpContents.insert(contentOf(bpSwitch->getChild(i)));
        SoNucleobase* base1 = baseOf(bases->getChild(2 * i));
        SoNucleobase* base2 = baseOf(bases->getChild(2 * i + 1));
        strand1Nodes.insert(base1);
        strand2Nodes.insert(base2);
        // Each node is told apart by its default box colour and by the side of the pair it lies on.
        int const b = SoNucleobase::getBaseIndex(data.sequence[i]);
        int const c = SoNucleobase::getComplementIndex(b);
        EXPECT_TRUE(
            vectorNear(base1->getBoxColour(), Vector3<double>(SoNucleobase::COLOUR_BASES_DEF[b]), FLOAT_TOLERANCE))
            << "strand 1";
        EXPECT_TRUE(
            vectorNear(base2->getBoxColour(), Vector3<double>(SoNucleobase::COLOUR_BASES_DEF[c]), FLOAT_TOLERANCE))
            << "strand 2";
        // In each nucleobase child 1 is a switch whose child 1 is a translation; its y is positive
        // on strand 1 and negative on strand 2.
        SoTranslation* side1 = static_cast<SoTranslation*>(static_cast<SoSwitch*>(base1->getChild(1))->getChild(1));
        SoTranslation* side2 = static_cast<SoTranslation*>(static_cast<SoSwitch*>(base2->getChild(1))->getChild(1));
        EXPECT_GT(side1->translation.getValue()[1], 0.0f);
        EXPECT_LT(side2->translation.getValue()[1], 0.0f);
    }
    // Only one base-pair box and one node per letter and strand exist.
    EXPECT_EQ(bpContents.size(), 1u);
    EXPECT_EQ(strand1Nodes.size(), 4u);
    EXPECT_EQ(strand2Nodes.size(), 4u);
    for (SoNode* node : strand1Nodes)
        EXPECT_EQ(strand2Nodes.count(node), 0u);
}

TEST(SoDNA, RebuildingReleasesTheOldTransforms)
{
    HeldDna dna;
    ASSERT_TRUE(straightDna("AC").setInto(dna.get()));
    dna->generate();
    SoTransform* old = transformOf(bpSwitchOf(dna.get())->getChild(0));
    // The extra ref keeps the transform alive across the rebuild; while the scene also holds it
    // the count exceeds 1.
    old->ref();
    EXPECT_GT(old->getRefCount(), 1);
    // Rebuilding with the same data gives two pairs and four bases again, placed with new
    // transforms.
    dna->generate();
    EXPECT_EQ(bpSwitchOf(dna.get())->getNumChildren(), 2);
    EXPECT_EQ(basesOf(dna.get())->getNumChildren(), 4);
    EXPECT_EQ(old->getRefCount(), 1); // only this test holds it now
    old->unref();

    // A plain pointer this time, so destruction through unref can be checked.
    SoDNA* second = new SoDNA;
    second->ref();
    ASSERT_TRUE(straightDna("T").setInto(second));
    second->generate();
    // Child 1 of the bases is the strand-2 placement of the only pair.
    SoTransform* ofSecond = transformOf(basesOf(second)->getChild(1));
    ofSecond->ref();
    // Dropping the last reference to the node destroys it.
    second->unref();
    EXPECT_EQ(ofSecond->getRefCount(), 1); // the destroyed node released it
    ofSecond->unref();
}

TEST(SoDNA, BasePairBoxSpansBothMirroredHalves)
{
    HeldDna dna;
    ASSERT_TRUE(straightDna("G").setInto(dna.get()));
    dna->generate();
    SoCube* box = bpBoxOf(dna.get());
    // The same width 5.416105 appears for the base boxes in the smaller-pyrimidine test, and the
    // depth follows the box height, 3 after setBoxHeight in the appearance test.
    EXPECT_NEAR(box->width.getValue(), 5.416105, FLOAT_TOLERANCE);
    EXPECT_NEAR(box->height.getValue(), 10.139328, FLOAT_TOLERANCE);
    EXPECT_NEAR(box->depth.getValue(), 1.5, FLOAT_TOLERANCE);
    SoSeparator* bp = static_cast<SoSeparator*>(contentOf(bpSwitchOf(dna.get())->getChild(0)));
    SbVec3f const centre = static_cast<SoTranslation*>(bp->getChild(1))->translation.getValue();
    // The box is centred by an x shift only.
    EXPECT_TRUE(vectorNear(Vector3<double>(centre[0], centre[1], centre[2]), Vector3<double>(-0.2439585, 0, 0),
                           FLOAT_TOLERANCE));
    // Defaults: white base-pair boxes, base-pair boxes and atoms shown, base boxes hidden.
    EXPECT_TRUE(vectorNear(dna->getBasepairColour(), Vector3<double>(1, 1, 1), FLOAT_TOLERANCE));
    EXPECT_TRUE(dna->areBasePairBoxesShown());
    EXPECT_TRUE(dna->areAtomsShown());
    EXPECT_FALSE(dna->areBaseBoxesShown());
}

TEST(SoDNA, AppearanceReachesAllEightBases)
{
    HeldDna dna;
    ASSERT_TRUE(straightDna("ATGC").setInto(dna.get()));
    dna->generate();
    std::vector<SoNucleobase*> const bases = allBasesOf(dna.get());
    ASSERT_EQ(bases.size(), 8u);
    Vector3<double> const violet(0.5, 0, 1);
    // Each setter on the DNA node reaches all eight bases; the negative radius and height are
    // stored as their absolute values 0.5 and 3.
    dna->setAtomColour(SoNucleobase::NITROGEN, violet);
    dna->setAtomRadius(SoNucleobase::OXYGEN, -0.5);
    dna->setAtomComplexity(0.9);
    dna->showAtoms(false);
    dna->showBaseBoxes(true);
    dna->setBoxHeight(-3);
    for (SoNucleobase* base : bases) {
        EXPECT_TRUE(vectorNear(base->getAtomColour(SoNucleobase::NITROGEN), violet, FLOAT_TOLERANCE));
        EXPECT_DOUBLE_EQ(base->getAtomRadius(SoNucleobase::OXYGEN), 0.5);
        EXPECT_NEAR(base->getAtomComplexity(), 0.9, FLOAT_TOLERANCE);
        EXPECT_FALSE(base->areAtomsShown());
        EXPECT_TRUE(base->isBoxShown());
        EXPECT_DOUBLE_EQ(base->getBoxHeight(), 3.0);
    }
    EXPECT_TRUE(vectorNear(dna->getAtomColour(SoNucleobase::NITROGEN), violet, FLOAT_TOLERANCE));
    EXPECT_DOUBLE_EQ(dna->getAtomRadius(SoNucleobase::OXYGEN), 0.5);
    EXPECT_NEAR(dna->getAtomComplexity(), 0.9, FLOAT_TOLERANCE);
    EXPECT_FALSE(dna->areAtomsShown());
    EXPECT_TRUE(dna->areBaseBoxesShown());
    EXPECT_DOUBLE_EQ(dna->getBoxHeight(), 3.0);
    // The base-pair box depth follows the box height.
    EXPECT_DOUBLE_EQ(bpBoxOf(dna.get())->depth.getValue(), 3.0);

    // A bad atom changes nothing and answers with the sentinel.
    SoNucleobase::Atom const bad = static_cast<SoNucleobase::Atom>(7);
    dna->setAtomColour(bad, Vector3<double>(1, 1, 1));
    dna->setAtomRadius(bad, 9);
    EXPECT_EQ(dna->getAtomColour(bad), Vector3<double>(-1, -1, -1));
    EXPECT_EQ(dna->getAtomRadius(bad), -1);

    dna->showBasePairBoxes(false);
    EXPECT_FALSE(dna->areBasePairBoxesShown());
    // whichChild -1 is Coin's SO_SWITCH_NONE, so no base-pair box is drawn.
    EXPECT_EQ(bpSwitchOf(dna.get())->whichChild.getValue(), -1);
    dna->setBasepairColour(Vector3<double>(0.3, 0.3, 0.3));
    EXPECT_TRUE(vectorNear(dna->getBasepairColour(), Vector3<double>(0.3, 0.3, 0.3), FLOAT_TOLERANCE));
}

TEST(SoDNA, SmallerPyrimidineBoxesLeaveTheBasePairBox)
{
    HeldDna dna;
    ASSERT_TRUE(straightDna("ATGC").setInto(dna.get()));
    dna->generate();
    SoCube* bpBox = bpBoxOf(dna.get());
    float const bpHeight = bpBox->height.getValue();
    // Only the base boxes change: the base-pair box keeps its height and every base's box drops
    // below 4.957059 while keeping width 5.416105.
    dna->setSmallerPyr(true);
    EXPECT_TRUE(dna->isPyrSmaller());
    EXPECT_EQ(bpBox->height.getValue(), bpHeight);
    for (SoNucleobase* base : allBasesOf(dna.get())) {
        EXPECT_TRUE(base->isPyrSmaller());
        // Child 1 of the base is its box switch, whose child 2 is the box.
        SoCube* box = static_cast<SoCube*>(static_cast<SoSwitch*>(base->getChild(1))->getChild(2));
        EXPECT_LT(box->height.getValue(), 4.957059f);
        EXPECT_NEAR(box->width.getValue(), 5.416105, FLOAT_TOLERANCE);
    }
}

TEST(SoDNA, BaseColoursFollowExactLettersOnBothStrands)
{
    HeldDna dna;
    ASSERT_TRUE(straightDna("GC").setInto(dna.get()));
    dna->generate();
    Vector3<double> const pink(1, 0.5, 0.5);
    // Colours go by upper-case letter only, so C keeps (1, 0.9, 0), and an unknown letter answers
    // the sentinel.
    dna->setBaseColour('G', pink);
    dna->setBaseColour('c', Vector3<double>(0, 0, 0)); // lower case: ignored
    EXPECT_TRUE(vectorNear(dna->getBaseColour('G'), pink, FLOAT_TOLERANCE));
    EXPECT_TRUE(vectorNear(dna->getBaseColour('C'), Vector3<double>(1, 0.9, 0), FLOAT_TOLERANCE));
    EXPECT_EQ(dna->getBaseColour('x'), Vector3<double>(-1, -1, -1));
    // Base pair 0 is G on strand 1; base pair 1 has its G on strand 2.
    SoSeparator* bases = basesOf(dna.get());
    // Child 0 is the G of pair 0 on strand 1 and child 3 the G of pair 1 on strand 2, both pink;
    // child 1, the C of pair 0, keeps C's colour.
    EXPECT_TRUE(vectorNear(baseOf(bases->getChild(0))->getBoxColour(), pink, FLOAT_TOLERANCE));
    EXPECT_TRUE(vectorNear(baseOf(bases->getChild(3))->getBoxColour(), pink, FLOAT_TOLERANCE));
    EXPECT_TRUE(vectorNear(baseOf(bases->getChild(1))->getBoxColour(), Vector3<double>(1, 0.9, 0), FLOAT_TOLERANCE));
}

} // namespace
