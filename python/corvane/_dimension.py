"""The Hausdorff dimension of the limit set, as corvane-dimension estimates it."""

from __future__ import annotations

import dataclasses
import math
import os
from typing import Optional, Sequence, Union

import numpy as np

from . import _corvane


@dataclasses.dataclass(frozen=True)
class Dimension:
    """delta(mu) with its error and its kind.

    ``value`` is the estimate, ``error`` the estimated error (not rounded;
    corvane-dimension prints it rounded up), ``kind`` "estimate", ``method``
    the method that gave it: "collocation" (the value at the largest number
    of nodes, the error from the change from the resolution before; ``discs``
    the pieces' discs, ``nodes`` and ``node_values`` the resolutions and
    their values) or "mcmullen" (McMullen's eigenvalue method, the value at
    the finest of four cuts, the error from the changes between them;
    ``pieces`` and ``cut_values`` the four cuts' numbers of pieces and
    values). ``fallback`` says why the collocation was not used, when the
    method "auto" fell back; ``reached`` whether the error is within what
    ``digits`` asked for (see corvane-dimension(1)). With ``kind`` "proven"
    (``dimension(cusp="0/1", prove=True)``, method "min-max") delta is proven
    to lie in [``lower``, ``upper``], and [value - error, value + error] holds
    that interval; ``pieces`` is then the proof's number of pieces.
    """

    value: float
    error: float
    kind: str
    mu: complex
    pieces: tuple
    cut_values: tuple
    method: str = "collocation"
    discs: int = 0
    nodes: tuple = ()
    node_values: tuple = ()
    fallback: str = ""
    reached: bool = True
    lower: Optional[float] = None
    upper: Optional[float] = None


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


def _method(method) -> list:
    if method not in ("auto", "collocation", "mcmullen"):
        raise ValueError("method must be 'auto', 'collocation' or 'mcmullen'")
    return ["-method", method]


def _threads(threads) -> list:
    if isinstance(threads, bool) or not isinstance(threads, int):
        raise TypeError("threads must be a whole number")
    if threads < 0:
        raise ValueError("threads must be 0 (every CPU) or more")
    return ["-threads", str(threads)] if threads > 0 else []


def dimension(mu: Optional[complex] = None, *, cusp=None,
              data: Union[str, os.PathLike, None] = None, digits: Optional[int] = None,
              threads: int = 0, method: str = "auto", prove: bool = False) -> Dimension:
    """delta(mu), the Hausdorff dimension of the limit set at mu, as an estimate.

    The parameter is mu (inside the slice, above its boundary) or the cusp
    of p/q (``cusp``: "p/q", (p, q) or a Fraction), as corvane's Farey walk
    of order q finds it or as the text data file ``data`` holds it. digits
    (2 to 14; default 12 by collocation, 4 by McMullen's method, which
    reaches at most 6) asks for about that many correct significant digits.
    method is "auto" (the collocation, McMullen's method where it cannot be
    applied), "collocation" or "mcmullen". A parameter outside the slice is a
    ValueError, a limit set that could not be resolved (or the collocation
    that could not be applied with method="collocation") a RuntimeError.

    prove=True, at cusp="0/1" alone (the Apollonian gasket), proves an
    enclosure as corvane-dimension -prove does (digits 2 to 13, default 3;
    its width) and returns kind "proven"; a build without Arb, or a check
    that did not pass, is a RuntimeError.
    """
    from . import _fraction, _check_openable  # the package's own readers

    if not isinstance(prove, bool):
        raise TypeError("prove must be True or False")
    if prove:
        if mu is not None or data is not None or method != "auto":
            raise ValueError("prove is made at cusp 0/1 alone, without mu, data or method")
        if cusp is None:
            raise ValueError("prove needs cusp='0/1'")
        p, q = _fraction(cusp, "cusp")
        result = _corvane._dimension_proof(["-prove", "-cusp", f"{p}/{q}"] + _digits(digits) +
                                           _threads(threads))
        lower, upper = result["lower"], result["upper"]
        value = 0.5 * (lower + upper)
        error = math.nextafter(max(upper - value, value - lower), math.inf)
        return Dimension(value=value, error=error, kind="proven", mu=2j,
                         pieces=(result["pieces"],), cut_values=(), method="min-max",
                         lower=lower, upper=upper)
    arguments = []
    if mu is not None:
        mu = complex(mu)
        arguments += ["-mu", f"{mu.real!r},{mu.imag!r}"]
    if cusp is not None:
        p, q = _fraction(cusp, "cusp")
        arguments += ["-cusp", f"{p}/{q}"]
    if data is not None:
        arguments += ["-data", _check_openable(data)]
    arguments += _digits(digits) + _threads(threads) + _method(method)
    result = _corvane._dimension(arguments)
    return Dimension(value=result["delta"], error=result["error"], kind="estimate",
                     mu=complex(result["mu"]), pieces=tuple(result["pieces"]),
                     cut_values=tuple(result["cut_values"]), method=result["method"],
                     discs=result["discs"], nodes=tuple(result["nodes"]),
                     node_values=tuple(result["node_values"]), fallback=result["fallback"],
                     reached=result["reached"])


def dimension_map(window: Sequence[float], grid: Sequence[int], *,
                  digits: Optional[int] = None, threads: int = 0,
                  method: str = "auto") -> DimensionMap:
    """delta on a grid of parameters, as corvane-dimension -map computes it.

    window is (left, bottom, right, top) in the mu-plane, grid (columns,
    rows), corners included, 2 to 400 each; digits (default 4) and method as
    for dimension(), each point by itself. Returns a DimensionMap whose
    ``delta`` and ``error`` are arrays of shape (rows, columns), NaN outside
    the slice.
    """
    if len(window) != 4:
        raise ValueError("window must be (left, bottom, right, top)")
    if len(grid) != 2:
        raise ValueError("grid must be (columns, rows)")
    arguments = ["-window", ",".join(repr(float(v)) for v in window),
                 "-grid", f"{int(grid[0])},{int(grid[1])}"]
    arguments += _digits(digits) + _threads(threads) + _method(method)
    result = _corvane._dimension_map(arguments)
    return DimensionMap(re=result["re"], im=result["im"], delta=result["delta"],
                        error=result["error"], outside=result["outside"],
                        unresolved=result["unresolved"])
