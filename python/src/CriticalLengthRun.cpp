/*
 * Computes every critical length of one solution set while Python stays responsive. run hands the
 * stored set and options to ParallelCriticalLengths and releases the interpreter's lock while it
 * works. The computation calls the check closure every CHECK_SECONDS; the closure takes the lock
 * back, looks for signals, rate-limits progress calls and sets the shared atomic stop flag when
 * something fails. A pending Python error is raised only after every thread has returned.
 */
#include "CriticalLengthRun.h"

#include "ParallelCriticalLengths.h"
#include "SolutionSet.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace py = pybind11;

CriticalLengthRun::CriticalLengthRun(SolutionSet const& solutionSet, ComputationOptions const& options, int threads,
                                     CriticalLengthMethod method)
    : solutionSet(solutionSet), options(options), threads(threads), method(method)
{
}

std::vector<double> CriticalLengthRun::run(py::object const& progress)
{
    std::atomic<bool> stop{false};
    ParallelCriticalLengths computation(solutionSet, options, threads, method, &stop);
    std::vector<double> lengths;
    // Set on this thread only, with the lock held: a Python error is pending and the workers stop.
    bool failed = false;
    // Starting one interval back makes the first check call progress at once: at seconds 0.1, 0.1
    // - (-0.25) = 0.35 >= 0.25.
    double lastProgress = -PROGRESS_SECONDS;
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): points done of all, then seconds
    auto check = [&](int done, int total, double seconds) {
        // Once failed, later checks skip the lock while the workers wind down.
        if (failed)
            return;
        py::gil_scoped_acquire lock;
        if (PyErr_CheckSignals() != 0) {
            failed = true;
        } else if (!progress.is_none() && seconds - lastProgress >= PROGRESS_SECONDS) {
            lastProgress = seconds;
            try {
                progress(done, total);
            } catch (py::error_already_set& error) {
                // restore makes the exception the pending Python error again, so the throw after
                // run re-raises it with the lock held.
                error.restore();
                failed = true;
            }
        }
        if (failed)
            stop.store(true);
    };
    {
        py::gil_scoped_release unlocked;
        computation.run(lengths, check, CHECK_SECONDS);
    }
    if (failed)
        throw py::error_already_set();
    overWorkBound = computation.getOverWorkBound();
    if (!progress.is_none())
        progress(solutionSet.getNumPoints(), solutionSet.getNumPoints());
    return lengths;
}

int CriticalLengthRun::threadsFor(int requested)
{
    if (requested > 0)
        return requested;
    // hardware_concurrency may report 0; max keeps at least one thread.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}
