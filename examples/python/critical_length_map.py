#!/usr/bin/env python3
"""Draws the critical length over the parameter plane of the mu1-mu2 parametrization.

Every node of the default rod's mesh is placed at its parameters, the multipliers (mu1, mu2) of the
helix's equilibrium m = mu1 u + mu2 v_hat, and coloured by its critical length on a logarithmic colour bar. Helices whose
determinant outgrew the maximal determinant before any conjugate point (critical length inf) get the
bar's "over" colour; nodes without a critical length are grey.

    PYTHONPATH=build/python python3 examples/python/critical_length_map.py --output map.png
"""

import argparse

import matplotlib

matplotlib.use("Agg")
import matplotlib.colors as colors  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import quelmar  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mesh", type=int, default=200, help="divisions of each mesh side (default 200)")
    parser.add_argument("--output", default="critical_length_map.png", help="the PNG to write")
    arguments = parser.parse_args()

    solution_set = quelmar.SolutionSet(None, "mu1-mu2", mesh=(arguments.mesh, arguments.mesh))
    lengths = solution_set.critical_lengths()
    mu1, mu2 = solution_set.parameters

    finite = lengths[np.isfinite(lengths)]
    colour_map = plt.get_cmap("viridis").copy()
    colour_map.set_over("white")
    colour_map.set_bad("lightgrey")
    norm = colors.LogNorm(vmin=finite.min(), vmax=finite.max())
    figure, axes = plt.subplots(figsize=(6.4, 4.8), dpi=120)
    mesh = axes.pcolormesh(mu1, mu2, np.ma.masked_invalid(np.where(np.isinf(lengths), 2 * finite.max(), lengths)),
                           cmap=colour_map, norm=norm, shading="gouraud")
    bar = figure.colorbar(mesh, ax=axes, extend="max")
    bar.set_label("critical length (white: beyond the maximal determinant)")
    axes.set_xlabel("$\\mu_1$")
    axes.set_ylabel("$\\mu_2$")
    axes.set_title("Critical length of the default mu1-mu2 rod, %d x %d mesh" % solution_set.mesh, fontsize=9)
    figure.tight_layout()
    figure.savefig(arguments.output)
    print(arguments.output)


if __name__ == "__main__":
    main()
