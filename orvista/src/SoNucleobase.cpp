/*
 * Draws one DNA base, A, T, G or C, either as atoms (spheres at ideal coordinates) or as a box
 * sized from the ideal bases' extent; the atoms are shown at first and the box is hidden. All
 * atoms of one element share a single separator holding a material, the common complexity node and
 * a sphere, so an element's colour or radius is set once for all of its atoms. Bases of the second
 * strand mirror the y coordinates. A node built from an unknown letter has no children: its
 * setters do nothing and its getters return -1 or false. Static helpers map letters to indices,
 * complements and default colours.
 */
#include <orvista/SoNucleobase.h>

#include <orvista/CreateMaterial.h>
#include <orvista/IdealBases.h>
#include "MaterialColour.h"

#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>

using mathora::Vector3;

namespace {

int const SHOW_ALL = SO_SWITCH_ALL;   // -3
int const SHOW_NONE = SO_SWITCH_NONE; // -1
double const ATOM_COMPLEXITY_DEF = 0.3;

char upper(char letter)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

// The element of an atom, from the first character of its name.
SoNucleobase::Atom elementOf(char const* atomName)
{
    // Only the first letter counts, so "N1" is nitrogen and "C8" is carbon; any other first letter
    // also counts as carbon.
    switch (atomName[0]) {
    case 'N':
        return SoNucleobase::NITROGEN;
    case 'O':
        return SoNucleobase::OXYGEN;
    default:
        return SoNucleobase::CARBON;
    }
}

} // namespace

SO_NODE_SOURCE(SoNucleobase);

// The two strings are index-aligned, pairing A with T and G with C; the fifth char is the
// terminator.
char const SoNucleobase::BASES[5] = "ATGC";
char const SoNucleobase::COMPLEMENTS[5] = "TACG";
// Rows follow the order of BASES, and the atom colour and radius rows are indexed by the Atom
// value from CARBON to OXYGEN.
double const SoNucleobase::COLOUR_BASES_DEF[4][3] = {{1, 0, 0}, {0, 0, 1}, {0.2, 0.7, 0.1}, {1, 0.9, 0}};
double const SoNucleobase::COLOUR_ATOMS_DEF[3][3] = {{0.4, 0.4, 0.4}, {0.4, 0.4, 1.0}, {1.0, 0.4, 0.4}};
double const SoNucleobase::ATOM_R_AMBER[3] = {1.908, 1.6612, 1.842};
double const SoNucleobase::BASE_HEIGHT_DEF = 1.5;

void SoNucleobase::initClass()
{
    SO_NODE_INIT_CLASS(SoNucleobase, SoSeparator, "SoSeparator");
}

bool SoNucleobase::isBaseCorrect(char base)
{
    return getBaseIndex(base) >= 0;
}

bool SoNucleobase::isAtomCorrect(Atom atom)
{
    return atom >= CARBON && atom <= OXYGEN;
}

char SoNucleobase::getBase(int i)
{
    return i >= 0 && i < 4 ? BASES[i] : '\0';
}

int SoNucleobase::getBaseIndex(char base)
{
    // strchr also matches the terminator, which would give '\0' index 4, so '\0' is excluded
    // first. The match is case-sensitive: 'a' gives -1.
    char const* found = base != '\0' ? std::strchr(BASES, base) : nullptr;
    return found ? static_cast<int>(found - BASES) : -1;
}

char SoNucleobase::getComplement(int i)
{
    return i >= 0 && i < 4 ? COMPLEMENTS[i] : '\0';
}

char SoNucleobase::getComplement(char base)
{
    // For example, 'g' becomes 'G', which is index 2 and gives 'C'; an unknown letter goes through
    // -1 and comes back as '\0'.
    return getComplement(getBaseIndex(upper(base)));
}

int SoNucleobase::getComplementIndex(int i)
{
    // For example, 0 ('A') maps through 'T' to 1.
    return getBaseIndex(getComplement(i));
}

int SoNucleobase::getComplementIndex(char base)
{
    return getComplementIndex(getBaseIndex(upper(base)));
}

double const* SoNucleobase::getDefColour(int i)
{
    return i >= 0 && i < 4 ? COLOUR_BASES_DEF[i] : nullptr;
}

double const* SoNucleobase::getDefColour(char base)
{
    return getDefColour(getBaseIndex(upper(base)));
}

void SoNucleobase::getAllBasesBB(double& xmin, double& xmax, double& ymin, double& ymax)
{
    // The limits start at the opposite extremes so that the first atom sets them; atom 0 of each
    // base is left out here, as everywhere in this file.
    xmin = ymin = DBL_MAX;
    xmax = ymax = -DBL_MAX;
    for (int b = 0; b < 4; ++b) {
        for (int a = 1; a < idealbases::NUM_ATOMS[b]; ++a) {
            double const* position = idealbases::COORDS[b][a];
            xmin = std::min(xmin, position[0]);
            xmax = std::max(xmax, position[0]);
            ymin = std::min(ymin, position[1]);
            ymax = std::max(ymax, position[1]);
        }
    }
}

SoNucleobase::SoNucleobase(char base, bool firstStrand) : base(upper(base)), firstStrand(firstStrand)
{
    SO_NODE_CONSTRUCTOR(SoNucleobase);
    // The letter is stored in upper case. An unknown letter returns before anything is built,
    // which leaves the node empty.
    baseIndex = getBaseIndex(this->base);
    if (baseIndex < 0)
        return;
    buildAtoms();
    buildBox();
}

// An element without atoms in this base (oxygen in A) has its group in no parent: the node holds
// every group, so that each is released with it.
SoNucleobase::~SoNucleobase() = default;

void SoNucleobase::buildAtoms()
{
    // One complexity node is shared by all three element groups.
    atomComplexity = new SoComplexity;
    atomComplexity->value = static_cast<float>(ATOM_COMPLEXITY_DEF);
    for (int k = CARBON; k <= OXYGEN; ++k) {
        Vector3<double> const colour = Vector3<double>(COLOUR_ATOMS_DEF[k]);
        atomMaterials[k] = createMaterial(colour, colour, Vector3<double>(0, 0, 0));
        atomSpheres[k] = new SoSphere;
        atomSpheres[k]->radius = static_cast<float>(ATOM_R_AMBER[k]);
        atomSeparators[k].reset(new SoSeparator);
        atomSeparators[k]->addChild(atomMaterials[k]);
        atomSeparators[k]->addChild(atomComplexity);
        atomSeparators[k]->addChild(atomSpheres[k]);
    }
    // Second-strand bases are mirrored in y.
    double const ySign = firstStrand ? 1.0 : -1.0;
    atomsSwitch = new SoSwitch;
    for (int a = 1; a < idealbases::NUM_ATOMS[baseIndex]; ++a) {
        double const* position = idealbases::COORDS[baseIndex][a];
        SoTranslation* translation = new SoTranslation;
        translation->translation.setValue(static_cast<float>(position[0]), static_cast<float>(ySign * position[1]),
                                          static_cast<float>(position[2]));
        SoSeparator* atom = new SoSeparator;
        atom->addChild(translation);
        // The shared element group gains one more parent for each atom of that element.
        atom->addChild(atomSeparators[elementOf(idealbases::ATOMS[baseIndex][a])]);
        atomsSwitch->addChild(atom);
    }
    atomsSwitch->whichChild = SHOW_ALL;
    addChild(atomsSwitch);
}

void SoNucleobase::buildBox()
{
    Vector3<double> const colour = Vector3<double>(COLOUR_BASES_DEF[baseIndex]);
    boxMaterial = createMaterial(colour, colour, Vector3<double>(0, 0, 0));
    boxTranslation = new SoTranslation;
    box = new SoCube;
    box->depth = static_cast<float>(BASE_HEIGHT_DEF);
    // This sizes and places the box, so it has to follow the creation of box and boxTranslation.
    setSmallerPyr(false);
    boxSwitch = new SoSwitch;
    boxSwitch->addChild(boxMaterial);
    boxSwitch->addChild(boxTranslation);
    boxSwitch->addChild(box);
    boxSwitch->whichChild = SHOW_NONE;
    addChild(boxSwitch);
}

bool SoNucleobase::isEmpty() const
{
    return baseIndex < 0;
}

void SoNucleobase::setAtomColour(Atom atom, Vector3<double> const& colour)
{
    if (!isEmpty() && isAtomCorrect(atom))
        setMaterialColour(atomMaterials[atom], colour);
}

Vector3<double> SoNucleobase::getAtomColour(Atom atom) const
{
    if (isEmpty() || !isAtomCorrect(atom))
        return Vector3<double>(-1, -1, -1);
    return getMaterialColour(atomMaterials[atom]);
}

void SoNucleobase::setBoxColour(Vector3<double> const& colour)
{
    if (!isEmpty())
        setMaterialColour(boxMaterial, colour);
}

Vector3<double> SoNucleobase::getBoxColour() const
{
    if (isEmpty())
        return Vector3<double>(-1, -1, -1);
    return getMaterialColour(boxMaterial);
}

void SoNucleobase::setAtomRadius(Atom atom, double r)
{
    if (!isEmpty() && isAtomCorrect(atom))
        atomSpheres[atom]->radius = static_cast<float>(std::fabs(r));
}

double SoNucleobase::getAtomRadius(Atom atom) const
{
    if (isEmpty() || !isAtomCorrect(atom))
        return -1;
    return atomSpheres[atom]->radius.getValue();
}

void SoNucleobase::setAtomComplexity(double complexity)
{
    if (!isEmpty())
        atomComplexity->value = static_cast<float>(complexity);
}

double SoNucleobase::getAtomComplexity() const
{
    return isEmpty() ? -1 : atomComplexity->value.getValue();
}

void SoNucleobase::setBoxHeight(double h)
{
    if (!isEmpty())
        box->depth = static_cast<float>(std::fabs(h));
}

double SoNucleobase::getBoxHeight() const
{
    return isEmpty() ? -1 : box->depth.getValue();
}

void SoNucleobase::showAtoms(bool show)
{
    if (!isEmpty())
        atomsSwitch->whichChild = show ? SHOW_ALL : SHOW_NONE;
}

bool SoNucleobase::areAtomsShown() const
{
    return !isEmpty() && atomsSwitch->whichChild.getValue() == SHOW_ALL;
}

void SoNucleobase::showBox(bool show)
{
    if (!isEmpty())
        boxSwitch->whichChild = show ? SHOW_ALL : SHOW_NONE;
}

bool SoNucleobase::isBoxShown() const
{
    return !isEmpty() && boxSwitch->whichChild.getValue() == SHOW_ALL;
}

void SoNucleobase::setSmallerPyr(bool smaller)
{
    smallerPyr = smaller;
    if (!box)
        return;
    double xmin, xmax, ymin, ymax;
    getAllBasesBB(xmin, xmax, ymin, ymax);
    // With smaller set, the width still spans all four bases while the height spans only this
    // base's own atoms.
    if (smaller)
        getOwnYExtent(ymin, ymax);
    double const ySign = firstStrand ? 1.0 : -1.0;
    box->width = static_cast<float>(xmax - xmin);
    box->height = static_cast<float>(ymax - ymin);
    // The box is centred on the extent's midpoint, mirrored in y for the second strand; its depth
    // along z is the base height.
    boxTranslation->translation.setValue(static_cast<float>((xmin + xmax) / 2),
                                         static_cast<float>(ySign * (ymin + ymax) / 2), 0.0f);
}

bool SoNucleobase::isPyrSmaller() const
{
    return smallerPyr;
}

void SoNucleobase::getOwnYExtent(double& ymin, double& ymax) const
{
    ymin = DBL_MAX;
    ymax = -DBL_MAX;
    // The loop covers the same atoms, 1 up to NUM_ATOMS - 1, that buildAtoms places.
    for (int a = 1; a < idealbases::NUM_ATOMS[baseIndex]; ++a) {
        ymin = std::min(ymin, idealbases::COORDS[baseIndex][a][1]);
        ymax = std::max(ymax, idealbases::COORDS[baseIndex][a][1]);
    }
}
