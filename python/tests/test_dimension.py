"""corvane.dimension and corvane.dimension_map against independent facts: the
published dimension of the Apollonian gasket at the cusp of 0/1 (Vytnova and
Wormell 2024), the mirror symmetry of the slice, delta >= 1, the points
outside the slice refused or left out, and the arguments refused as the
program refuses them."""

import math

import numpy as np
import pytest

import corvane

GASKET = 1.3056867280498771846459862068510408911060264414964682964461883889969864


def test_the_gaskets_dimension_to_twelve_digits_by_collocation():
    d = corvane.dimension(cusp="0/1", threads=2)
    assert d.kind == "estimate" and d.method == "collocation" and d.reached
    assert d.mu == 2j
    assert abs(d.value - GASKET) <= d.error <= 2e-12
    assert d.node_values[-1] == d.value and len(d.nodes) == len(d.node_values) >= 3
    assert d.discs > 0 and d.pieces == ()


def test_the_gaskets_dimension_within_the_error():
    for digits in (2, 3):
        d = corvane.dimension(cusp="0/1", digits=digits, threads=2, method="mcmullen")
        assert d.kind == "estimate" and d.method == "mcmullen"
        assert d.mu == 2j
        assert abs(d.value - GASKET) <= d.error
        assert len(d.pieces) == 4 and list(d.pieces) == sorted(d.pieces)
        assert d.cut_values[-1] == d.value
    # The same cusp named three ways.
    a = corvane.dimension(cusp=(1, 2), digits=2, method="mcmullen")
    b = corvane.dimension(cusp="2/4", digits=2, method="mcmullen")
    assert a == b


def test_mirror_images_have_the_same_dimension():
    for mu in (0.4 + 2.2j, 0.9 + 1.9j):
        here = corvane.dimension(mu, digits=3, method="mcmullen")
        mirror = corvane.dimension(2 - mu.conjugate(), digits=3, method="mcmullen")
        assert abs(here.value - mirror.value) <= here.error + mirror.error
        assert here.value + here.error >= 1.0


@pytest.mark.parametrize("arguments, error", [
    ({"mu": 1 + 1.5j}, ValueError),           # below the boundary
    ({"mu": 0.5 - 2j}, ValueError),           # below the real axis
    ({"mu": 2j}, ValueError),                 # on the boundary: ask for the cusp
    ({}, ValueError),                         # no parameter
    ({"mu": 1 + 2j, "cusp": "1/2"}, ValueError),
    ({"cusp": "3/2"}, ValueError),
    ({"mu": 1 + 2j, "digits": 15}, ValueError),
    ({"mu": 1 + 2j, "digits": 7, "method": "mcmullen"}, ValueError),
    ({"mu": 1 + 2j, "method": "newton"}, ValueError),
    ({"mu": 1 + 2j, "digits": 2.5}, TypeError),
    ({"mu": 1 + 2j, "threads": -1}, ValueError),
])
def test_refusals(arguments, error):
    with pytest.raises(error):
        corvane.dimension(**arguments)


def test_the_map_leaves_out_what_lies_outside_the_slice():
    m = corvane.dimension_map((0.5, 1.5, 1.5, 2.5), (3, 3), digits=2, threads=2,
                              method="mcmullen")
    assert m.delta.shape == (3, 3) and m.error.shape == (3, 3)
    assert np.allclose(m.re, [0.5, 1.0, 1.5]) and np.allclose(m.im, [1.5, 2.0, 2.5])
    # Im mu = 1.5 lies below the boundary everywhere (its lowest point is 1.73...).
    assert np.isnan(m.delta[0]).all() and m.outside == 3 and m.unresolved == 0
    assert np.isfinite(m.delta[1:]).all()
    assert (m.delta[1:] + m.error[1:] >= 1.0).all()
    # The map's point is the estimate at that point.
    d = corvane.dimension(1 + 2.5j, digits=2, method="mcmullen")
    assert m.delta[2, 1] == d.value and m.error[2, 1] == d.error
    with pytest.raises(ValueError):
        corvane.dimension_map((0, 1, 2), (3, 3))
    with pytest.raises(ValueError):
        corvane.dimension_map((0, 2, 1, 1), (3, 3))


def test_the_gaskets_proven_enclosure():
    try:
        d = corvane.dimension(cusp="0/1", prove=True, digits=2, threads=2)
    except RuntimeError as error:
        if "Arb" in str(error):
            pytest.skip("built without Arb")
        raise
    assert d.kind == "proven" and d.method == "min-max" and d.mu == 2j
    assert d.lower <= GASKET <= d.upper
    assert d.upper - d.lower < 0.02
    assert d.value - d.error <= d.lower and d.upper <= d.value + d.error
    assert d.pieces[0] > 0


@pytest.mark.parametrize("keywords", [dict(cusp="1/2"), dict(mu=2j), dict(),
                                      dict(cusp="0/1", method="mcmullen"),
                                      dict(cusp="0/1", digits=14), dict(cusp="0/1", digits=1)])
def test_proofs_are_refused_where_they_cannot_be_made(keywords):
    with pytest.raises(ValueError):
        corvane.dimension(prove=True, **keywords)
