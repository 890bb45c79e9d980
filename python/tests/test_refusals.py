"""Rods, meshes and options that cannot be used raise ValueError, with quelmar-compute's own reasons."""

import math

import numpy as np
import pytest

import quelmar

HYPERBOLOID_K = [[1.0, 0.0, 0.5], [0.0, 1.5, 0.6], [0.5, 0.6, 1.2]]
MU1MU2_K = [[0.2, 0.0, 0.0], [0.0, 0.3, 0.0], [0.0, 0.0, 0.5]]
U_HAT = [0.7, -0.4, 0.6]
MU1MU2_V_HAT = [0.3, 0.4, math.sqrt(1 - 0.3**2 - 0.4**2)]


def changed(matrix, *entries):
    """A copy of matrix with entries (row, column, value) replaced."""
    result = [list(row) for row in matrix]
    for row, column, value in entries:
        result[row][column] = value
    return result


# (what is wrong, parametrization, K, u_hat, v_hat, mesh): values a file holds exactly.
ROD_CASES = [
    ("asymmetric K", "hyperboloid", changed(HYPERBOLOID_K, (0, 2, 0.25)), U_HAT, [0, 0, 1], (10, 10)),
    ("negative k1", "hyperboloid", changed(HYPERBOLOID_K, (0, 0, -1.0)), U_HAT, [0, 0, 1], (10, 10)),
    ("k3 too small, corrected", "hyperboloid", changed(HYPERBOLOID_K, (2, 2, 0.125)), U_HAT, [0, 0, 1], (10, 10)),
    ("v_hat other than e3, corrected", "hyperboloid", HYPERBOLOID_K, U_HAT, [0.5, 0, 1], (10, 10)),
    ("a plane, not a hyperboloid", "hyperboloid", [[1, 0, 0], [0, 2, 0], [0, 0, 3]], U_HAT, [0, 0, 1], (10, 10)),
    ("K(0,1) unused", "hyperboloid", changed(HYPERBOLOID_K, (0, 1, 0.25), (1, 0, 0.25)), U_HAT, [0, 0, 1], (10, 10)),
    ("k1 + k2 above 1", "mu1-mu2", changed(MU1MU2_K, (0, 0, 0.75), (2, 2, -0.05)), U_HAT, MU1MU2_V_HAT, (10, 10)),
    ("K(2,2) not derived", "mu1-mu2", changed(MU1MU2_K, (2, 2, 0.25)), U_HAT, MU1MU2_V_HAT, (10, 10)),
    ("v_hat longer than 1, corrected", "mu1-mu2", MU1MU2_K, U_HAT, [0.75, 0.75, 0.0], (10, 10)),
    ("too many nodes", "hyperboloid", HYPERBOLOID_K, U_HAT, [0, 0, 1], (2000, 2000)),
]

# (option, value): each outside its valid range.
OPTION_CASES = [("ivp_accuracy", 0.5), ("ivp_accuracy", 1e-16), ("zero_margin", -1e-12), ("zero_margin", 0.5),
                ("max_length", 0.5), ("max_det", 5.0)]


def parameter_text(parametrization, K, u_hat, v_hat, mesh, options=None):
    """A computation-parameter file with exactly these values (repr gives every double back)."""
    options = dict(quelmar.DEFAULT_OPTIONS, **(options or {}))
    ranges = {"hyperboloid": [-10, 10, 0, 1], "mu1-mu2": [-1, 0.12, -1, 1]}[parametrization]
    columns = [[K[row][column] for row in range(3)] for column in range(3)]
    lines = [[options[name] for name in ("ivp_accuracy", "zero_margin", "max_length", "max_det")], list(mesh),
             [quelmar.PARAMETRIZATIONS.index(parametrization)], ranges] + columns + [u_hat, v_hat]
    return "\n\n".join(" ".join(repr(value) for value in line) for line in lines) + "\n"


def batch_reason(run_batch, tmp_path, text):
    parameters = tmp_path / "parameters.txt"
    parameters.write_text(text)
    status, errors, _, _ = run_batch(parameters)
    assert status == 1, errors
    prefix = "quelmar-compute: '%s' is not a usable computation-parameter file: " % parameters
    assert errors.startswith(prefix), errors
    return errors[len(prefix):].rstrip("\n")


@pytest.mark.parametrize("what,parametrization,K,u_hat,v_hat,mesh", ROD_CASES, ids=[c[0] for c in ROD_CASES])
def test_a_refused_rod_raises_the_batch_programs_reason(run_batch, tmp_path, what, parametrization, K, u_hat, v_hat,
                                                          mesh):
    reason = batch_reason(run_batch, tmp_path, parameter_text(parametrization, K, u_hat, v_hat, mesh))
    with pytest.raises(ValueError) as raised:
        quelmar.SolutionSet(quelmar.Rod(K, u_hat, v_hat), parametrization, mesh=mesh)
    assert str(raised.value) == reason


@pytest.mark.parametrize("option,value", OPTION_CASES)
def test_an_option_out_of_range_raises_the_batch_programs_reason(run_batch, tmp_path, option, value):
    reason = batch_reason(run_batch, tmp_path,
                          parameter_text("mu1-mu2", MU1MU2_K, U_HAT, MU1MU2_V_HAT, (5, 5), {option: value}))
    s = quelmar.SolutionSet(None, "mu1-mu2", mesh=(5, 5))
    for call in (lambda: s.critical_lengths(**{option: value}), lambda: s.helix(0, 0).compute_critical_length(
            **{option: value}), lambda: quelmar.write_computation_parameters(tmp_path / "out.txt", s, **{option: value})):
        with pytest.raises(ValueError) as raised:
            call()
        assert str(raised.value) == reason
    assert not (tmp_path / "out.txt").exists()
    assert np.isnan(s.field("critical length")).all()


# (call, exception, start of its message): what only Python can be given.
ARGUMENT_CASES = [
    (lambda: quelmar.Rod(np.eye(3), [np.nan, 0, 0], [0, 0, 1]), ValueError, "uHat1 = nan is not a finite number"),
    (lambda: quelmar.Rod(np.diag([1, np.inf, 1]), U_HAT, [0, 0, 1]), ValueError, "K(1,1) = inf is not a finite"),
    (lambda: quelmar.Rod(np.eye(2), U_HAT, [0, 0, 1]), ValueError, "K needs shape (3, 3), got (2, 2)"),
    (lambda: quelmar.Rod(np.eye(3), [1, 2], [0, 0, 1]), ValueError, "u_hat needs shape (3,), got (2,)"),
    (lambda: quelmar.SolutionSet(mesh=(2, 10)), ValueError, "mesh (2, 10): each side needs at least 3"),
    (lambda: quelmar.SolutionSet(ranges=((0, math.inf), (0, 1))), ValueError, "par1Max = inf is not a finite"),
    (lambda: quelmar.SolutionSet(parametrization="sphere"), ValueError, "parametrization needs 'hyperboloid' or"),
    (lambda: quelmar.Rod.default("sphere"), ValueError, "parametrization needs 'hyperboloid' or 'mu1-mu2', got"),
    (lambda: quelmar.SolutionSet(mesh=(5, 5)).field("u4"), ValueError, "no data field 'u4'; the fields are 'u1'"),
    (lambda: quelmar.SolutionSet(mesh=(5, 5)).helix(6, 0), IndexError, "node (6, 0) is outside the 6 x 6 mesh"),
    (lambda: quelmar.SolutionSet(mesh=(5, 5)).critical_lengths("exact"), ValueError, "method needs certified or"),
    (lambda: quelmar.SolutionSet(mesh=(5, 5)).critical_lengths(threads=0), ValueError, "threads needs a whole"),
    (lambda: quelmar.SolutionSet(mesh=(5, 5)).critical_lengths(progress=3), TypeError, "progress needs a callable"),
    (lambda: quelmar.SolutionSet(mesh=(5, 5)).helix(0, 0).sample(-1.0), ValueError, "length needs a finite number"),
    (lambda: quelmar.SolutionSet(mesh=(5, 5)).helix(0, 0).sample(1.0, 1), ValueError, "count needs at least 2"),
]


@pytest.mark.parametrize("call,exception,message", ARGUMENT_CASES, ids=[c[2] for c in ARGUMENT_CASES])
def test_unusable_arguments_raise(call, exception, message):
    with pytest.raises(exception) as raised:
        call()
    assert str(raised.value).startswith(message)
