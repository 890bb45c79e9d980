"""Solution sets: the fields against the rod model's closed forms, arrays, progress, helices."""

import gc

import numpy as np
import pytest

import quelmar

PARAMETRIZATIONS = ["hyperboloid", "mu1-mu2"]


def stiff_rod():
    """A mu1-mu2 rod with k1 = 1e-6: K^-1 spans six orders of magnitude, so each helix takes thousands of
    propagation steps (milliseconds) where the default rods' take microseconds."""
    k1, k2 = 1e-6, 0.3
    return quelmar.Rod(np.diag([k1, k2, 1 - k1 - k2]), [0.7, -0.4, 0.6], [0.3, 0.4, np.sqrt(0.75)])


@pytest.mark.parametrize("parametrization", PARAMETRIZATIONS)
def test_fields_follow_the_rod_model_on_the_whole_mesh(parametrization):
    s = quelmar.SolutionSet(quelmar.Rod.default(parametrization), parametrization, mesh=(40, 50))
    rod, f = s.rod, s.fields()
    u = np.stack([f["u1"], f["u2"], f["u3"]], axis=-1)
    d = u - rod.u_hat
    m = d @ rod.K.T
    W = 0.5 * np.einsum("...i,...i", d, m)
    norm = np.linalg.norm(u, axis=-1)
    mu1, mu2 = f["mu1"], f["mu2"]
    expected = {
        "m1": m[..., 0], "m2": m[..., 1], "m3": m[..., 2], "energy density": W, "dual energy density": W,
        "theta": norm, "rise": u[..., 2] / norm, "axial moment": np.einsum("...i,...i", m, u) / norm,
        "n1": mu2 * u[..., 0], "n2": mu2 * u[..., 1], "n3": mu2 * u[..., 2], "axial force": mu2 * norm,
        # mu2 (u . v_hat): mu2 u3 for the hyperboloid's v_hat = e3, and its form for any other v_hat.
        "Lagrangian": W - 0.5 * mu1 * norm**2 - mu2 * (u @ rod.v_hat), "lambda1": -mu1 / mu2**2, "lambda2": 1 / mu2,
        "dual Lagrangian": W + 0.5 * mu1 * norm**2 - np.einsum("...i,...i", m, u),
    }
    # The dual variables have no value where mu2 is zero to within the model's tolerance.
    for name in ("lambda1", "lambda2", "dual Lagrangian"):
        expected[name] = np.where(np.abs(mu2) <= 1e-12, np.nan, expected[name])
    for name, values in expected.items():
        np.testing.assert_allclose(f[name], values, rtol=1e-9, atol=1e-12, err_msg=name)
    # The multipliers are those of the equilibrium itself: m = mu1 u + mu2 v_hat at every node that has them
    # (they have no value where u is parallel to v_hat).
    defined = np.isfinite(mu1) & np.isfinite(mu2)
    assert defined.mean() > 0.9
    np.testing.assert_allclose((mu1[..., None] * u + mu2[..., None] * rod.v_hat)[defined], m[defined], rtol=1e-9,
                               atol=1e-9)
    assert np.isnan(f["critical length"]).all()
    assert s.shape == (41, 51) and all(values.shape == s.shape for values in f.values())


def test_fields_are_read_only_views_that_keep_their_solution_set():
    s = quelmar.SolutionSet(mesh=(6, 7))
    u1 = s.field("u1")
    assert np.shares_memory(u1, s.fields()["u1"]) and not u1.flags.writeable
    with pytest.raises(ValueError):
        u1[0, 0] = 1.0
    copy = u1.copy()
    lengths = s.field("critical length")
    s.critical_lengths()
    del s
    gc.collect()
    np.testing.assert_array_equal(u1, copy)
    assert np.isfinite(lengths).any()  # the view shows the lengths computed after it was taken


def test_progress_reports_the_points_and_ends_with_all_of_them():
    calls = []
    s = quelmar.SolutionSet(stiff_rod(), "mu1-mu2", mesh=(12, 12))
    s.critical_lengths(threads=2, progress=lambda done, total: calls.append((done, total)))
    assert calls[-1] == (169, 169)
    assert all(total == 169 and 0 <= done <= 169 for done, total in calls)
    assert [done for done, _ in calls] == sorted(done for done, _ in calls)


def test_an_exception_of_progress_stops_the_computation_and_stores_nothing():
    s = quelmar.SolutionSet(stiff_rod(), "mu1-mu2", mesh=(100, 100))

    def progress(done, total):
        raise RuntimeError("enough after %d of %d" % (done, total))

    with pytest.raises(RuntimeError, match="enough after"):
        s.critical_lengths(threads=2, progress=progress)
    assert np.isnan(s.field("critical length")).all()


@pytest.mark.parametrize("parametrization", PARAMETRIZATIONS)
def test_a_helix_holds_its_nodes_values_and_length(parametrization):
    s = quelmar.SolutionSet(None, parametrization, mesh=(8, 9))
    lengths = s.critical_lengths(threads=2)
    fields = s.fields()
    for i, j in [(0, 0), (3, 4), (8, 9)]:
        helix = s.helix(i, j)
        np.testing.assert_array_equal(list(helix.values.values()), [fields[name][i, j] for name in fields])
        np.testing.assert_array_equal(helix.u, [fields["u1"][i, j], fields["u2"][i, j], fields["u3"][i, j]])
        np.testing.assert_array_equal(helix.critical_length, lengths[i, j])
        np.testing.assert_array_equal(helix.compute_critical_length(), lengths[i, j])
        recomputed = s.helix_at(helix.u).values
        del recomputed["critical length"]
        for name, value in recomputed.items():
            np.testing.assert_allclose(value, fields[name][i, j], rtol=1e-12, atol=1e-14, err_msg=name)


def rotation(axis_angle):
    """exp([w]x) by Rodrigues' formula."""
    angle = np.linalg.norm(axis_angle)
    k = axis_angle / angle
    cross = np.array([[0, -k[2], k[1]], [k[2], 0, -k[0]], [-k[1], k[0], 0]])
    return np.eye(3) + np.sin(angle) * cross + (1 - np.cos(angle)) * cross @ cross


@pytest.mark.parametrize("node", [(2, 3), (5, 0), (7, 9)])
def test_a_helix_centreline_is_the_closed_form_helix(node):
    # With the frame starting as the identity, a constant strain u turns it about the fixed axis u at the
    # rate |u|: R(s) = exp(s [u]x), and the centreline r(s) is the integral of R(s) e3.
    helix = quelmar.SolutionSet(mesh=(8, 9)).helix(*node)
    u = helix.u
    length, count = 10.0, 41
    positions, frames = helix.sample(length, count)
    theta, axis = np.linalg.norm(u), u / np.linalg.norm(u)
    along = axis[2] * axis
    across = np.array([0.0, 0.0, 1.0]) - along
    for k, s in enumerate(np.linspace(0.0, length, count)):
        expected = (along * s + np.sin(theta * s) / theta * across
                    + (1 - np.cos(theta * s)) / theta * np.cross(axis, across))
        # The sampler integrates with an absolute tolerance of 1e-6 per step, over some hundred steps.
        np.testing.assert_allclose(positions[k], expected, atol=1e-3)
        np.testing.assert_allclose(frames[k], rotation(s * u) if s > 0 else np.eye(3), atol=1e-3)


def test_the_parameters_of_the_mu1_mu2_parametrization_are_the_multipliers():
    s = quelmar.SolutionSet(None, "mu1-mu2", mesh=(30, 20))
    first, second = s.parameters
    ((mu1_min, mu1_max), (mu2_min, mu2_max)) = s.ranges
    assert first.shape == second.shape == s.shape
    np.testing.assert_allclose(first[[0, -1], 0], [mu1_min, mu1_max], rtol=1e-15)
    np.testing.assert_allclose(second[0], np.linspace(mu2_min, mu2_max, 21), rtol=1e-15, atol=1e-15)
    # The multipliers recomputed from each node's strain give its parameters back.
    defined = np.isfinite(s.field("mu1"))
    np.testing.assert_allclose(s.field("mu1")[defined], first[defined], rtol=1e-9, atol=1e-12)
    np.testing.assert_allclose(s.field("mu2")[defined], second[defined], rtol=1e-9, atol=1e-12)
