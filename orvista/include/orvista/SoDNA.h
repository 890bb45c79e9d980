#pragma once

#include <orvista/OrvistaExport.h>
#include <orvista/NodeRef.h>
#include <orvista/SoNucleobase.h>

#include <mathora/Quaternion.h>
#include <mathora/Vector3.h>

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSubNode.h>

#include <string>
#include <vector>

class SoCube;
class SoMaterial;
class SoSwitch;
class SoTransform;

// A double-stranded DNA fragment: a strand-1 sequence with three frames per base pair (the pair's own
// frame and the frames of its two bases). Each base pair places a shared base-pair box at its own frame
// and shared nucleobase nodes at its base frames, so the scene holds eight nucleobases and one box
// whatever the length of the sequence. SoNucleobase must be registered before the first SoDNA is made.
class ORVISTA_EXPORT SoDNA : public SoSeparator
{
    SO_NODE_HEADER(SoDNA);

public:
    static double const COLOUR_BP_DEF[3];

    static void initClass();
    // 0 when every letter is one of A, T, G, C (upper case), otherwise the 1-based position of the
    // first other letter.
    static int isSequenceCorrect(std::string sequence);

    // No data, atoms shown, boxes hidden, base-pair boxes shown.
    SoDNA();

    // Copies the data and checks it: one letter and three frames per base pair, letters A, T, G, C,
    // unit quaternions within 0.01. Refused data leaves the node without data (false). The scene
    // changes only with the next generate().
    bool setData(std::string const& sequence, std::vector<mathora::Vector3<double>> const& bpPositions,
                 std::vector<mathora::Quaternion<double>> const& bpFrames,
                 std::vector<mathora::Vector3<double>> const& base1Positions,
                 std::vector<mathora::Quaternion<double>> const& base1Frames,
                 std::vector<mathora::Vector3<double>> const& base2Positions,
                 std::vector<mathora::Quaternion<double>> const& base2Frames);
    // Rebuilds the base pairs of the scene from the current data.
    void generate();

    std::string const& getSequence() const;
    std::vector<mathora::Vector3<double>> const& getRAvg() const;
    std::vector<mathora::Quaternion<double>> const& getQAvg() const;
    std::vector<mathora::Vector3<double>> const& getR1() const;
    std::vector<mathora::Quaternion<double>> const& getQ1() const;
    std::vector<mathora::Vector3<double>> const& getR2() const;
    std::vector<mathora::Quaternion<double>> const& getQ2() const;
    int getNumBP() const;

    // Appearance of all eight nucleobases; queries answer for the strand-1 A node.
    void setAtomColour(SoNucleobase::Atom atom, mathora::Vector3<double> const& colour);
    mathora::Vector3<double> getAtomColour(SoNucleobase::Atom atom) const;
    void setAtomRadius(SoNucleobase::Atom atom, double r);
    double getAtomRadius(SoNucleobase::Atom atom) const;
    void setAtomComplexity(double complexity);
    double getAtomComplexity() const;
    void showAtoms(bool show);
    bool areAtomsShown() const;
    void showBaseBoxes(bool show);
    bool areBaseBoxesShown() const;
    void setSmallerPyr(bool smaller);
    bool isPyrSmaller() const;
    // Box colour of both nodes of a letter (A, T, G, C); the query gives (-1, -1, -1) for another letter.
    void setBaseColour(char base, mathora::Vector3<double> colour);
    mathora::Vector3<double> getBaseColour(char base) const;
    void setBasepairColour(mathora::Vector3<double> const& colour);
    mathora::Vector3<double> getBasepairColour() const;
    void showBasePairBoxes(bool show);
    bool areBasePairBoxesShown() const;
    // Depth |h| of the base-pair box and of every base box; the query gives the base-pair box's.
    void setBoxHeight(double h);
    double getBoxHeight() const;

protected:
    ~SoDNA() override;

private:
    // Every nucleobase node of both strands.
    std::vector<SoNucleobase*> allBases() const;
    void createBP();
    bool checkData();
    void clearData();
    // Removes the base pairs from the scene and releases their transforms.
    void clear();

    NodeRef<SoMaterial> bpMaterial;
    NodeRef<SoNucleobase> bases[4];
    NodeRef<SoNucleobase> complementaryBases[4];
    NodeRef<SoCube> bpBox;
    NodeRef<SoSeparator> bpSeparator;
    std::string sequence;
    std::vector<mathora::Vector3<double>> bpPositions;
    std::vector<mathora::Quaternion<double>> bpFrames;
    std::vector<mathora::Vector3<double>> base1Positions;
    std::vector<mathora::Quaternion<double>> base1Frames;
    std::vector<mathora::Vector3<double>> base2Positions;
    std::vector<mathora::Quaternion<double>> base2Frames;
    std::vector<NodeRef<SoTransform>> avgTransforms;
    std::vector<NodeRef<SoTransform>> transforms1;
    std::vector<NodeRef<SoTransform>> transforms2;
    NodeRef<SoSwitch> bpSwitch;
    NodeRef<SoSeparator> basesSeparator;
};
