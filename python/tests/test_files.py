"""Computation-parameter and critical-length files, written and read with the batch program's code."""

import numpy as np
import pytest

import quelmar


def test_a_parameter_file_gives_back_the_computation(tmp_path):
    s = quelmar.SolutionSet(None, "mu1-mu2", mesh=(9, 11))
    path = tmp_path / "parameters.txt"
    quelmar.write_computation_parameters(path, s, max_length=75.0, zero_margin=1e-9)
    read, options = quelmar.read_computation_parameters(str(path))
    assert options == dict(quelmar.DEFAULT_OPTIONS, max_length=75.0, zero_margin=1e-9)
    assert (read.parametrization, read.mesh, read.ranges) == ("mu1-mu2", (9, 11), s.ranges)
    for name, values in s.fields().items():
        np.testing.assert_array_equal(read.field(name), values, err_msg=name)


def test_a_critical_length_file_gives_back_every_length(tmp_path):
    s = quelmar.SolutionSet(None, "mu1-mu2", mesh=(20, 20))
    lengths = s.critical_lengths(max_length=30.0)
    path = tmp_path / "lengths.txt"
    quelmar.write_critical_lengths(path, s, max_length=30.0)
    read, options = quelmar.read_critical_lengths(path)
    assert options["max_length"] == 30.0
    # 9 significant digits; NaN written as -1 and inf as inf come back as they were.
    np.testing.assert_allclose(read.field("critical length"), lengths, rtol=1e-8)
    assert np.isinf(lengths).any() and (lengths == 30.0).any()


def test_files_that_cannot_be_used_raise(tmp_path):
    with pytest.raises(OSError, match="cannot read '.*missing.txt': No such file or directory"):
        quelmar.read_computation_parameters(tmp_path / "missing.txt")
    with pytest.raises(FileNotFoundError):
        quelmar.read_critical_lengths(tmp_path / "missing.txt")
    with pytest.raises(OSError, match="cannot write"):
        quelmar.write_critical_lengths(tmp_path, quelmar.SolutionSet(mesh=(3, 3)))
    s = quelmar.SolutionSet(mesh=(3, 3))
    s.critical_lengths()
    path = tmp_path / "lengths.txt"
    quelmar.write_critical_lengths(path, s)
    lines = path.read_text().splitlines()
    path.write_text("\n".join(lines[:-2]) + "\n")
    with pytest.raises(ValueError, match="not all of the 16 critical lengths of its mesh read"):
        quelmar.read_critical_lengths(path)
    path.write_text("\n".join(lines[:3]) + "\n")
    with pytest.raises(ValueError, match="is not a usable critical-length file: value 7 \\(parametrization type\\) is missing"):
        quelmar.read_critical_lengths(path)
