"""The Hausdorff dimension of the limit set, as corvane-dimension estimates it."""

from __future__ import annotations

import dataclasses
import os
from typing import Optional, Sequence, Union

import numpy as np

from . import _corvane


@dataclasses.dataclass(frozen=True)
class Dimension:
    """delta(mu) with its error and its kind.

    ``value`` is the estimate, ``error`` the estimated error (not rounded;
    corvane-dimension prints it rounded up), ``kind`` "estimate": the value
    of McMullen's eigenvalue method at the finest of four cuts, the error
    from the changes between them (see corvane-dimension(1)). ``pieces`` and
    ``cut_values`` are the four cuts' numbers of pieces and values.
    """

    value: float
    error: float
    kind: str
    mu: complex
    pieces: tuple
    cut_values: tuple


@dataclasses.dataclass(frozen=True, eq=False)
class DimensionMap:
    """delta on a grid: ``delta[j, i]`` at mu = ``re[i]`` + ``im[j]`` i.

    Points outside the slice, and those whose estimate could not finish, are
    NaN in ``delta`` and ``error``; ``outside`` and ``unresolved`` count them.
    """

    re: np.ndarray
    im: np.ndarray
    delta: np.ndarray
    error: np.ndarray
    outside: int
    unresolved: int


def _digits(digits) -> list:
    if digits is None:
        return []
    if isinstance(digits, bool) or not isinstance(digits, int):
        raise TypeError("digits must be a whole number")
    return ["-digits", str(digits)]


def _threads(threads) -> list:
    if isinstance(threads, bool) or not isinstance(threads, int):
        raise TypeError("threads must be a whole number")
    if threads < 0:
        raise ValueError("threads must be 0 (every CPU) or more")
    return ["-threads", str(threads)] if threads > 0 else []


def dimension(mu: Optional[complex] = None, *, cusp=None,
              data: Union[str, os.PathLike, None] = None, digits: Optional[int] = None,
              threads: int = 0) -> Dimension:
    """delta(mu), the Hausdorff dimension of the limit set at mu, as an estimate.

    The parameter is mu (inside the slice, above its boundary) or the cusp
    of p/q (``cusp``: "p/q", (p, q) or a Fraction), as corvane's Farey walk
    of order q finds it or as the text data file ``data`` holds it. digits
    (2 to 6, default 4) asks for about that many correct digits. A parameter
    outside the slice is a ValueError, a limit set that could not be
    resolved a RuntimeError.
    """
    from . import _fraction, _check_openable  # the package's own readers

    arguments = []
    if mu is not None:
        mu = complex(mu)
        arguments += ["-mu", f"{mu.real!r},{mu.imag!r}"]
    if cusp is not None:
        p, q = _fraction(cusp, "cusp")
        arguments += ["-cusp", f"{p}/{q}"]
    if data is not None:
        arguments += ["-data", _check_openable(data)]
    arguments += _digits(digits) + _threads(threads)
    result = _corvane._dimension(arguments)
    return Dimension(value=result["delta"], error=result["error"], kind="estimate",
                     mu=complex(result["mu"]), pieces=tuple(result["pieces"]),
                     cut_values=tuple(result["cut_values"]))


def dimension_map(window: Sequence[float], grid: Sequence[int], *,
                  digits: Optional[int] = None, threads: int = 0) -> DimensionMap:
    """delta on a grid of parameters, as corvane-dimension -map computes it.

    window is (left, bottom, right, top) in the mu-plane, grid (columns,
    rows), corners included, 2 to 400 each. Returns a DimensionMap whose
    ``delta`` and ``error`` are arrays of shape (rows, columns), NaN outside
    the slice.
    """
    if len(window) != 4:
        raise ValueError("window must be (left, bottom, right, top)")
    if len(grid) != 2:
        raise ValueError("grid must be (columns, rows)")
    arguments = ["-window", ",".join(repr(float(v)) for v in window),
                 "-grid", f"{int(grid[0])},{int(grid[1])}"]
    arguments += _digits(digits) + _threads(threads)
    result = _corvane._dimension_map(arguments)
    return DimensionMap(re=result["re"], im=result["im"], delta=result["delta"],
                        error=result["error"], outside=result["outside"],
                        unresolved=result["unresolved"])
