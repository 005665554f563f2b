"""The module's numbers are the command's: every number of the text, trace
derivative and image circle files of a run, as those files write it, and the
image circle summary as the console prints it."""

import numpy as np
import pytest

import corvane
from conftest import g15, mathematica_complexes, read_text_tokens, run_corvane

# (switches of the command, keyword arguments of corvane.rays); the zoom
# cases start from the default run's file, written first.
RUNS = [
    ("default", [], {}),
    ("small", ["-qmax", "3", "-rayqmax", "2", "-initstep", "0.5"],
     dict(qmax=3, rayqmax=2, initstep=0.5)),
    ("spacing", ["-qmax", "40", "-rayqmax", "12", "-maxacc", "0.02", "-minacc", "0.3", "-ar", "2"],
     dict(qmax=40, rayqmax=12, maxacc=0.02, minacc=0.3, ar=2)),
    ("negative only", ["-qmax", "60", "-rayqmax", "7", "-notpray"],
     dict(qmax=60, rayqmax=7, positive=False)),
    ("zoom", ["-qmax", "400", "-rayqmax", "30", "-zoom", "default.txt:1/3,1/2"],
     dict(qmax=400, rayqmax=30, start="1/3", end="1/2", zoom="default.txt")),
    ("zoom from a start with rays", ["-qmax", "200", "-rayqmax", "9", "-zoom", "default.txt:2/7,3/4"],
     dict(qmax=200, rayqmax=9, start=(2, 7), end=(3, 4), zoom="default.txt")),
]


@pytest.fixture(scope="module")
def workdir(tmp_path_factory):
    directory = tmp_path_factory.mktemp("runs")
    assert run_corvane("-text", "default.txt", cwd=directory).returncode == 0
    return directory


def ray_tokens(rays, with_cusp):
    """A section of rays as the text file writes it."""
    blocks = []
    for ray in rays:
        points = ray.curve if with_cusp else ray.points
        blocks.append((ray.p, ray.q, [(g15(z.real), g15(z.imag)) for z in points]))
    return blocks


@pytest.mark.parametrize("name,switches,arguments", RUNS, ids=[r[0] for r in RUNS])
def test_numbers_are_those_of_the_command(workdir, monkeypatch, name, switches, arguments):
    monkeypatch.chdir(workdir)
    stem = name.replace(" ", "-")
    run = run_corvane(*switches, "-text", f"{stem}.txt", "-tda", f"{stem}.tda",
                      "-ica", f"{stem}.ica", "-icasteps", "6", "-icaeps", "0.5", cwd=workdir)
    assert run.returncode == 0, run.stderr

    computed = corvane.rays(**arguments)
    viewport, records, positive, negative = read_text_tokens(workdir / f"{stem}.txt")
    assert [g15(v) for v in computed.viewport] == viewport
    b = computed.boundary
    assert [(g15(z.real), g15(z.imag), str(p), str(q)) for z, p, q in zip(b.mu, b.p, b.q)] == records
    if computed.positive is None:
        assert positive is None
    else:
        assert ray_tokens(computed.positive, with_cusp=True) == positive
    assert ray_tokens(computed.negative, with_cusp=False) == negative

    # The analyses of the computed cusps against the analysis files.
    derivatives = corvane.trace_derivatives(b)
    written = mathematica_complexes(workdir / f"{stem}.tda")
    assert [(g15(d.real), g15(d.imag)) for d in derivatives] == \
           [(g15(d.real), g15(d.imag)) for d in written]
    circles = corvane.image_circles(b, epsilon=0.5, steps=6, samples=True)
    written = mathematica_complexes(workdir / f"{stem}.ica")
    assert circles.samples.shape == (len(b), 6)
    assert [(g15(w.real), g15(w.imag)) for w in circles.samples.ravel()] == \
           [(g15(w.real), g15(w.imag)) for w in written]
    summary = [line for line in run.stdout.splitlines() if line.startswith("Results: ")]
    assert summary == ["Results: Min = %.6g, Max = %.6g" % (circles.min, circles.max)]


@pytest.mark.parametrize("name,switches,arguments", RUNS[:4], ids=[r[0] for r in RUNS[:4]])
def test_a_read_file_holds_the_computed_numbers(workdir, name, switches, arguments):
    run = run_corvane(*switches, "-text", "read.txt", cwd=workdir)
    assert run.returncode == 0, run.stderr
    computed = corvane.rays(**arguments)
    read = corvane.read_text(workdir / "read.txt")
    assert read.ray_count == computed.ray_count
    assert [g15(v) for v in read.viewport] == [g15(v) for v in computed.viewport]
    np.testing.assert_array_equal(read.boundary.p, computed.boundary.p)
    np.testing.assert_array_equal(read.boundary.q, computed.boundary.q)
    assert [g15(complex(z)) for z in read.boundary.mu] == [g15(complex(z)) for z in computed.boundary.mu]
    for got_rays, want_rays in ((read.positive, computed.positive), (read.negative, computed.negative)):
        if want_rays is None:
            assert got_rays is None
            continue
        assert [(r.p, r.q, r.positive, len(r.points)) for r in got_rays] == \
               [(r.p, r.q, r.positive, len(r.points)) for r in want_rays]
        for got, want in zip(got_rays, want_rays):
            assert g15(got.cusp) == g15(want.cusp)
            assert [g15(complex(z)) for z in got.points] == [g15(complex(z)) for z in want.points]


def test_every_thread_count_gives_the_same_bits():
    one = corvane.rays(qmax=120, rayqmax=12, threads=1)
    many = corvane.rays(qmax=120, rayqmax=12, threads=7)
    assert one.boundary.mu.tobytes() == many.boundary.mu.tobytes()
    assert [r.points.tobytes() for r in one.positive + one.negative] == \
           [r.points.tobytes() for r in many.positive + many.negative]
    assert corvane.trace_derivatives(one, threads=1).tobytes() == \
           corvane.trace_derivatives(one, threads=5).tobytes()
    a = corvane.image_circles(one, 0.1, 9, samples=True, threads=1)
    b = corvane.image_circles(one, 0.1, 9, samples=True, threads=6)
    assert (a.min, a.max, a.samples.tobytes()) == (b.min, b.max, b.samples.tobytes())
