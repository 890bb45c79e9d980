#!/usr/bin/env python3
"""Sweeps one rod parameter and plots the stable fraction of the solution set against it.

The rod is the mu1-mu2 parametrization's default rod with its intrinsic twist u_hat3 swept over
[-1, 1]. For each value the critical length of every helix of the mesh is computed; a helix is stable
up to the maximal length when its critical length is at least that length (inf included: its
Jacobi determinant outgrew the maximal determinant before any conjugate point). The fraction of
stable helices among those that have a critical length is plotted against u_hat3.

    PYTHONPATH=build/python python3 examples/python/stable_fraction_sweep.py --output sweep.png
"""

import argparse

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import quelmar  # noqa: E402

PARAMETRIZATION = "mu1-mu2"
MAX_LENGTH = 100.0


def stable_fraction(u_hat3, mesh):
    """The share of the mesh's helices stable up to MAX_LENGTH for the default rod with this u_hat3."""
    rod = quelmar.Rod.default(PARAMETRIZATION)
    u_hat = rod.u_hat
    u_hat[2] = u_hat3
    solution_set = quelmar.SolutionSet(quelmar.Rod(rod.K, u_hat, rod.v_hat), PARAMETRIZATION, mesh=(mesh, mesh))
    lengths = solution_set.critical_lengths(max_length=MAX_LENGTH)
    computed = ~np.isnan(lengths)
    return np.count_nonzero(lengths[computed] >= MAX_LENGTH) / np.count_nonzero(computed)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mesh", type=int, default=100, help="divisions of each mesh side (default 100)")
    parser.add_argument("--steps", type=int, default=21, help="values of u_hat3 (default 21)")
    parser.add_argument("--output", default="stable_fraction.png", help="the PNG to write")
    arguments = parser.parse_args()

    values = np.linspace(-1.0, 1.0, arguments.steps)
    fractions = [stable_fraction(value, arguments.mesh) for value in values]

    figure, axes = plt.subplots(figsize=(6, 4), dpi=120)
    axes.plot(values, fractions, marker="o")
    axes.set_xlabel("intrinsic twist $\\hat u_3$")
    axes.set_ylabel("stable fraction of the solution set")
    axes.set_ylim(0, 1)
    axes.set_title("Default mu1-mu2 rod, %d x %d mesh, stable up to length %g"
                   % (arguments.mesh, arguments.mesh, MAX_LENGTH), fontsize=9)
    axes.grid(True, alpha=0.3)
    figure.tight_layout()
    figure.savefig(arguments.output)
    print(arguments.output)


if __name__ == "__main__":
    main()
