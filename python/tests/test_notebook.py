"""examples/corvane.ipynb executed as a researcher would run it, by Debian's
jupyter-nbconvert with the ipykernel kernel: every cell runs without error,
the slice, the zoom and the limit set show themselves as SVG pictures, the
proven cusp is printed, and the matplotlib cell draws a figure."""

import os
import shutil
import subprocess
import xml.etree.ElementTree as ElementTree

import pytest

import corvane
from conftest import SOURCE_DIR

nbformat = pytest.importorskip("nbformat")
pytest.importorskip("nbclient")
pytest.importorskip("ipykernel")
NBCONVERT = shutil.which("jupyter-nbconvert")


@pytest.mark.skipif(NBCONVERT is None, reason="jupyter-nbconvert is not installed")
def test_the_notebook_runs_and_shows_its_pictures(tmp_path):
    notebook = SOURCE_DIR / "examples" / "corvane.ipynb"
    # The kernel imports the module of this build (the tests' PYTHONPATH).
    run = subprocess.run([NBCONVERT, "--to", "notebook", "--execute", str(notebook),
                          "--output-dir", str(tmp_path), "--output", "executed.ipynb",
                          "--ExecutePreprocessor.timeout=300"],
                         cwd=tmp_path, env=dict(os.environ, PYDEVD_DISABLE_FILE_VALIDATION="1"),
                         capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr[-3000:]
    executed = nbformat.read(tmp_path / "executed.ipynb", as_version=4)
    code = [cell for cell in executed.cells if cell.cell_type == "code"]
    assert all(cell.execution_count for cell in code)
    outputs = [output for cell in code for output in cell.outputs]
    assert not [o for o in outputs if o.output_type == "error"]

    pictures = [o.data["image/svg+xml"] for o in outputs if "image/svg+xml" in o.get("data", {})]
    assert len(pictures) == 3  # the slice, the zoom, the limit set
    names = []
    for picture in pictures:
        root = ElementTree.fromstring(picture.encode())
        names.append([t.text for t in root.iter("{http://www.w3.org/2000/svg}text")
                      if t.text and t.text[0].isalpha()])
    assert names == [["Re \u03bc", "Im \u03bc"]] * 2 + [["Re z", "Im z"]]

    # The proven cusp of 3/7, where the module's Newton's method in doubles
    # puts it.
    printed = [o.text for o in outputs if o.output_type == "stream" and o.name == "stdout"]
    re_, im_, radius = printed[0].split()
    b = corvane.boundary(qmax=7)
    (cusp,) = b.mu[(b.p == 3) & (b.q == 7)]
    assert abs(complex(float(re_), float(im_)) - cusp) < 1e-13
    assert len(re_) >= 50 and float(radius) < 1e-49
    assert "not proved: 0" in printed[1]
    # The matplotlib figure.
    assert any("image/png" in o.get("data", {}) and o.output_type == "display_data"
               for o in outputs)
