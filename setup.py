"""The build of `pip install .`: the compiled part of the package,
corvane._corvane, is built by the project's CMake build (the same as
`cmake --build`), in a directory of its own, for the interpreter pip runs,
and copied into the wheel beside the package's Python files.

CORVANE_CMAKE_ARGS adds arguments to the configuration (for example
-DCORVANE_CERTIFY=OFF, or -DCMAKE_PREFIX_PATH=... for an Arb of one's own);
CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default: every CPU)."""

import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent


def version():
    text = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(corvane VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    def __init__(self):
        super().__init__("corvane._corvane", sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(SOURCE), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                     f"-DPython3_EXECUTABLE={sys.executable}", "-DCORVANE_BUILD_TESTS=OFF",
                     "-DCORVANE_BUILD_BENCHMARKS=OFF", "-DCORVANE_BUILD_PYTHON=ON"]
        configure += shlex.split(os.environ.get("CORVANE_CMAKE_ARGS", ""))
        # CORVANE_BUILD_PYTHON=ON: CMake stops with the reason when this
        # interpreter lacks numpy or pybind11.
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build), "--target", "corvane_python", "-j", jobs],
                       check=True)
        (built,) = (build / "src" / "python" / "corvane").glob("_corvane*.so")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(built, target)


setup(version=version(), ext_modules=[CMakeExtension()], cmdclass={"build_ext": CMakeBuild})
