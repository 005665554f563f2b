"""examples/slice.py as a user runs it: a PNG and a PDF, and nothing on
standard error (no warning of matplotlib or of the module)."""

import os
import struct
import subprocess
import sys

import pytest

from conftest import SOURCE_DIR, run_corvane

SCRIPT = SOURCE_DIR / "examples" / "slice.py"


def png_size(path):
    """Width and height from the PNG's header chunk."""
    header = path.read_bytes()[:24]
    assert header[:8] == b"\x89PNG\r\n\x1a\n" and header[12:16] == b"IHDR"
    return struct.unpack(">II", header[16:24])


def run_script(*arguments, cwd):
    environment = dict(os.environ, PYTHONWARNINGS="default")
    return subprocess.run([sys.executable, str(SCRIPT), *arguments], cwd=cwd, capture_output=True,
                          text=True, env=environment, check=False)


@pytest.mark.parametrize("arguments", [
    [],
    ["--qmax", "200", "--rayqmax", "20", "--zoom", "default.txt:1/3,1/2", "--labels", "7",
     "--title", "From 1/3 to 1/2"],
    ["--text", "default.txt", "--dpi", "100"],
], ids=["default", "zoom", "data file"])
def test_the_example_draws_a_png_and_a_pdf(tmp_path, arguments):
    assert run_corvane("-text", "default.txt", cwd=tmp_path).returncode == 0
    run = run_script(*arguments, "--output", "figure", cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    assert run.stderr == ""
    assert run.stdout == "wrote figure.png and figure.pdf\n"
    width, height = png_size(tmp_path / "figure.png")
    dpi = 100 if "--dpi" in arguments else 300
    # One page width at most (6.3 inches, cut to the drawing), wider than high.
    assert 5.0 * dpi < width <= 6.3 * dpi
    assert 0.5 * width < height < width
    pdf = (tmp_path / "figure.pdf").read_bytes()
    assert pdf.startswith(b"%PDF-") and pdf.rstrip().endswith(b"%%EOF")
    # Written under temporary names and renamed: none is left behind.
    assert sorted(p.name for p in tmp_path.iterdir()) == ["default.txt", "figure.pdf", "figure.png"]


def test_a_bad_zoom_is_refused_with_the_program_s_message(tmp_path):
    assert run_corvane("-qmax", "20", "-text", "small.txt", cwd=tmp_path).returncode == 0
    run = run_script("--zoom", "small.txt:1/3,20/41", cwd=tmp_path)
    assert run.returncode != 0
    assert run.stderr == "slice.py: Could not find those fractions in that datafile.\n"
    assert not (tmp_path / "slice.png").exists()
