"""The Python examples of the front page and of the manual, run as a reader
runs them: each block of Python (an indented block that begins with
`import`) as a script of its own, in a fresh directory, with the module on
the path. It must finish without a word on standard error, and every figure
it saves with savefig must be a PNG."""

import os
import re
import struct
import subprocess
import sys

import pytest

from conftest import SOURCE_DIR


def python_blocks(text):
    """The indented blocks after a blank line whose first line imports."""
    blocks, lines, i = [], text.split("\n"), 0
    while i < len(lines):
        if lines[i].startswith("    ") and (i == 0 or lines[i - 1] == ""):
            block = []
            while i < len(lines) and (lines[i].startswith("    ") or lines[i] == ""):
                block.append(lines[i][4:])
                i += 1
            while block and block[-1] == "":
                block.pop()
            if block[0].startswith("import "):
                blocks.append("\n".join(block) + "\n")
        else:
            i += 1
    return blocks


def documented_blocks():
    pages = [SOURCE_DIR / "README.md", *sorted((SOURCE_DIR / "docs").glob("*.md"))]
    found = []
    for page in pages:
        for n, block in enumerate(python_blocks(page.read_text())):
            found.append(pytest.param(block, id=f"{page.relative_to(SOURCE_DIR)}:{n}"))
    return found


def test_the_reader_finds_python_blocks_and_only_those():
    text = "Prose\n\n    import corvane\n    x = 1\n\n    y = 2\n\nmore\n\n    ./build/corvane\n"
    assert python_blocks(text) == ["import corvane\nx = 1\n\ny = 2\n"]


def test_the_front_page_and_the_python_page_have_examples():
    ids = [p.id for p in documented_blocks()]
    assert any(i.startswith("README.md:") for i in ids)
    assert any(i.startswith("docs/python.md:") for i in ids)


@pytest.mark.parametrize("block", documented_blocks())
def test_a_documented_example_runs_and_saves_its_figures(tmp_path, block):
    module_dir = os.path.dirname(os.path.dirname(__import__("corvane").__file__))
    environment = dict(os.environ, PYTHONPATH=module_dir, PYTHONWARNINGS="default")
    environment.pop("MPLBACKEND", None)
    run = subprocess.run([sys.executable, "-c", block], cwd=tmp_path, capture_output=True,
                         text=True, env=environment, check=False)
    assert run.returncode == 0, run.stderr
    assert run.stderr == ""
    figures = re.findall(r"savefig\(\"([^\"]+)\"", block)
    assert figures, "the example saves no figure"
    for figure in figures:
        header = (tmp_path / figure).read_bytes()[:24]
        assert header[:8] == b"\x89PNG\r\n\x1a\n"
        width, height = struct.unpack(">II", header[16:24])
        assert width > 100 and height > 100
