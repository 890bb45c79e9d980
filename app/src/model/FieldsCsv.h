#pragma once

#include <iosfwd>

class SolutionSet;

// Writes every node's 22 data fields as CSV: the header "index,i,j," followed by the field names,
// then one row per node in flat-index order; numbers with 17 significant digits, NaN as "nan".
// Returns whether the stream is still good afterwards.
bool writeFieldsCsv(std::ostream& os, SolutionSet const& solutionSet);
