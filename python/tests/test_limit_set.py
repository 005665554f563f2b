"""corvane.limit_set against corvane-limit's own text files of the same run
(their numbers are the shortest text that reads back as the same double, so
the comparison is to the bit), its refusals and warnings, and the strip the
limit set of a group of the slice lies in."""

import re
from decimal import Decimal

import numpy as np
import pytest

import corvane
from conftest import run_corvane, run_corvane_limit


def read_limit_text(path):
    """The header line and the pieces of vertices of a corvane-limit text file."""
    header, *lines = path.read_text().split("\n")
    assert lines[-1] == ""
    pieces, piece = [], []
    for line in lines[:-1]:
        if line == "":
            pieces.append(piece)
            piece = []
        else:
            re_, im = line.split(" ")
            piece.append(complex(float(re_), float(im)))
    pieces.append(piece)
    return header, pieces


@pytest.fixture(scope="module")
def workdir(tmp_path_factory):
    directory = tmp_path_factory.mktemp("limit")
    assert run_corvane("-qmax", "12", "-notpray", "-notnray", "-text", "cusps.txt",
                       cwd=directory).returncode == 0
    return directory


PROGRESS_LINE = re.compile(r"corvane-limit: searching( [0-9]+%)* done\n")

# (the program's switches, the module's arguments)
RUNS = [
    ("a cusp", ["-cusp", "1/3", "-eps", "0.005"], dict(cusp="1/3", epsilon=0.005)),
    ("a parameter and a window", ["-mu", "0.5,1.9", "-eps", "0.01", "-window", "-1,-0.5,3,2.5"],
     dict(mu=0.5 + 1.9j, epsilon=0.01, window=(-1, -0.5, 3, 2.5))),
    ("a cusp from a data file", ["-cusp", "2/5", "-data", "cusps.txt", "-eps", "0.004"],
     dict(cusp=(2, 5), data="cusps.txt", epsilon=0.004)),
    ("the defaults", ["-cusp", "1/2"], dict(cusp="1/2")),
]


@pytest.mark.parametrize("name,switches,arguments", RUNS, ids=[r[0] for r in RUNS])
def test_the_vertices_are_those_of_the_program(workdir, monkeypatch, name, switches, arguments):
    run = run_corvane_limit(*switches, "-text", "limit.txt", cwd=workdir)
    # A slow or loaded machine shows the search's progress line once the run
    # has taken a second; that is no warning, anything else would be.
    said = PROGRESS_LINE.sub("", run.stderr)
    assert run.returncode == 0 and said == "", run.stderr
    header, pieces = read_limit_text(workdir / "limit.txt")
    monkeypatch.chdir(workdir)
    computed = corvane.limit_set(**arguments)

    assert len(computed.pieces) == len(pieces)
    for got, want in zip(computed.pieces, pieces):
        assert got.tobytes() == np.array(want, dtype=complex).tobytes()
    stated = re.search(r"eps (\S+), window (\S+) (\S+) (\S+) (\S+) .*levmax (\d+); (\d+) vertices "
                       r"in (\d+) pieces.*within (\S+) of a limit point", header)
    assert stated, header
    assert float(stated.group(1)) == computed.epsilon
    assert tuple(float(v) for v in stated.group(2, 3, 4, 5)) == computed.window
    assert int(stated.group(6)) == computed.levmax
    assert int(stated.group(7)) == len(computed.vertices)
    # The stated bound is the bound rounded up in its third digit: not below
    # it, and less than one unit of that digit above it (exact decimals).
    bound, text = Decimal(computed.error_bound), Decimal(stated.group(9))
    unit = Decimal(1).scaleb(text.adjusted() - 2)
    assert bound <= text < bound + unit, (stated.group(9), computed.error_bound)


def test_the_limit_set_lies_in_the_strip_between_0_and_im_mu():
    # The group holds z -> z + 2 and the reflections that keep the limit set
    # between the lines Im z = 0 and Im z = Im mu, both of them in it.
    g = corvane.limit_set(cusp="1/2", epsilon=0.004)
    mu = g.mu
    assert abs(mu - (1 + 1j * np.sqrt(3))) < 1e-12
    slack = g.error_bound
    assert g.vertices.imag.min() >= -slack and g.vertices.imag.max() <= mu.imag + slack
    assert g.vertices.imag.min() < 0.01 and g.vertices.imag.max() > mu.imag - 0.01


REFUSALS = [
    ("a denominator above 50", ["-cusp", "1/51"], dict(cusp="1/51")),
    ("above one in lowest terms", ["-cusp", "6/4"], dict(cusp="6/4")),
    ("two parameters", ["-mu", "1,1.5", "-cusp", "1/2"], dict(mu=1 + 1.5j, cusp="1/2")),
    ("no parameter", [], dict()),
    ("a small epsilon", ["-cusp", "1/2", "-eps", "1e-09"], dict(cusp="1/2", epsilon=1e-9)),
    ("an empty window", ["-cusp", "1/2", "-window", "1.0,0.0,0.0,1.0"],  # as Python writes them
     dict(cusp="1/2", window=(1, 0, 0, 1))),
    ("a data file without the cusp", ["-cusp", "2/15", "-data", "cusps.txt"],
     dict(cusp="2/15", data="cusps.txt")),
    ("data without a cusp", ["-mu", "1,1.5", "-data", "cusps.txt"],
     dict(mu=1 + 1.5j, data="cusps.txt")),
    ("a parameter too large", ["-mu", "1,1e200"], dict(mu=1 + 1e200j)),
    ("an empty default window", ["-mu", "1,0"], dict(mu=1 + 0j)),
    ("a window that overflows", ["-mu", "1,1.9", "-window", "-1e+308,0.0,1e+308,2.0"],
     dict(mu=1 + 1.9j, window=(-1e308, 0, 1e308, 2))),
]


@pytest.mark.parametrize("name,switches,arguments", REFUSALS, ids=[r[0] for r in REFUSALS])
def test_a_refusal_is_the_program_s_message(workdir, monkeypatch, name, switches, arguments):
    run = run_corvane_limit(*switches, "-text", "refused.txt", cwd=workdir)
    assert run.returncode == 2
    (said,) = run.stderr.splitlines()
    said = said.removeprefix("corvane-limit: ").removesuffix(" (corvane-limit -h lists the options)")
    monkeypatch.chdir(workdir)
    with pytest.raises(ValueError) as refusal:
        corvane.limit_set(**arguments)
    assert str(refusal.value) == said


def test_branches_ended_by_the_depth_guard_are_the_program_s_warning(tmp_path):
    run = run_corvane_limit("-cusp", "1/3", "-levmax", "5", "-text", "guarded.txt", cwd=tmp_path)
    assert run.returncode == 0
    with pytest.warns(corvane.CorvaneWarning) as caught:
        g = corvane.limit_set(cusp="1/3", levmax=5)
    assert [str(w.message) for w in caught] == \
           [line.removeprefix("corvane-limit: warning: ") for line in run.stderr.splitlines()]
    assert g.guarded > 0 and caught[0].filename == __file__


def test_every_thread_count_gives_the_same_bits():
    one = corvane.limit_set(cusp="2/5", epsilon=0.005, threads=1)
    many = corvane.limit_set(cusp="2/5", epsilon=0.005, threads=6)
    assert one.vertices.tobytes() == many.vertices.tobytes()
    assert [len(p) for p in one.pieces] == [len(p) for p in many.pieces]
