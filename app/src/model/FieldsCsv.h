#pragma once

#include "SolutionSet.h"

#include <iosfwd>
#include <string>

// Writes every node's 22 data fields as CSV: the header "index,i,j," followed by the field names,
// then one row per node in flat-index order; numbers as printf's "%.17g" writes them, NaN as "nan".
// The rows reach the stream in large blocks; with run given, blocks are formatted on workers parallel
// calls of it (the same text). Returns whether the stream is still good afterwards.
bool writeFieldsCsv(std::ostream& os, SolutionSet const& solutionSet, int workers = 1,
                    SolutionSet::ParallelRun const& run = SolutionSet::ParallelRun());

// Writes the same CSV into the file fileName through a SafeOutputFile: the file appears only when
// complete, and a failure leaves whatever was there before. False, with the reason in error, on
// failure.
bool writeFieldsCsvFile(std::string const& fileName, SolutionSet const& solutionSet, std::string& error);
