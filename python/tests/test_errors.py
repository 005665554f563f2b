"""Refusals and warnings: the exceptions and warnings of the module carry the
messages the command prints for the same request (the console line of a
refusal, the standard-error line without the program's prefix)."""

import os
import warnings

import numpy as np
import pytest

import corvane
from conftest import run_corvane


def program_lines(run):
    """What the command said: its console lines that are not progress, and
    its standard-error lines without the prefix."""
    said = [line for line in run.stdout.splitlines()
            if not line.startswith(("Computing ", "0%")) and line != "finished."]
    for line in run.stderr.splitlines():
        for prefix in ("corvane: warning: ", "corvane: "):
            if line.startswith(prefix):
                line = line[len(prefix):]
                break
        said.append(line)
    return said


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    directory = tmp_path_factory.mktemp("zoom")
    assert run_corvane("-qmax", "40", "-notpray", "-notnray", "-text", "out.txt",
                       cwd=directory).returncode == 0
    text = (directory / "out.txt").read_text()
    (directory / "cut.txt").write_text(text[:text.index(" 1 37\n") + 4])
    (directory / "damaged.txt").write_text(text.replace("\n0 2 0 1\n", "\n0 two 0 1\n"))
    (directory / "not-data.txt").write_text("a shopping list\nbread\n")
    return directory


# (the command's -zoom value, the module's keyword arguments)
REFUSALS = [
    ("a fraction not in the file", "out.txt:1/3,20/41", dict(start="1/3", end="20/41")),
    ("a fraction as not written", "out.txt:2/6,1/2", dict(start="2/6", end="1/2")),
    ("a start that cannot be walked", "out.txt:-1/3,1/2", dict(start=(-1, 3), end="1/2")),
    ("a denominator below 1", "out.txt:1/0,1/2", dict(start="1/0", end="1/2")),
    ("a file cut short", "cut.txt:1/3,1/2", dict(start="1/3", end="1/2")),
    ("a damaged record", "damaged.txt:1/3,1/2", dict(start="1/3", end="1/2")),
    ("a file that is no data file", "not-data.txt:1/3,1/2", dict(start="1/3", end="1/2")),
]


@pytest.mark.parametrize("name,zoom,arguments", REFUSALS, ids=[r[0] for r in REFUSALS])
def test_a_refused_zoom_says_what_the_command_says(files, monkeypatch, name, zoom, arguments):
    run = run_corvane("-qmax", "50", "-zoom", zoom, cwd=files)
    assert run.returncode == 255
    said = program_lines(run)
    monkeypatch.chdir(files)
    with pytest.raises(ValueError) as refusal:
        corvane.boundary(qmax=50, zoom=zoom.split(":")[0], **arguments)
    expected = said[0] + (" (" + "; ".join(said[1:]) + ")" if len(said) > 1 else "")
    assert str(refusal.value) == expected


@pytest.mark.parametrize("call", [
    lambda: corvane.boundary(ar=0),
    lambda: corvane.rays(ar=-1.0),  # the command cannot be given a value with a minus
    lambda: corvane.rays(ar=float("inf")),
    lambda: corvane.boundary(ar=float("nan")),
], ids=["zero", "negative", "infinite", "nan"])
def test_an_aspect_ratio_that_is_no_positive_number(tmp_path, call):
    run = run_corvane("-ar", "0", cwd=tmp_path)
    assert run.returncode == 255
    with pytest.raises(ValueError) as refusal:
        call()
    assert [str(refusal.value)] == program_lines(run)


def test_a_boundary_beyond_any_memory_is_a_memory_error():
    # 1.2e18 cusps: more records than a list can hold.
    with pytest.raises(MemoryError, match="^out of memory: the run needs more memory than it may take$"):
        corvane.boundary(qmax=2000000000)


# (the command's switches, the module's call): what the program warns of on
# standard error or prints as a notice, and the run goes on.
WARNINGS = [
    ("a start not below the end", ["-zoom", "out.txt:1/2,1/3"],
     dict(start="1/2", end="1/3", zoom="out.txt")),
    ("a start above qmax", ["-qmax", "20", "-zoom", "out.txt:1/37,1/3"],
     dict(qmax=20, start="1/37", end="1/3", zoom="out.txt")),
]


@pytest.mark.parametrize("name,switches,arguments", WARNINGS, ids=[w[0] for w in WARNINGS])
def test_the_command_s_warnings_are_warnings(files, monkeypatch, name, switches, arguments):
    run = run_corvane(*switches, "-notpray", "-notnray", cwd=files)
    assert run.returncode == 0
    monkeypatch.chdir(files)
    with pytest.warns(corvane.CorvaneWarning) as caught:
        corvane.boundary(**arguments)
    assert [str(w.message) for w in caught] == program_lines(run)
    assert all(w.filename == __file__ for w in caught)  # attributed to the caller


def test_no_samples_is_a_warning(tmp_path):
    b = corvane.boundary(qmax=3)
    with pytest.warns(corvane.CorvaneWarning, match="^steps 0 is below 1, so the image circle "
                      "analysis samples nothing and its values are only its starting values$"):
        c = corvane.image_circles(b, steps=0)
    assert (c.min, c.max) == (1000.0, 0.0)


def test_files_that_cannot_be_opened_are_os_errors(tmp_path):
    with pytest.raises(FileNotFoundError):
        corvane.read_text(tmp_path / "missing.txt")
    with pytest.raises(FileNotFoundError):
        corvane.boundary(start="1/3", end="1/2", zoom=tmp_path / "missing.txt")
    with pytest.raises(IsADirectoryError):
        corvane.read_text(tmp_path)


@pytest.mark.parametrize("edit,message", [
    (lambda t: t.replace("\n0 2 0 1\n", "\n0 2 0\n"),
     "line 5: expected boundary record 1 of 4 as \"x y p q\""),
    (lambda t: t[:-1], "the last line has no newline"),
    (lambda t: t + "more\n", "text after the last line \"end\""),
], ids=["a short record", "cut short", "text after the end"])
def test_a_damaged_text_file_names_its_line(tmp_path, edit, message):
    assert run_corvane("-qmax", "3", "-rayqmax", "2", "-text", "good.txt", cwd=tmp_path).returncode == 0
    (tmp_path / "bad.txt").write_text(edit((tmp_path / "good.txt").read_text()))
    with pytest.raises(ValueError, match="^" + str(tmp_path / "bad.txt").replace(".", r"\.")) as fault:
        corvane.read_text(tmp_path / "bad.txt")
    assert message in str(fault.value)


@pytest.mark.parametrize("cusp", ["nan nan", "0.2 inf", "-inf 1.8"])
def test_a_cusp_that_is_not_finite_is_refused_with_its_line(tmp_path, cusp):
    assert run_corvane("-qmax", "5", "-rayqmax", "2", "-text", "good.txt", cwd=tmp_path).returncode == 0
    lines = (tmp_path / "good.txt").read_text().split("\n")
    assert lines[7].endswith(" 1 3")  # line 8: 0/1, 1/5, 1/4, 1/3
    lines[7] = cusp + " 1 3"
    bad = tmp_path / "bad.txt"
    bad.write_text("\n".join(lines))
    fault = f"{bad}, line 8: the cusp of 1/3 is not a finite number ({cusp})"
    with pytest.raises(ValueError) as read:
        corvane.read_text(bad)
    assert str(read.value) == fault
    with pytest.raises(ValueError) as zoomed:
        corvane.boundary(qmax=8, start="1/3", end="1/2", zoom=bad)
    assert str(zoomed.value) == f"Failed to load zoom file. (zoom file {fault})"


@pytest.mark.parametrize("cusp", [complex("nan"), complex(0.1, float("-inf")),
                                  complex(float("inf"), 2), complex(1, float("nan"))])
def test_a_start_cusp_that_is_not_finite_is_refused(cusp):
    with pytest.raises(ValueError, match=r"^start_cusp must be a finite complex number, not \(") as e:
        corvane.boundary(qmax=10, start="1/3", start_cusp=cusp)
    assert str(e.value).endswith(repr(cusp).strip("()") + ")")


@pytest.mark.parametrize("call,exception", [
    (lambda: corvane.boundary(qmax=-1), ValueError),
    (lambda: corvane.boundary(qmax=2.5), TypeError),
    (lambda: corvane.rays(rayqmax=-3), ValueError),
    (lambda: corvane.boundary(start="1/3"), ValueError),  # no cusp for the start
    (lambda: corvane.boundary(start="one third", start_cusp=1j), ValueError),
    (lambda: corvane.boundary(start=1.5, start_cusp=1j), TypeError),
    (lambda: corvane.boundary(start="1/3", start_cusp=1j, zoom=__file__), ValueError),
    (lambda: corvane.boundary(threads=-1), ValueError),
    (lambda: corvane.trace_derivatives(corvane.Boundary(np.array([1]), np.array([0]),
                                                        np.array([1j]), (0, 0, 1, 1))), ValueError),
    (lambda: corvane.trace_derivatives(corvane.Boundary(np.array([0.5]), np.array([1]),
                                                        np.array([1j]), (0, 0, 1, 1))), TypeError),
    (lambda: corvane.trace_derivatives(object()), TypeError),
], ids=["negative qmax", "fractional qmax", "negative rayqmax", "start without cusp",
        "start not a fraction", "start of a float", "cusp twice", "negative threads",
        "a record with q 0", "fractional p", "no records"])
def test_bad_arguments_are_refused(call, exception):
    with pytest.raises(exception):
        call()


# Every argument refused in the module's words, naming the argument, never
# pybind11's "incompatible function arguments".
ARGUMENTS = {
    "a count below a C int": (lambda: corvane.boundary(qmax=-2**40), ValueError,
                              r"^qmax -1099511627776 is beyond the range of a C int$"),
    "a count above a C int": (lambda: corvane.rays(rayqmax=2**40), ValueError,
                              r"^rayqmax 1099511627776 is beyond the range of a C int$"),
    "threads below a C int": (lambda: corvane.trace_derivatives(corvane.boundary(qmax=3),
                                                                threads=-2**31 - 1),
                              ValueError, r"^threads -2147483649 is beyond the range of a C int$"),
    "steps of a string": (lambda: corvane.image_circles(corvane.boundary(qmax=3), steps="80"),
                          TypeError, r"^steps must be an integer, not str$"),
    "a spacing of a string": (lambda: corvane.rays(maxacc="0.1"), TypeError,
                              r"^maxacc must be a real number, not str$"),
    "a spacing beyond a double": (lambda: corvane.rays(minacc=10**400), ValueError,
                                  r"^minacc 1\d{400} is beyond the range of a double$"),
    "a complex aspect ratio": (lambda: corvane.boundary(ar=1j), TypeError,
                               r"^ar must be a real number, not complex$"),
    "a start cusp of a string": (lambda: corvane.boundary(start="1/3", start_cusp="1+1j"),
                                 TypeError, r"^start_cusp must be a number, not str$"),
    "a parameter of a string": (lambda: corvane.limit_set("1+1.9j"), TypeError,
                                r"^mu must be a number, not str$"),
    "an epsilon of None in a list": (lambda: corvane.limit_set(1 + 1.9j, epsilon=[1e-3]),
                                     TypeError, r"^epsilon must be a real number, not list$"),
    "a window of strings": (lambda: corvane.limit_set(1 + 1.9j, window=("0", "0", "1", "1")),
                            TypeError, r"^window must be a real number, not str$"),
    # The programs the library runs take their threads by one rule.
    "negative threads of the limit set": (lambda: corvane.limit_set(1 + 1.9j, threads=-1),
                                          ValueError, r"^threads must be 0 \(every CPU\) or more$"),
    "negative threads of a proof": (lambda: corvane.certify("no such file", threads=-1),
                                    ValueError, r"^threads must be 0 \(every CPU\) or more$"),
    "threads of a string in a proof": (lambda: corvane.certify("no such file", threads="2"),
                                       TypeError, r"^threads must be an integer, not str$"),
    "epsilon beyond a double": (lambda: corvane.image_circles(corvane.boundary(qmax=3),
                                                              epsilon=-10**400),
                                ValueError, r"^epsilon -1\d{400} is beyond the range of a double$"),
}


@pytest.mark.parametrize("call,exception,message", ARGUMENTS.values(), ids=ARGUMENTS.keys())
def test_argument_errors_are_in_the_module_s_words(call, exception, message):
    with pytest.raises(exception, match=message):
        call()
