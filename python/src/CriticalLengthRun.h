#pragma once

#include "ComputationOptions.h"
#include "CriticalLength.h"

#include <pybind11/pybind11.h>

#include <vector>

class SolutionSet;

// One computation of every critical length of a solution set from Python: on threads of its own (as
// quelmar-compute computes, so the numbers are the same bit for bit), with the interpreter's lock
// released meanwhile. Every CHECK_SECONDS the calling thread takes the lock back for a moment to let
// Python handle signals (Ctrl-C raises KeyboardInterrupt there) and to call the progress callable.
class CriticalLengthRun
{
public:
    // How often the calling thread looks at signals; a stop then takes effect within a fraction of a
    // millisecond, so Ctrl-C ends a computation well within half a second.
    static constexpr double CHECK_SECONDS = 0.1;
    // Least time between two calls of the progress callable.
    static constexpr double PROGRESS_SECONDS = 0.25;

    // options must be valid (ComputationOptions::findRefusal empty); threads at least 1.
    CriticalLengthRun(SolutionSet const& solutionSet, ComputationOptions const& options, int threads,
                      CriticalLengthMethod method);

    // One length per node (-1 where there is none). Called with the interpreter's lock held. progress
    // (None or a callable taking points done and points in all) is called on this thread. Throws
    // pybind11::error_already_set with KeyboardInterrupt (or whatever progress raised) after stopping
    // every thread; nothing is then stored anywhere.
    std::vector<double> run(pybind11::object const& progress);

    int getOverWorkBound() const { return overWorkBound; }

    // Threads for a request of 0 (one per core) or more.
    static int threadsFor(int requested);

private:
    SolutionSet const& solutionSet;
    ComputationOptions options;
    int threads;
    CriticalLengthMethod method;
    int overWorkBound = 0;
};
