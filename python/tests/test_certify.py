"""Proven numbers from Python: cusp() against an independent high-precision
Newton's method on tr W_{p/q} = 2 written here in mpmath and against exact
cusps, and certify() against the built corvane-certify's own -report."""

import os
import subprocess

import numpy as np
import pytest

import corvane
from conftest import run_corvane

mpmath = pytest.importorskip("mpmath")
CERTIFY_BINARY = os.environ.get("CORVANE_CERTIFY_BINARY", "")
pytestmark = pytest.mark.skipif(not hasattr(corvane._corvane, "_certify_run"),
                                reason="built without corvane-certify's library (Arb)")


def trace_and_derivative(p, q, mu):
    """tr W_{p/q}(mu) and its derivative, from the generators a = [[1, 2],
    [0, 1]] and b = [[-i mu, -i], [-i, 0]] of the Maskit slice, W_{0/1} = b,
    W_{1/1} = a^-1 b and W of a Farey mediant the product of its parents'
    words (left times right), each word with its derivative in mu."""
    i = mpmath.mpc(0, 1)
    one, zero = mpmath.mpf(1), mpmath.mpf(0)

    def product(x, y):
        (m, dm), (n, dn) = x, y
        return m * n, dm * n + m * dn

    b = (mpmath.matrix([[-i * mu, -i], [-i, zero]]), mpmath.matrix([[-i, zero], [zero, zero]]))
    a_inverse = (mpmath.matrix([[one, -2], [zero, one]]), mpmath.zeros(2, 2))
    left, right = ((0, 1), b), ((1, 1), product(a_inverse, b))
    while True:
        (lp, lq), (rp, rq) = left[0], right[0]
        mediant = (lp + rp, lq + rq)
        word = product(left[1], right[1])
        if mediant == (p, q):
            m, dm = word
            return m[0, 0] + m[1, 1], dm[0, 0] + dm[1, 1]
        if p * mediant[1] < mediant[0] * q:
            right = (mediant, word)
        else:
            left = (mediant, word)


def newton_cusp(p, q, start, dps):
    with mpmath.workdps(dps):
        mu = mpmath.mpc(start)
        for _ in range(200):
            t, dt = trace_and_derivative(p, q, mu)
            step = (t - 2) / dt
            mu -= step
            if abs(step) < mpmath.mpf(10) ** (-dps + 5):
                return mu
    raise AssertionError("Newton's method did not settle")


def test_the_cusp_of_three_sevenths_to_100_digits_is_mpmath_s_root():
    c = corvane.cusp("3/7", digits=100)
    assert (c.p, c.q, c.digits) == (3, 7, 100)
    start = corvane.boundary(qmax=7).mu[list(zip(corvane.boundary(qmax=7).p,
                                                 corvane.boundary(qmax=7).q)).index((3, 7))]
    with mpmath.workdps(130):
        root = newton_cusp(3, 7, complex(start), 130)
        # 100 significant digits of each part, each within the stated radius.
        assert len(c.re.replace("0.", "", 1).lstrip("0")) >= 99
        radius = mpmath.mpf(c.radius)
        assert radius < mpmath.mpf(10) ** -99
        assert abs(mpmath.mpf(c.re) - root.real) <= radius
        assert abs(mpmath.mpf(c.im) - root.imag) <= radius
        assert abs(c.mpc - root) <= 2 * radius
    assert abs(c.complex - complex(start)) < 1e-13
    assert complex(c) == c.complex


@pytest.mark.parametrize("fraction,exact", [
    ("0/1", lambda: mpmath.mpc(0, 2)),
    ("1/1", lambda: mpmath.mpc(2, 2)),
    ("1/2", lambda: mpmath.mpc(1, mpmath.sqrt(3))),
    ((1, 3), lambda: newton_cusp(1, 3, 0.58 + 1.69j, 60)),
    ("2/3", lambda: 2 - newton_cusp(1, 3, 0.58 + 1.69j, 60).conjugate()),  # the mirror image
], ids=["0/1", "1/1", "1/2", "1/3", "2/3"])
def test_exact_and_mirrored_cusps(fraction, exact):
    c = corvane.cusp(fraction, digits=40)
    with mpmath.workdps(60):
        value = exact()
        radius = mpmath.mpf(c.radius)
        assert radius < mpmath.mpf(10) ** -38
        assert abs(mpmath.mpf(c.re) - value.real) <= radius
        assert abs(mpmath.mpf(c.im) - value.imag) <= radius


@pytest.mark.parametrize("fraction,message", [
    ("1/0", "^the cusp of 1/0 is not proved: not a fraction p/q with q >= 1 and 0 <= p <= q$"),
    ("3/2", "^the cusp of 3/2 is not proved: "),
])
def test_a_fraction_outside_the_slice_is_refused(fraction, message):
    with pytest.raises(ValueError, match=message):
        corvane.cusp(fraction)


def program_report(directory, data, *switches):
    """The built corvane-certify's -report lines and summary for a data file."""
    if not CERTIFY_BINARY:
        pytest.fail("CORVANE_CERTIFY_BINARY names no program (run the tests through ctest)")
    run = subprocess.run([CERTIFY_BINARY, *switches, "-report", "program-report.txt", data],
                         cwd=directory, capture_output=True, text=True, check=False)
    assert run.returncode in (0, 1), run.stderr
    return (directory / "program-report.txt").read_text().splitlines(), run.stdout, run.returncode


def as_lines(r):
    """The certificate's entries as the report's fields, the distance a float."""
    return [(kind, int(p), int(q), int(index), None if np.isnan(distance) else float(distance),
             claim)
            for kind, p, q, index, distance, claim in zip(r.kind, r.p, r.q, r.index, r.distance,
                                                          r.claim)]


def fields(lines):
    """The report's lines as fields, read here from the report's layout:
    kind p q index distance claim, or kind p q index not proved: reason."""
    out = []
    for line in lines:
        kind, p, q, index, rest = line.split(" ", 4)
        if rest.startswith("not proved: "):
            out.append((kind, int(p), int(q), int(index), None, rest))
        else:
            distance, claim = rest.split(" ")
            out.append((kind, int(p), int(q), int(index), float(distance), claim))
    return out


@pytest.fixture(scope="module")
def small_file(tmp_path_factory):
    directory = tmp_path_factory.mktemp("certify")
    assert run_corvane("-qmax", "12", "-rayqmax", "4", "-text", "s.txt", cwd=directory).returncode == 0
    text = (directory / "s.txt").read_text()
    # One cusp moved off its root and one ray point off its ray: refused.
    lines = text.split("\n")
    cusp_line = next(i for i, line in enumerate(lines) if line.endswith(" 2 7"))
    x, y, p, q = lines[cusp_line].split(" ")
    lines[cusp_line] = f"{float(x) + 1e-6!r} {y} {p} {q}"
    (directory / "damaged.txt").write_text("\n".join(lines))
    return directory


@pytest.mark.parametrize("data,identify", [
    ("s.txt", True), ("s.txt", False), ("damaged.txt", True), ("damaged.txt", False),
], ids=["identified", "roots only", "a damaged cusp identified", "a damaged cusp roots only"])
def test_certify_gives_the_program_s_report(small_file, data, identify):
    lines, summary, status = program_report(small_file, data,
                                            "-identify" if identify else "-noidentify")
    r = corvane.certify(small_file / data, identify=identify, threads=2)
    assert len(r) == len(lines) > 50
    assert as_lines(r) == fields(lines)
    assert r.summary == summary
    assert r.proved == (status == 0) == (data == "s.txt")
    assert set(r.kind) == {"cusp", "pray", "nray"}
    if data == "damaged.txt":
        # Moved by 1e-6: proved only that far from the root, past the tolerance.
        bad = int(np.nanargmax(r.distance))
        assert (r.kind[bad], r.p[bad], r.q[bad]) == ("cusp", 2, 7)
        assert 0.9e-6 < r.distance[bad] < 1.1e-6
        assert "2/7" in r.summary


def test_a_computed_slice_is_certified_as_its_file(small_file):
    s = corvane.rays(qmax=12, rayqmax=4)
    from_slice = corvane.certify(s)
    from_file = corvane.certify(small_file / "s.txt")
    assert as_lines(from_slice) == as_lines(from_file)
    assert from_slice.proved


def test_a_file_certify_cannot_use_is_a_value_error(tmp_path):
    (tmp_path / "list.txt").write_text("a shopping list\n")
    with pytest.raises(ValueError):
        corvane.certify(tmp_path / "list.txt")
    with pytest.raises(FileNotFoundError):
        corvane.certify(tmp_path / "missing.txt")
