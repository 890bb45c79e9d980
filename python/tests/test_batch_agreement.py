"""The module computes what quelmar-compute computes: every field and critical length, bit for bit."""

import numpy as np
import pytest

import quelmar
from conftest import read_fields_csv

# Both default rods, on meshes of unequal sides (a transposed array would show).
CASES = [("hyperboloid", (24, 30)), ("mu1-mu2", (30, 24))]


@pytest.mark.parametrize("parametrization,mesh", CASES)
@pytest.mark.parametrize("method", ["certified", "integrate"])
def test_fields_and_lengths_equal_the_batch_programs(tmp_path, run_batch, parametrization, mesh, method):
    made = quelmar.SolutionSet(quelmar.Rod.default(parametrization), parametrization, mesh=mesh)
    parameters = tmp_path / "parameters.txt"
    quelmar.write_computation_parameters(parameters, made, max_length=50.0)
    status, errors, lengths_file, fields_file = run_batch(parameters, threads=3, method=method)
    assert status == 0, errors
    expected = read_fields_csv(fields_file, made.shape)

    # The file's 9 digits give back the default rods' short decimals exactly, so the set made here and
    # the set read from the file are the batch program's.
    solution_set, options = quelmar.read_computation_parameters(parameters)
    assert options == dict(quelmar.DEFAULT_OPTIONS, max_length=50.0)
    lengths = solution_set.critical_lengths(method, threads=3, **options)
    made.critical_lengths(method, threads=3, **options)
    for s in (solution_set, made):
        fields = s.fields()
        assert list(fields) == list(expected)
        for name in expected:
            np.testing.assert_array_equal(fields[name], expected[name], err_msg=name)
    np.testing.assert_array_equal(lengths, expected["critical length"])
    assert np.isfinite(lengths).any()

    # The critical-length file holds the same lengths to its 9 significant digits.
    from_file, _ = quelmar.read_critical_lengths(lengths_file)
    np.testing.assert_allclose(from_file.field("critical length"), lengths, rtol=1e-8)


def test_threads_give_identical_lengths():
    s = quelmar.SolutionSet(quelmar.Rod.default("mu1-mu2"), "mu1-mu2", mesh=(20, 20))
    one = s.critical_lengths(threads=1)
    for threads in (2, 5, 64):
        np.testing.assert_array_equal(s.critical_lengths(threads=threads), one)
