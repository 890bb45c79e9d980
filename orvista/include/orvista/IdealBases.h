#pragma once

#include <orvista/OrvistaExport.h>

// Ideal planar geometry of the four DNA nucleobases, each in its own frame (the base in the plane
// z = 0). Every table is indexed by the base index: the position of the letter in BASES.
namespace idealbases {

// The letters A, T, G, C (base indices 0 to 3).
ORVISTA_EXPORT extern char const BASES[5];
// Atoms stored per base; slots past this count hold zeros.
ORVISTA_EXPORT extern int const NUM_ATOMS[4];
// Atom names, NUL-padded to four bytes; the first character is the chemical element. Atom 0 is the
// sugar carbon "C1'": stored as the base's anchor, never drawn.
ORVISTA_EXPORT extern char const ATOMS[4][12][4];
// Atom positions, in the order of ATOMS.
ORVISTA_EXPORT extern double const COORDS[4][12][3];
// Ring atoms of each base in cyclic order around the ring outline, consecutive entries bonded:
// nine for the purines A and G, six for the pyrimidines T and C.
ORVISTA_EXPORT extern int const NUM_ORDER[4];
ORVISTA_EXPORT extern int const ORDER[4][9];

} // namespace idealbases
