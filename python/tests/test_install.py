"""`cmake --install` puts the package where the interpreter imports it: the
user site for ~/.local, and elsewhere a directory it names to add to
PYTHONPATH."""

import ast
import math
import os
import subprocess
import sys
from pathlib import Path

import corvane
from conftest import BUILD_DIR

CMAKE = os.environ.get("CORVANE_CMAKE_COMMAND", "cmake")
VERSION = f"python{sys.version_info.major}.{sys.version_info.minor}"


def install(prefix, home):
    run = subprocess.run([CMAKE, "--install", str(BUILD_DIR), "--prefix", str(prefix)],
                         env=dict(os.environ, HOME=str(home)), capture_output=True, text=True,
                         check=False)
    assert run.returncode == 0, run.stderr
    return run.stdout


def import_from(directory, home, pythonpath=None):
    """Where a fresh interpreter, started in directory, imports corvane from,
    and the boundary's first cusps it computes there."""
    environment = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONNOUSERSITE")}
    environment["HOME"] = str(home)
    if pythonpath:
        environment["PYTHONPATH"] = str(pythonpath)
    run = subprocess.run([sys.executable, "-c", "import corvane; print(corvane.__file__); "
                          "print(corvane.boundary(qmax=2).mu.tolist())"],
                         cwd=directory, env=environment, capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr
    path, cusps = run.stdout.splitlines()
    return Path(path), cusps


def test_installed_into_the_user_site_for_home_local(tmp_path):
    home = tmp_path / "home"
    home.mkdir()
    install(home / ".local", home)
    path, cusps = import_from(tmp_path, home)
    assert path == home / ".local" / "lib" / VERSION / "site-packages" / "corvane" / "__init__.py"
    # The installed module computes what the built one does, to the bit.
    assert cusps == repr(corvane.boundary(qmax=2).mu.tolist())
    assert abs(ast.literal_eval(cusps)[1] - (1 + 1j * math.sqrt(3))) < 1e-12
    assert (home / ".local" / "bin" / "corvane").exists()


def test_a_prefix_the_interpreter_does_not_search_is_named(tmp_path):
    home = tmp_path / "home"
    home.mkdir()
    said = install(tmp_path / "opt", home)
    site = tmp_path / "opt" / "lib" / VERSION / "site-packages"
    assert f"export PYTHONPATH={site}" in said
    path, _ = import_from(tmp_path, home, pythonpath=site)
    assert path == site / "corvane" / "__init__.py"


def test_a_staged_install_puts_the_package_under_destdir_once(tmp_path):
    stage = tmp_path / "stage"
    run = subprocess.run([CMAKE, "--install", str(BUILD_DIR), "--prefix", "/usr/local"],
                         env=dict(os.environ, DESTDIR=str(stage)), capture_output=True, text=True,
                         check=False)
    assert run.returncode == 0, run.stderr
    packages = [p.relative_to(stage) for p in stage.rglob("corvane/__init__.py")]
    assert len(packages) == 1
    assert packages[0].parts[:3] == ("usr", "local", "lib")
