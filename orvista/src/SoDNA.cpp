/*
 * Builds a DNA scene in which each base pair gets a transform that places a shared base-pair box
 * under a switch, plus two transforms that place one of four shared nucleobase nodes and one of
 * four complementary ones. setData stores the sequence and six parallel arrays of positions and
 * frames, and checkData keeps them only if all sizes match, every letter is valid and each
 * position/frame list passes isDataCorrect. generate then rebuilds the graph from the stored data,
 * so it should follow a successful setData. The eight nucleobase nodes are shared by every pair,
 * so each appearance setter changes all eight, while the getters read bases[0].
 */
#include <orvista/SoDNA.h>

#include <orvista/CreateMaterial.h>
#include "MaterialColour.h"
#include <orvista/RodData.h>

#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoTranslation.h>

#include <cmath>

using mathora::Quaternion;
using mathora::Vector3;

namespace {

// The position becomes the translation, and the four quaternion components go to the rotation in
// their stored order, all narrowed to float.
NodeRef<SoTransform> newTransform(Vector3<double> const& position, Quaternion<double> const& frame)
{
    NodeRef<SoTransform> transform(new SoTransform);
    transform->translation.setValue(static_cast<float>(position[0]), static_cast<float>(position[1]),
                                    static_cast<float>(position[2]));
    transform->rotation.setValue(static_cast<float>(frame[0]), static_cast<float>(frame[1]),
                                 static_cast<float>(frame[2]), static_cast<float>(frame[3]));
    return transform;
}

// The separator keeps the transform local to its one node. The same node may sit under many such
// groups, so a change to a shared node shows at every pair.
SoSeparator* placed(SoTransform* transform, SoNode* node)
{
    SoSeparator* group = new SoSeparator;
    group->addChild(transform);
    group->addChild(node);
    return group;
}

} // namespace

SO_NODE_SOURCE(SoDNA);

double const SoDNA::COLOUR_BP_DEF[3] = {1, 1, 1};

void SoDNA::initClass()
{
    SO_NODE_INIT_CLASS(SoDNA, SoSeparator, "SoSeparator");
}

// Returns the 1-based position of the first letter that isBaseCorrect rejects, or 0 when all
// letters pass, as an empty sequence does. For example, "ACXG" gives 3 if X is rejected.
int SoDNA::isSequenceCorrect(std::string sequence)
{
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        if (!SoNucleobase::isBaseCorrect(sequence[i]))
            return static_cast<int>(i + 1);
    }
    return 0;
}

SoDNA::SoDNA()
{
    SO_NODE_CONSTRUCTOR(SoDNA);
    Vector3<double> const white(COLOUR_BP_DEF);
    bpMaterial.reset(createMaterial(white, white, Vector3<double>(0, 0, 0)));
    for (int i = 0; i < 4; ++i) {
        // bases[i] and complementaryBases[i] hold the same letter getBase(i) and differ only in
        // the constructor's second argument.
        bases[i].reset(new SoNucleobase(SoNucleobase::getBase(i), true));
        complementaryBases[i].reset(new SoNucleobase(SoNucleobase::getBase(i), false));
    }
    // This must come after the bases are created, because createBP reads bases[0]'s box height for
    // the pair box's depth.
    createBP();
    bpSwitch.reset(new SoSwitch);
    bpSwitch->whichChild = SO_SWITCH_ALL;
    basesSeparator.reset(new SoSeparator);
    addChild(bpSwitch);
    addChild(basesSeparator);
}

SoDNA::~SoDNA() = default;

void SoDNA::createBP()
{
    double xmin, xmax, ymin, ymax;
    SoNucleobase::getAllBasesBB(xmin, xmax, ymin, ymax);
    SoTranslation* translation = new SoTranslation;
    // The box is centred on the bases' x range. For example, xmin = -1 and xmax = 3 give a
    // translation of 1 and a width of 4.
    translation->translation.setValue(static_cast<float>((xmin + xmax) / 2), 0.0f, 0.0f);
    bpBox.reset(new SoCube);
    bpBox->width = static_cast<float>(xmax - xmin);
    // The box spans both mirrored bases, symmetric about y = 0.
    bpBox->height = static_cast<float>(2 * ymax);
    // The depth follows the bases' box height, and setBoxHeight later keeps the two in step.
    bpBox->depth = static_cast<float>(bases[0]->getBoxHeight());
    bpSeparator.reset(new SoSeparator);
    bpSeparator->addChild(bpMaterial);
    bpSeparator->addChild(translation);
    bpSeparator->addChild(bpBox);
}

bool SoDNA::setData(std::string const& sequence, std::vector<Vector3<double>> const& bpPositions,
                    std::vector<Quaternion<double>> const& bpFrames, std::vector<Vector3<double>> const& base1Positions,
                    std::vector<Quaternion<double>> const& base1Frames,
                    std::vector<Vector3<double>> const& base2Positions,
                    std::vector<Quaternion<double>> const& base2Frames)
{
    this->sequence = sequence;
    this->bpPositions = bpPositions;
    this->bpFrames = bpFrames;
    this->base1Positions = base1Positions;
    this->base1Frames = base1Frames;
    this->base2Positions = base2Positions;
    this->base2Frames = base2Frames;
    return checkData();
}

bool SoDNA::checkData()
{
    std::size_t const n = sequence.size();
    bool const sizesMatch = bpPositions.size() == n && bpFrames.size() == n && base1Positions.size() == n
                            && base1Frames.size() == n && base2Positions.size() == n && base2Frames.size() == n;
    // A mismatch in any array length, an invalid letter or a failed frame check rejects the whole
    // set.
    if (sizesMatch && isSequenceCorrect(sequence) == 0 && isDataCorrect(bpPositions, bpFrames, FRAME_TOLERANCE)
        && isDataCorrect(base1Positions, base1Frames, FRAME_TOLERANCE)
        && isDataCorrect(base2Positions, base2Frames, FRAME_TOLERANCE))
        return true;
    // Rejected data is not kept and the previous data is not restored: all seven members end
    // empty, so getNumBP returns 0 and generate builds nothing.
    clearData();
    return false;
}

void SoDNA::clearData()
{
    sequence.clear();
    bpPositions.clear();
    bpFrames.clear();
    base1Positions.clear();
    base1Frames.clear();
    base2Positions.clear();
    base2Frames.clear();
}

void SoDNA::clear()
{
    // Only scene nodes and transforms are dropped here; the stored sequence and arrays remain for
    // the next generate.
    bpSwitch->removeAllChildren();
    basesSeparator->removeAllChildren();
    avgTransforms.clear();
    transforms1.clear();
    transforms2.clear();
}

void SoDNA::generate()
{
    clear();
    std::size_t const n = bpPositions.size();
    avgTransforms.resize(n);
    transforms1.resize(n);
    transforms2.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The letter chooses the first strand's node and its complement index chooses the
        // second's. Letters are used as indices directly, which relies on checkData having
        // accepted them.
        int const b = SoNucleobase::getBaseIndex(sequence[i]);
        int const c = SoNucleobase::getComplementIndex(b);
        avgTransforms[i] = newTransform(bpPositions[i], bpFrames[i]);
        transforms1[i] = newTransform(base1Positions[i], base1Frames[i]);
        transforms2[i] = newTransform(base2Positions[i], base2Frames[i]);
        // Every pair shares bpSeparator, so one material and one box serve all pairs, and bpSwitch
        // shows or hides them together.
        bpSwitch->addChild(placed(avgTransforms[i], bpSeparator));
        basesSeparator->addChild(placed(transforms1[i], bases[b]));
        basesSeparator->addChild(placed(transforms2[i], complementaryBases[c]));
    }
}

std::string const& SoDNA::getSequence() const
{
    return sequence;
}
std::vector<Vector3<double>> const& SoDNA::getRAvg() const
{
    return bpPositions;
}
std::vector<Quaternion<double>> const& SoDNA::getQAvg() const
{
    return bpFrames;
}
std::vector<Vector3<double>> const& SoDNA::getR1() const
{
    return base1Positions;
}
std::vector<Quaternion<double>> const& SoDNA::getQ1() const
{
    return base1Frames;
}
std::vector<Vector3<double>> const& SoDNA::getR2() const
{
    return base2Positions;
}
std::vector<Quaternion<double>> const& SoDNA::getQ2() const
{
    return base2Frames;
}

int SoDNA::getNumBP() const
{
    return static_cast<int>(sequence.size());
}

std::vector<SoNucleobase*> SoDNA::allBases() const
{
    return {bases[0],
            bases[1],
            bases[2],
            bases[3],
            complementaryBases[0],
            complementaryBases[1],
            complementaryBases[2],
            complementaryBases[3]};
}

void SoDNA::setAtomColour(SoNucleobase::Atom atom, Vector3<double> const& colour)
{
    for (SoNucleobase* base : allBases())
        base->setAtomColour(atom, colour);
}

Vector3<double> SoDNA::getAtomColour(SoNucleobase::Atom atom) const
{
    // Only bases[0] is read, since the setters above give all eight shared nodes the same value.
    return bases[0]->getAtomColour(atom);
}

void SoDNA::setAtomRadius(SoNucleobase::Atom atom, double r)
{
    for (SoNucleobase* base : allBases())
        base->setAtomRadius(atom, r);
}

double SoDNA::getAtomRadius(SoNucleobase::Atom atom) const
{
    return bases[0]->getAtomRadius(atom);
}

void SoDNA::setAtomComplexity(double complexity)
{
    for (SoNucleobase* base : allBases())
        base->setAtomComplexity(complexity);
}

double SoDNA::getAtomComplexity() const
{
    return bases[0]->getAtomComplexity();
}

void SoDNA::showAtoms(bool show)
{
    for (SoNucleobase* base : allBases())
        base->showAtoms(show);
}

bool SoDNA::areAtomsShown() const
{
    return bases[0]->areAtomsShown();
}

void SoDNA::showBaseBoxes(bool show)
{
    for (SoNucleobase* base : allBases())
        base->showBox(show);
}

bool SoDNA::areBaseBoxesShown() const
{
    return bases[0]->isBoxShown();
}

void SoDNA::setSmallerPyr(bool smaller)
{
    for (SoNucleobase* base : allBases())
        base->setSmallerPyr(smaller);
}

bool SoDNA::isPyrSmaller() const
{
    return bases[0]->isPyrSmaller();
}

void SoDNA::setBaseColour(char base, Vector3<double> colour)
{
    int const i = SoNucleobase::getBaseIndex(base);
    // Letters without a base index are ignored.
    if (i < 0)
        return;
    bases[i]->setBoxColour(colour);
    // Both strand nodes for this letter get the colour, so colour follows the letter wherever it
    // appears, on either strand.
    complementaryBases[i]->setBoxColour(colour);
}

Vector3<double> SoDNA::getBaseColour(char base) const
{
    int const i = SoNucleobase::getBaseIndex(base);
    // An unknown letter yields (-1, -1, -1) instead of a colour.
    return i < 0 ? Vector3<double>(-1, -1, -1) : bases[i]->getBoxColour();
}

void SoDNA::setBasepairColour(Vector3<double> const& colour)
{
    setMaterialColour(bpMaterial, colour);
}

Vector3<double> SoDNA::getBasepairColour() const
{
    return getMaterialColour(bpMaterial);
}

void SoDNA::showBasePairBoxes(bool show)
{
    bpSwitch->whichChild = show ? SO_SWITCH_ALL : SO_SWITCH_NONE;
}

bool SoDNA::areBasePairBoxesShown() const
{
    // Only SO_SWITCH_ALL counts as shown, the value that showBasePairBoxes(true) and the
    // constructor set.
    return bpSwitch->whichChild.getValue() == SO_SWITCH_ALL;
}

void SoDNA::setBoxHeight(double h)
{
    // The pair box takes the absolute value while the bases receive h unchanged, so getBoxHeight
    // reports a positive depth even after a negative h.
    bpBox->depth = static_cast<float>(std::fabs(h));
    for (SoNucleobase* base : allBases())
        base->setBoxHeight(h);
}

double SoDNA::getBoxHeight() const
{
    return bpBox->depth.getValue();
}
