"""The module's results held against facts of the mathematics: exact cusps,
rays and derivatives, the Farey order of the walk and the slice's symmetry."""

import fractions
import math

import numpy as np
import pytest

import corvane


def farey_fractions(order):
    """The fractions p/q of [0, 1) with q <= order, in increasing order."""
    return sorted({fractions.Fraction(p, q) for q in range(1, order + 1) for p in range(q)})


@pytest.mark.parametrize("qmax", [0, 1, 2, 7, 80])
def test_the_walk_is_the_farey_sequence_below_one(qmax):
    b = corvane.boundary(qmax=qmax)
    expected = farey_fractions(max(qmax, 1))
    assert [(int(p), int(q)) for p, q in zip(b.p, b.q)] == \
           [(f.numerator, f.denominator) for f in expected]
    assert b.mu[0] == 2j  # the start value, stored as it is


# Cusps known exactly: tr W_{1/2}(mu) = -mu^2 + 2 mu - 2 = 2 at 1 + i sqrt(3);
# and the mirror image of the cusp of p/q in Re mu = 1 is that of (q-p)/q.
@pytest.mark.parametrize("p,q,cusp", [
    (0, 1, 2j),
    (1, 2, 1 + 1j * math.sqrt(3)),
])
def test_exact_cusps(p, q, cusp):
    b = corvane.boundary(qmax=80)
    at = np.flatnonzero((b.p == p) & (b.q == q))
    assert len(at) == 1
    assert abs(b.mu[at[0]] - cusp) < 1e-12


def test_the_cusps_are_symmetric_in_the_line_re_mu_1():
    b = corvane.boundary(qmax=30)
    cusp = {(int(p), int(q)): complex(mu) for p, q, mu in zip(b.p, b.q, b.mu)}
    for (p, q), mu in cusp.items():
        if p == 0:
            continue
        mirror = cusp[(q - p, q)]
        assert abs(mirror - (2 - mu.conjugate())) < 1e-9, (p, q)


def test_the_rays_of_one_half_lie_on_re_mu_1_at_their_trace():
    # On Re mu = 1, tr W_{1/2}(1 + iy) = y^2 - 1, real: the point of trace t is
    # 1 + i sqrt(t + 1), and the negative ray ends at trace 0, at 1 + i.
    s = corvane.rays(qmax=10, rayqmax=2)
    (positive,) = [r for r in s.positive if (r.p, r.q) == (1, 2)]
    (negative,) = [r for r in s.negative if (r.p, r.q) == (1, 2)]
    for ray in (positive, negative):
        np.testing.assert_allclose(ray.curve.real, 1.0, atol=1e-12)
        traces = ray.curve.imag ** 2 - 1
        assert ray.positive == bool(np.all(np.diff(traces) > 0))
    assert abs(negative.points[-1] - (1 + 1j)) < 1e-12
    assert positive.points[-2].imag < 3 < positive.points[-1].imag  # leaves the region at Im mu = 3
    assert abs(positive.cusp - (1 + 1j * math.sqrt(3))) < 1e-12


def test_trace_derivatives_at_exact_cusps():
    # tr W_{0/1} = -i mu has the derivative -i; tr W_{1/2} = -mu^2 + 2 mu - 2
    # has -2 mu + 2, which is -2 sqrt(3) i at the cusp. The difference
    # quotient with h = 1e-8 keeps about eight digits.
    b = corvane.boundary(qmax=2)
    assert [(int(p), int(q)) for p, q in zip(b.p, b.q)] == [(0, 1), (1, 2)]
    d = corvane.trace_derivatives(b)
    assert abs(d[0] - (-1j)) < 1e-7
    assert abs(d[1] - (-2j * math.sqrt(3))) < 1e-7 * 2 * math.sqrt(3)


def test_image_circles_of_a_linear_trace_are_circles():
    # tr W_{0/1} is linear with |T'| = 1: every image lies epsilon from 2,
    # sample 0 straight to the right of the cusp.
    b = corvane.boundary(qmax=0)
    c = corvane.image_circles(b, epsilon=0.25, steps=8, samples=True)
    assert c.samples.shape == (1, 8)
    np.testing.assert_allclose(np.abs(c.samples[0] - 2), 0.25, rtol=1e-7)
    assert abs(c.samples[0, 0] - (2 - 0.25j)) < 1e-7  # -i (2i + r) = 2 - i r
    assert c.min == pytest.approx(0.25, rel=1e-7) and c.max == pytest.approx(0.25, rel=1e-7)


def test_an_analysis_of_no_cusps_keeps_its_starting_values():
    empty = corvane.Boundary(p=np.zeros(0, np.int64), q=np.zeros(0, np.int64),
                             mu=np.zeros(0, complex), viewport=(0, 0, 1, 1))
    assert corvane.trace_derivatives(empty).shape == (0,)
    c = corvane.image_circles(empty, samples=True)
    assert (c.min, c.max, c.samples.shape) == (1000.0, 0.0, (0, 80))
