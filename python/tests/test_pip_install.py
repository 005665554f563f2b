"""`pip install --no-build-isolation .` from a copy of the source tree, into a
fresh virtual environment over Debian's interpreter and packages
(python3 -m venv --system-site-packages), then `import corvane` from another
directory: the package and its compiled part come from the environment, and
compute (a long test: it builds the module afresh)."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import SOURCE_DIR

# The module is built for Debian's interpreter, which has its packages.
PYTHON = os.environ.get("CORVANE_PYTHON", sys.executable)


def copy_of_the_source(target):
    """The files a clone holds (tracked, or new and not ignored), or the whole
    tree where it is no git checkout."""
    listed = subprocess.run(["git", "-C", str(SOURCE_DIR), "ls-files", "-co", "--exclude-standard"],
                            capture_output=True, text=True, check=False)
    if listed.returncode != 0:
        shutil.copytree(SOURCE_DIR, target, ignore=shutil.ignore_patterns("build*", ".git"))
        return
    for name in listed.stdout.splitlines():
        source = SOURCE_DIR / name
        if source.is_file():
            (target / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source, target / name)


def test_pip_install_into_a_fresh_environment_then_import_from_elsewhere(tmp_path):
    clone = tmp_path / "clone"
    copy_of_the_source(clone)
    assert (clone / "pyproject.toml").exists() and (clone / "setup.py").exists()
    environment = tmp_path / "venv"
    subprocess.run([PYTHON, "-m", "venv", "--system-site-packages", str(environment)], check=True)
    python = environment / "bin" / "python"
    clean = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONNOUSERSITE")}
    clean["CMAKE_BUILD_PARALLEL_LEVEL"] = "4"
    clean["PIP_NO_INDEX"] = "1"  # nothing is downloaded
    run = subprocess.run([str(python), "-m", "pip", "install", "--no-build-isolation", str(clone)],
                         env=clean, capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stdout[-3000:] + run.stderr[-3000:]

    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    shutil.rmtree(clone)  # nothing is left to import from the source
    check = subprocess.run(
        [str(python), "-c", "import corvane, math; print(corvane.__file__); "
         "print(corvane.__version__); b = corvane.boundary(qmax=2); "
         "print(abs(b.mu[1] - (1 + 1j * math.sqrt(3))) < 1e-12)"],
        cwd=elsewhere, env=clean, capture_output=True, text=True, check=False)
    assert check.returncode == 0, check.stderr
    path, version, right = check.stdout.splitlines()
    assert Path(path).is_relative_to(environment)
    assert Path(path).name == "__init__.py"
    assert version == (SOURCE_DIR / "CMakeLists.txt").read_text().split(
        "project(corvane VERSION ")[1].split()[0]
    assert right == "True"
    assert list((Path(path).parent).glob("_corvane*.so"))
