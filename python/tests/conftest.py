"""Shared helpers of the module's tests: the built program, and readers of
its files written here from the file layouts (not with the module), so that
the module's numbers are held against the command's own files."""

import os
import re
import subprocess
from pathlib import Path

import pytest

BINARY = os.environ.get("CORVANE_BINARY", "")
LIMIT_BINARY = os.environ.get("CORVANE_LIMIT_BINARY", "")
SOURCE_DIR = Path(os.environ.get("CORVANE_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("CORVANE_BUILD_DIR", SOURCE_DIR / "build"))


def run_corvane(*arguments, cwd):
    """The built program with these switches, in cwd; its completed process."""
    if not BINARY:
        pytest.fail("CORVANE_BINARY names no program (run the tests through ctest)")
    return subprocess.run([BINARY, *map(str, arguments)], cwd=cwd, capture_output=True,
                          text=True, check=False)


def run_corvane_limit(*arguments, cwd):
    """The built corvane-limit with these switches, in cwd."""
    if not LIMIT_BINARY:
        pytest.fail("CORVANE_LIMIT_BINARY names no program (run the tests through ctest)")
    return subprocess.run([LIMIT_BINARY, *map(str, arguments)], cwd=cwd, capture_output=True,
                          text=True, check=False)


def read_text_tokens(path):
    """The text data file as its number texts: the viewport's four, the
    boundary records (x, y, p, q) and the ray sections as lists of
    (p, q, [(x, y), ...]), or None for a section the file leaves out."""
    lines = Path(path).read_text().split("\n")
    assert lines[-1] == "" and lines[-2] == "end"
    viewport = lines[1].split(",")
    count = int(lines[3].split(" ")[0])
    records = [tuple(line.split(" ")) for line in lines[4:4 + count]]
    sections = {"pray": None, "nray": None}
    at = 4 + count
    while lines[at] != "end":
        name = lines[at].split(" ")[0]
        blocks = []
        at += 2
        while lines[at].startswith("newray "):
            _, n, p, q = lines[at].split(" ")
            points = [tuple(line.split(" ")) for line in lines[at + 1:at + 1 + int(n)]]
            blocks.append((int(p), int(q), points))
            at += 1 + int(n)
        sections[name] = blocks
    return viewport, records, sections["pray"], sections["nray"]


_MATHEMATICA_REAL = r"(-?[0-9.]+(?:\*10\^[-+][0-9]+)?|Indeterminate|-?Infinity)"
_MATHEMATICA_COMPLEX = re.compile(_MATHEMATICA_REAL + r"\+I\*" + _MATHEMATICA_REAL)


def mathematica_real(text):
    """A number of a Mathematica list as Python reads it: 1.5*10^-005 is 1.5e-005."""
    if text == "Indeterminate":
        return float("nan")
    if text.endswith("Infinity"):
        return float(text.replace("Infinity", "inf"))
    return float(text.replace("*10^", "e"))


def mathematica_complexes(path):
    """Every complex number re+I*im of a Mathematica list file, in order."""
    return [complex(mathematica_real(re_), mathematica_real(im))
            for re_, im in _MATHEMATICA_COMPLEX.findall(Path(path).read_text())]


def g15(x):
    """A double as the files write it: 15 significant digits; a complex
    number as its two parts."""
    if isinstance(x, complex):
        return ("%.15g" % x.real, "%.15g" % x.imag)
    return "%.15g" % x
