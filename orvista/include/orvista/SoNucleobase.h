#pragma once

#include <orvista/OrvistaExport.h>
#include <orvista/NodeRef.h>

#include <mathora/Vector3.h>

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSubNode.h>

class SoComplexity;
class SoCube;
class SoMaterial;
class SoSphere;
class SoSwitch;
class SoTranslation;

// One DNA nucleobase (A, T, G or C) in its own frame, built from the ideal base coordinates: a sphere
// per atom, coloured and sized by element (shown at creation), and a coloured box around the base
// (hidden at creation). A base of the second strand is mirrored in y, into the other half of a
// base-pair frame. A letter other than A, T, G, C (in either case) gives an empty node on which the
// setters do nothing and the queries return their sentinels.
class ORVISTA_EXPORT SoNucleobase : public SoSeparator
{
    SO_NODE_HEADER(SoNucleobase);

public:
    // The drawn elements; they index COLOUR_ATOMS_DEF, ATOM_R_AMBER and the per-element nodes.
    enum Atom { CARBON = 0, NITROGEN = 1, OXYGEN = 2 };

    static char const BASES[5];
    // COMPLEMENTS[i] pairs with BASES[i].
    static char const COMPLEMENTS[5];
    static double const COLOUR_BASES_DEF[4][3];
    static double const COLOUR_ATOMS_DEF[3][3];
    static double const ATOM_R_AMBER[3];
    // Default box depth (its z size).
    static double const BASE_HEIGHT_DEF;

    static void initClass();

    // Letters are compared exactly (upper case) unless said otherwise.
    static bool isBaseCorrect(char base);
    static bool isAtomCorrect(Atom atom);
    // BASES[i], or '\0' outside 0..3.
    static char getBase(int i);
    // The index in BASES, or -1.
    static int getBaseIndex(char base);
    // The complement's letter, or '\0'; the letter form upper-cases first.
    static char getComplement(int i);
    static char getComplement(char base);
    // The complement's index, or -1; the letter form upper-cases first.
    static int getComplementIndex(int i);
    static int getComplementIndex(char base);
    // The base's default box colour (three values), or null; the letter form upper-cases first.
    static double const* getDefColour(int i);
    static double const* getDefColour(char base);
    // Extent in x and y of the drawn atoms of all four bases.
    static void getAllBasesBB(double& xmin, double& xmax, double& ymin, double& ymax);

    // The letter is upper-cased; firstStrand false mirrors the base in y.
    explicit SoNucleobase(char base = '\0', bool firstStrand = true);

    // Ambient and diffuse colour of the element's spheres; the query gives the ambient colour, or
    // (-1, -1, -1) for a bad atom or an empty node.
    void setAtomColour(Atom atom, mathora::Vector3<double> const& colour);
    mathora::Vector3<double> getAtomColour(Atom atom) const;
    void setBoxColour(mathora::Vector3<double> const& colour);
    mathora::Vector3<double> getBoxColour() const;
    // Stores |r|; the query gives -1 for a bad atom or an empty node.
    void setAtomRadius(Atom atom, double r);
    double getAtomRadius(Atom atom) const;
    // The complexity of the atom spheres, stored unchanged; -1 on an empty node.
    void setAtomComplexity(double complexity);
    double getAtomComplexity() const;
    // The box depth (z size) becomes |h|; -1 on an empty node.
    void setBoxHeight(double h);
    double getBoxHeight() const;
    void showAtoms(bool show);
    bool areAtomsShown() const;
    void showBox(bool show);
    bool isBoxShown() const;
    // Box height (y size) from this base's own atoms instead of the common extent of all bases.
    void setSmallerPyr(bool smaller);
    bool isPyrSmaller() const;

protected:
    ~SoNucleobase() override;

private:
    bool isEmpty() const;
    // Extent in y of this base's drawn atoms (before mirroring).
    void getOwnYExtent(double& ymin, double& ymax) const;
    void buildAtoms();
    void buildBox();

    char base;
    int baseIndex = -1;
    bool firstStrand;
    bool smallerPyr = false;
    SoMaterial* boxMaterial = nullptr;
    SoCube* box = nullptr;
    SoTranslation* boxTranslation = nullptr;
    SoSwitch* boxSwitch = nullptr;
    SoComplexity* atomComplexity = nullptr;
    SoMaterial* atomMaterials[3] = {};
    NodeRef<SoSeparator> atomSeparators[3];
    SoSphere* atomSpheres[3] = {};
    SoSwitch* atomsSwitch = nullptr;
};
