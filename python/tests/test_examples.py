"""The examples run on small meshes and write their figures."""

import os
import subprocess
import sys

import matplotlib.image
import numpy as np
import pytest

from conftest import EXAMPLES

CASES = [("stable_fraction_sweep.py", ["--mesh", "16", "--steps", "5"]), ("critical_length_map.py", ["--mesh", "24"])]


@pytest.mark.parametrize("script,arguments", CASES, ids=[case[0] for case in CASES])
def test_an_example_writes_its_png(tmp_path, script, arguments):
    output = tmp_path / "figure.png"
    result = subprocess.run([sys.executable, os.path.join(EXAMPLES, script), *arguments, "--output", str(output)],
                            capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    assert result.stdout == str(output) + "\n"
    image = matplotlib.image.imread(output)
    assert image.shape[0] > 300 and image.shape[1] > 400
    # A plot, not an empty canvas: many distinct colours.
    assert len(np.unique(image.reshape(-1, image.shape[2]), axis=0)) > 20
