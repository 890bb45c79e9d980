"""Shared helpers of the module's tests: the batch program, its outputs, small solution sets."""

import os
import subprocess
import sys

import numpy as np
import pytest

import quelmar

COMPUTE = os.environ.get("QUELMAR_COMPUTE", "")
EXAMPLES = os.environ.get("QUELMAR_EXAMPLES", "")


@pytest.fixture
def run_batch(tmp_path):
    """Runs quelmar-compute on a parameter file; returns (status, stderr, lengths file, fields file)."""

    def run(parameter_file, threads=2, method="certified"):
        lengths = tmp_path / "lengths.txt"
        fields = tmp_path / "fields.csv"
        result = subprocess.run(
            [COMPUTE, "--threads", str(threads), "--method", method, "--fields", str(fields),
             str(parameter_file), str(lengths)],
            capture_output=True, text=True, timeout=600)
        return result.returncode, result.stderr, lengths, fields

    if not os.access(COMPUTE, os.X_OK):
        pytest.fail("QUELMAR_COMPUTE does not name the batch program: %r" % COMPUTE)
    return run


def read_fields_csv(path, shape):
    """The batch program's --fields CSV as a dict from field name to an array of the mesh's shape."""
    with open(path) as file:
        header = file.readline().rstrip("\n").split(",")
        rows = [line.rstrip("\n").split(",") for line in file]
    # float() reads the 17 significant digits back to the very double written, "nan" and "inf" too.
    columns = np.array([[float(value) for value in row] for row in rows])
    return {name: columns[:, k].reshape(shape) for k, name in enumerate(header) if k >= 3}


def run_python(code, **kwargs):
    """Starts a Python child process with the module importable, running code."""
    return subprocess.Popen([sys.executable, "-c", code], env=dict(os.environ), text=True, **kwargs)
