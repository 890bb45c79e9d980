#!/usr/bin/env python3
"""Benchmark of the Python module against the batch program, and of field access.

1. SolutionSet.critical_lengths() on the default mu1-mu2 rod's mesh (300 x 300 by default) against
   quelmar-compute on a parameter file of the same computation, on the same number of threads, in
   alternating rounds so that a change of the machine's load touches both alike; the median of the
   rounds' ratios is reported. Compared are the
   computation times: the one quelmar-compute prints in its summary, and the call's wall time.
2. Every one of the 22 fields of a 1000 x 1000 mesh fetched as arrays (fields()), and each read whole.

    PYTHONPATH=build/python python3 python/bench/critical_lengths_benchmark.py [--rounds 3] [--threads N]
"""

import argparse
import os
import re
import statistics
import subprocess
import tempfile
import time

import quelmar

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def batch_seconds(compute, parameters, lengths, threads):
    result = subprocess.run([compute, "--threads", str(threads), parameters, lengths], capture_output=True, text=True,
                            check=True)
    return float(re.search(r"points in ([0-9.]+) s", result.stdout).group(1))


def module_seconds(solution_set, threads):
    start = time.perf_counter()
    solution_set.critical_lengths(threads=threads)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mesh", type=int, default=300)
    parser.add_argument("--threads", type=int, default=os.cpu_count())
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--compute", default=os.path.join(ROOT, "build", "app", "quelmar-compute"))
    arguments = parser.parse_args()

    solution_set = quelmar.SolutionSet(None, "mu1-mu2", mesh=(arguments.mesh, arguments.mesh))
    points = solution_set.shape[0] * solution_set.shape[1]
    print("load average before: %.2f %.2f %.2f" % os.getloadavg())
    with tempfile.TemporaryDirectory() as folder:
        parameters = os.path.join(folder, "parameters.txt")
        quelmar.write_computation_parameters(parameters, solution_set)
        batch, module = [], []
        for _ in range(arguments.rounds):
            batch.append(batch_seconds(arguments.compute, parameters, os.path.join(folder, "lengths.txt"),
                                       arguments.threads))
            module.append(module_seconds(solution_set, arguments.threads))
    print("critical lengths, default mu1-mu2 rod, %d x %d mesh (%d points), %d threads, %d rounds"
          % (arguments.mesh, arguments.mesh, points, arguments.threads, arguments.rounds))
    print("  quelmar-compute:           " + " ".join("%.3f" % s for s in batch) + " s")
    print("  SolutionSet.critical_lengths: " + " ".join("%.3f" % s for s in module) + " s")
    # Each round's pair ran back to back, under much the same load.
    ratios = [m / b for m, b in zip(module, batch)]
    ratio = statistics.median(ratios)
    print("  module / batch per round: " + " ".join("%.3f" % r for r in ratios)
          + "; median %.3f (%+.1f %%)" % (ratio, 100 * (ratio - 1)))

    large = quelmar.SolutionSet(mesh=(1000, 1000))
    fetch, read = [], []
    for _ in range(5):
        start = time.perf_counter()
        fields = large.fields()
        fetch.append(time.perf_counter() - start)
        start = time.perf_counter()
        for values in fields.values():
            values.max()
        read.append(time.perf_counter() - start)
    print("22 fields of a 1000 x 1000 mesh: fetched in %.3f ms, each then read whole in %.1f ms (medians of 5)"
          % (1e3 * statistics.median(fetch), 1e3 * statistics.median(read)))
    print("load average after: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
