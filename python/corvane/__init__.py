"""The Maskit slice from Python: its boundary, pleating rays and analyses.

The functions compute what the program ``corvane`` computes, with the same
library, so the numbers are the command's to the last bit (given the same
arguments as its switches):

    >>> import corvane
    >>> b = corvane.boundary(qmax=80)          # the 1966 cusps of order 80
    >>> s = corvane.rays(qmax=80, rayqmax=10)  # the boundary and its rays
    >>> d = corvane.trace_derivatives(b)       # tr W_{p/q}'(mu) at each cusp
    >>> c = corvane.image_circles(b, epsilon=1.0, steps=80)
    >>> f = corvane.read_text("corvane.txt")   # a text data file (-text)
    >>> g = corvane.limit_set(cusp="1/2")      # as corvane-limit -cusp 1/2
    >>> c = corvane.cusp("3/7", digits=100)    # proven, as corvane-certify -cusp
    >>> r = corvane.certify("corvane.txt")     # every point proved, as -report

Cusps and ray points are numpy complex arrays (mu = x + iy), fractions are
the integer arrays p and q. Every call is a computation of its own, so calls
from several threads share nothing; the computing runs without the
interpreter's lock, on every CPU the process may use unless ``threads`` says
otherwise (the numbers are the same for every thread count). Ctrl-C stops
a computation within a fraction of a second (KeyboardInterrupt, its threads
stopped and joined, nothing kept); ``progress=True`` shows a tqdm bar where
tqdm is installed, and ``progress=f`` calls f with the fraction done (0 to
1) about every 50 ms and at the end.

Errors are exceptions carrying the program's message: TypeError and
ValueError for arguments and data files, MemoryError when the memory runs
out on any thread (a boundary far too large, a limit set past the memory
the run may use), OSError for a file that cannot be opened. What the program
warns of is a CorvaneWarning.
"""

from __future__ import annotations

import dataclasses
import fractions
import numbers
import os
import warnings
from typing import Optional, Sequence, Tuple, Union

import numpy as np

from . import _corvane

__version__ = _corvane.__version__

__all__ = [
    "Boundary", "Ray", "Slice", "ImageCircles", "CorvaneWarning",
    "LimitSet", "boundary", "rays", "trace_derivatives", "image_circles", "read_text",
    "limit_set", "Cusp", "Certificate", "cusp", "certify",
    "Dimension", "DimensionMap", "dimension", "dimension_map",
]

FractionLike = Union[str, Tuple[int, int], fractions.Fraction, int]

_INT_MIN, _INT_MAX = -(2**31), 2**31 - 1


class CorvaneWarning(UserWarning):
    """What the program would warn of on standard error; the computation goes on."""


class _Pictured:
    """The pictures of a result (a Boundary, a Slice, a LimitSet): the SVG a
    notebook shows, its PNG and a matplotlib plot, all drawn by _pictures."""

    def _repr_svg_(self) -> str:
        """The picture a notebook shows, drawn by corvane's SVG device."""
        from . import _pictures
        return _pictures.svg(self)

    def _repr_png_(self):
        """The matplotlib figure as PNG, where matplotlib is installed."""
        from . import _pictures
        return _pictures.png(self)

    def plot(self, ax=None, **style):
        """Drawn on the matplotlib axes ax (a new figure's when None); style
        (color, linewidth, ...) goes to the lines. Returns the axes."""
        from . import _pictures
        return _pictures.plot(self, ax, **style)


@dataclasses.dataclass(frozen=True, eq=False)
class Boundary(_Pictured):
    """The cusps of a boundary walk, in walk order.

    ``p``, ``q`` (int64) and ``mu`` (complex128) have one entry per cusp: the
    cusp of p/q is mu, where tr W_{p/q}(mu) = 2. The first is the start (0/1
    at 2i in a walk from 0/1); there is no record for 1/1. ``viewport`` is
    (left, bottom, right, top), the rectangle of aspect ratio ``ar`` about
    the cusps that the program writes in its files and draws.
    """

    p: np.ndarray
    q: np.ndarray
    mu: np.ndarray
    viewport: Tuple[float, float, float, float]

    def __len__(self) -> int:
        return len(self.mu)

    def __repr__(self) -> str:
        if len(self) == 0:
            return "Boundary(0 cusps)"
        return (f"Boundary({len(self)} cusps from {self.p[0]}/{self.q[0]} "
                f"to {self.p[-1]}/{self.q[-1]})")


@dataclasses.dataclass(frozen=True, eq=False)
class Ray:
    """One pleating ray of the cusp of p/q.

    On a positive ray the trace tr W_{p/q} rises from 2; on a negative one it
    falls from 2 to 0. ``points`` are the traced points in order, without the
    cusp; ``curve`` is the cusp followed by them, the line to draw.
    """

    p: int
    q: int
    positive: bool
    cusp: complex
    points: np.ndarray

    @property
    def curve(self) -> np.ndarray:
        return np.concatenate(([self.cusp], self.points))

    def __repr__(self) -> str:
        sign = "positive" if self.positive else "negative"
        return f"Ray({sign}, {self.p}/{self.q}, {len(self.points)} points)"


@dataclasses.dataclass(frozen=True, eq=False)
class Slice(_Pictured):
    """A boundary with its pleating rays, computed or read from a text file.

    ``positive`` and ``negative`` are lists of Ray in walk order, one for
    every cusp whose ray was traced and holds a point, or None when that
    sign was not traced (not in the file). ``ray_count`` is the count the
    boundary walk announces, the fractions with q <= rayqmax that it walked;
    the start record is not counted, so a walk that starts at a fraction with
    q <= rayqmax has one ray more of each sign. For a file, it is the count
    its first ray section states (None without ray sections).
    """

    boundary: Boundary
    positive: Optional[list]
    negative: Optional[list]
    ray_count: Optional[int]

    @property
    def viewport(self) -> Tuple[float, float, float, float]:
        return self.boundary.viewport

    def __repr__(self) -> str:
        counts = ", ".join(f"{len(rays)} {name} rays"
                           for name, rays in (("positive", self.positive), ("negative", self.negative))
                           if rays is not None)
        return f"Slice({self.boundary!r}{', ' + counts if counts else ''})"


@dataclasses.dataclass(frozen=True, eq=False)
class ImageCircles:
    """The result of the image circle analysis.

    ``min`` and ``max`` are the smallest and the largest distance |w - 2| over
    every cusp and sample (1000 and 0 when nothing was sampled). ``samples``,
    when asked for, has one row per cusp and one column per sample: the trace
    w at mu + r e^{2 pi i k / steps}, r = epsilon / |tr W_{p/q}'(mu)|.
    """

    min: float
    max: float
    samples: Optional[np.ndarray]


@dataclasses.dataclass(frozen=True, eq=False)
class LimitSet(_Pictured):
    """The limit set of the group at mu, as corvane-limit draws it.

    ``vertices`` is the curve in circular order (complex128); ``pieces`` the
    same vertices cut where a branch outside the window was left out, each a
    view into ``vertices``. Every vertex lies within ``error_bound`` of a
    limit point. ``mu``, ``cusp`` (p, q or None), ``epsilon``, ``window``
    (left, bottom, right, top) and ``levmax`` are the run's, the defaults
    filled in; ``nodes`` (words visited), ``branches`` (ended by the cut-off
    or the guard), ``pruned`` (outside the window), ``guarded`` (ended by the
    depth guard) and ``deepest`` (the longest word) describe the search.
    """

    mu: complex
    cusp: Optional[Tuple[int, int]]
    epsilon: float
    window: Tuple[float, float, float, float]
    levmax: int
    vertices: np.ndarray
    pieces: list
    error_bound: float
    nodes: int
    branches: int
    pruned: int
    guarded: int
    deepest: int

    def __repr__(self) -> str:
        at = f"the cusp of {self.cusp[0]}/{self.cusp[1]}" if self.cusp else f"mu = {self.mu}"
        return f"LimitSet({at}, {len(self.vertices)} vertices in {len(self.pieces)} pieces)"


def _fraction(value, name: str):
    """(p, q) from "p/q", (p, q), a Fraction or an int; None stays None.

    Fractions are taken as written (2/4 is not 1/2), as the program matches
    them in a data file; a Fraction is in lowest terms already.
    """
    if value is None:
        return None
    if isinstance(value, str):
        parts = value.split("/")
        try:
            if len(parts) != 2:
                raise ValueError
            p, q = int(parts[0]), int(parts[1])
        except ValueError:
            raise ValueError(f"{name} must be a fraction p/q, not {value!r}") from None
    elif isinstance(value, fractions.Fraction):
        p, q = value.numerator, value.denominator
    elif isinstance(value, numbers.Integral) and not isinstance(value, bool):
        p, q = int(value), 1
    elif (isinstance(value, (tuple, list)) and len(value) == 2
          and all(isinstance(v, numbers.Integral) and not isinstance(v, bool) for v in value)):
        p, q = int(value[0]), int(value[1])
    else:
        raise TypeError(f"{name} must be a fraction: 'p/q', (p, q), a Fraction or an int")
    if not (_INT_MIN <= p <= _INT_MAX and _INT_MIN <= q <= _INT_MAX):
        raise ValueError(f"{name} {p}/{q} has a part beyond the range of a C int")
    return (p, q)


def _count(value, name: str) -> int:
    if not isinstance(value, numbers.Integral) or isinstance(value, bool):
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}")
    value = int(value)
    if not _INT_MIN <= value <= _INT_MAX:
        raise ValueError(f"{name} {value} is beyond the range of a C int")
    return value


def _program_threads(threads) -> list:
    """``-threads N`` for a program the library runs (corvane-limit,
    corvane-certify): nothing for 0, every CPU."""
    threads = _count(threads, "threads")
    if threads < 0:
        raise ValueError("threads must be 0 (every CPU) or more")
    return ["-threads", str(threads)] if threads > 0 else []


def _real(value, name: str) -> float:
    """A real number argument as a float, refused in the module's words."""
    if not isinstance(value, numbers.Real) or isinstance(value, bool):
        raise TypeError(f"{name} must be a real number, not {type(value).__name__}")
    try:
        return float(value)
    except OverflowError:
        raise ValueError(f"{name} {value} is beyond the range of a double") from None


def _complex(value, name: str) -> complex:
    """A complex number argument, refused in the module's words."""
    if not isinstance(value, numbers.Complex) or isinstance(value, bool):
        raise TypeError(f"{name} must be a number, not {type(value).__name__}")
    try:
        return complex(value)
    except OverflowError:
        raise ValueError(f"{name} {value} is beyond the range of a double") from None


class _Bar:
    """progress=True: a tqdm bar (a notebook's widget where tqdm.auto finds
    one), made at the first report and closed at the end; without tqdm,
    nothing."""

    def __init__(self, what: str):
        self._what = what
        self._bar = None
        try:
            # tqdm.auto's notebook bar needs ipywidgets, and without them
            # warns; then the text bar, which a notebook shows too.
            try:
                import ipywidgets  # noqa: F401
                from tqdm.auto import tqdm
            except ImportError:
                from tqdm import tqdm
        except ImportError:
            tqdm = None
        self._tqdm = tqdm

    def __call__(self, fraction: float) -> None:
        if self._tqdm is None:
            return
        if self._bar is None:
            self._bar = self._tqdm(total=1.0, desc=self._what, leave=False,
                                   bar_format="{desc}: {percentage:3.0f}%|{bar}| "
                                              "{elapsed}<{remaining}")
        self._bar.n = fraction
        self._bar.refresh()

    def close(self) -> None:
        if self._bar is not None:
            self._bar.close()
            self._bar = None


def _watched(call, progress, what: str):
    """call(report) with the report callable of ``progress``: None or False
    (no report), True (a bar) or a callable taking the fraction done."""
    if progress is None or progress is False:
        return call(None)
    if progress is True:
        bar = _Bar(what)
        try:
            return call(bar)
        finally:
            bar.close()
    if callable(progress):
        return call(progress)
    raise TypeError("progress must be True, False, None or a callable taking the fraction done")


def _warn(messages: Sequence[str], stacklevel: int) -> None:
    """Each message as a CorvaneWarning attributed to the caller stacklevel
    frames above the function that calls this."""
    for message in messages:
        warnings.warn(message, CorvaneWarning, stacklevel=stacklevel + 1)


def _check_openable(path) -> str:
    """The path as a string, after opening it once, so that a missing or
    unreadable file is the OSError Python users expect."""
    path = os.fspath(path)
    with open(path, "rb"):
        pass
    return path


def _compute(qmax, rayqmax, start, end, start_cusp, zoom, maxacc, minacc, initstep,
             positive, negative, ar, threads, progress, what) -> dict:
    arguments = dict(
        qmax=_count(qmax, "qmax"), rayqmax=_count(rayqmax, "rayqmax"),
        start=_fraction(start, "start"), end=_fraction(end, "end"),
        start_cusp=None if start_cusp is None else _complex(start_cusp, "start_cusp"),
        zoom=None if zoom is None else _check_openable(zoom),
        maxacc=_real(maxacc, "maxacc"), minacc=_real(minacc, "minacc"),
        initstep=_real(initstep, "initstep"),
        positive=bool(positive), negative=bool(negative), ar=_real(ar, "ar"),
        threads=_count(threads, "threads"))
    result = _watched(lambda report: _corvane._compute(**arguments, progress=report),
                      progress, what)
    _warn(result["warnings"], stacklevel=3)
    return result


def _boundary_of(result: dict) -> Boundary:
    return Boundary(p=result["p"], q=result["q"], mu=result["mu"],
                    viewport=tuple(result["viewport"]))


def boundary(qmax: int = 80, start: Optional[FractionLike] = None,
             end: Optional[FractionLike] = None, *, start_cusp: Optional[complex] = None,
             zoom: Union[str, os.PathLike, None] = None, ar: float = 1.41421,
             threads: int = 0, progress=None) -> Boundary:
    """The cusps of the Farey fractions of order qmax from start up to end.

    As ``corvane -qmax QMAX``: the walk runs from start (default 0/1) through
    every fraction with denominator up to qmax below end (default 1/1), each
    cusp found by Newton's method from the one before. A start other than
    0/1 needs its cusp: ``start_cusp``, or ``zoom``, a text data file of an
    earlier run that holds both fractions (as ``-zoom FILE:P1/Q1,P2/Q2``).
    Fractions are "p/q", (p, q), a fractions.Fraction or an int.

    Returns a Boundary: arrays p, q, mu and the viewport of aspect ratio ar.
    """
    result = _compute(qmax, 0, start, end, start_cusp, zoom, 0.1, 0.1, 0.1,
                      False, False, ar, threads, progress, "boundary")
    return _boundary_of(result)


def _rays_of(entries, positive: bool):
    if entries is None:
        return None
    return [Ray(p=p, q=q, positive=positive, cusp=cusp, points=points)
            for p, q, cusp, points in entries]


def rays(qmax: int = 80, rayqmax: int = 10, start: Optional[FractionLike] = None,
         end: Optional[FractionLike] = None, *, maxacc: float = 0.1, minacc: float = 0.1,
         initstep: float = 0.1, positive: bool = True, negative: bool = True,
         start_cusp: Optional[complex] = None, zoom: Union[str, os.PathLike, None] = None,
         ar: float = 1.41421, threads: int = 0, progress=None) -> Slice:
    """The boundary of order qmax and the pleating rays of its cusps with q <= rayqmax.

    As ``corvane -qmax QMAX -rayqmax RAYQMAX``, with the walk of boundary().
    Every cusp strictly between 0/1 and 1/1 with denominator up to rayqmax
    gets a positive ray (trace rising from 2, until it leaves
    0 < Re mu < 2, 1 < Im mu < 3) and a negative one (trace falling to 0),
    traced in steps of trace value that start at initstep and double or halve
    to keep consecutive points between maxacc and minacc apart; positive=False
    or negative=False leaves a sign out (-notpray, -notnray).

    Returns a Slice: the boundary, the lists of rays and the announced count.
    """
    result = _compute(qmax, rayqmax, start, end, start_cusp, zoom, maxacc, minacc, initstep,
                      positive, negative, ar, threads, progress, "boundary and rays")
    return Slice(boundary=_boundary_of(result),
                 positive=_rays_of(result["positive"], True),
                 negative=_rays_of(result["negative"], False),
                 ray_count=result["ray_count"])


def _records(cusps):
    """p, q, mu of a Boundary, a Slice or anything with those arrays."""
    if isinstance(cusps, Slice):
        cusps = cusps.boundary
    try:
        p, q, mu = np.asarray(cusps.p), np.asarray(cusps.q), np.asarray(cusps.mu)
    except AttributeError:
        raise TypeError("expected a Boundary, a Slice or an object with arrays p, q and mu") from None
    if (p.size and not np.issubdtype(p.dtype, np.integer)) or \
            (q.size and not np.issubdtype(q.dtype, np.integer)):
        raise TypeError("p and q must be integer arrays")
    return (np.ascontiguousarray(p, dtype=np.int64), np.ascontiguousarray(q, dtype=np.int64),
            np.ascontiguousarray(mu, dtype=np.complex128))


def trace_derivatives(cusps, *, threads: int = 0, progress=None) -> np.ndarray:
    """The derivative of tr W_{p/q} at each cusp (the program's -tda file).

    D = ((T(mu+h) - T(mu-h))/h + (T(mu+ih) - T(mu-ih))/(ih)) / 4 with
    h = 1e-8, about eight significant digits. cusps is a Boundary, a Slice or
    anything with arrays p, q and mu; returns one complex per cusp.
    """
    p, q, mu = _records(cusps)
    threads = _count(threads, "threads")
    return _watched(lambda report: _corvane._trace_derivatives(p, q, mu, threads=threads,
                                                               progress=report),
                    progress, "trace derivatives")


def image_circles(cusps, epsilon: float = 1.0, steps: int = 80, *, samples: bool = False,
                  threads: int = 0, progress=None) -> ImageCircles:
    """The image circle analysis (the program's -ica, -icaeps, -icasteps).

    About every cusp, the circle of radius epsilon / |T'(mu)| sampled at the
    steps angles 2 pi k / steps, and the distance |T - 2| of each image from
    2. Returns ImageCircles: min and max over all samples (as ``Results: Min
    = , Max = ``), and with samples=True every image point, one row per cusp.
    """
    p, q, mu = _records(cusps)
    steps = _count(steps, "steps")
    if steps < 1:
        _warn([f"steps {steps} is below 1, so the image circle analysis samples nothing "
               "and its values are only its starting values"], stacklevel=2)
    epsilon, threads = _real(epsilon, "epsilon"), _count(threads, "threads")
    low, high, images = _watched(
        lambda report: _corvane._image_circles(p, q, mu, epsilon=epsilon, steps=steps,
                                               samples=bool(samples), threads=threads,
                                               progress=report),
        progress, "image circles")
    return ImageCircles(min=low, max=high, samples=images)


def read_text(path: Union[str, os.PathLike]) -> Slice:
    """A text data file (``corvane -text``) read whole.

    Returns a Slice: the viewport of the file's second line, the boundary
    block, and each ray section (None when the file has none) with every ray
    and its fraction, in the file's order. A positive block starts with its
    cusp, which becomes Ray.cusp; a negative block does not, and its cusp is
    the boundary record of the same fraction (numerator and denominator as
    written; NaN when there is none). ray_count is the count written in the
    first ray section. The numbers are the file's 15 significant digits.

    Raises OSError when the file cannot be opened and ValueError, naming the
    line, when it is not a data file in the writer's layout.
    """
    result = _corvane._read_text(_check_openable(path))
    b = Boundary(p=result["p"], q=result["q"], mu=result["mu"],
                 viewport=tuple(result["viewport"]))
    cusps = {(int(p), int(q)): mu for p, q, mu in zip(b.p, b.q, b.mu)}
    sections = []
    for positive, section in ((True, result["positive"]), (False, result["negative"])):
        if section is None:
            sections.append(None)
            continue
        _, blocks = section
        rays_ = []
        for p, q, points in blocks:
            if positive:
                cusp, points = complex(points[0]), points[1:]
            else:
                cusp = complex(cusps.get((p, q), complex(np.nan, np.nan)))
            rays_.append(Ray(p=p, q=q, positive=positive, cusp=cusp, points=points))
        sections.append(rays_)
    counted = [s[0] for s in (result["positive"], result["negative"]) if s is not None]
    return Slice(boundary=b, positive=sections[0], negative=sections[1],
                 ray_count=counted[0] if counted else None)


def limit_set(mu: Optional[complex] = None, *, cusp: Optional[FractionLike] = None,
              data: Union[str, os.PathLike, None] = None, epsilon: Optional[float] = None,
              window: Optional[Sequence[float]] = None, levmax: Optional[int] = None,
              threads: int = 0, progress=None) -> LimitSet:
    """The limit set of the group at the parameter mu, as corvane-limit computes it.

    The parameter is mu (``-mu``), or the cusp of p/q (``-cusp``, q up to
    50, in lowest terms) as corvane's Farey walk of order q finds it, or as
    the text data file ``data`` holds it (``-data``). epsilon (``-eps``,
    at least 1e-6) ends a branch whose special points lie that close;
    window (``-window``: left, bottom, right, top) bounds the search;
    levmax (``-levmax``) is the depth guard. Left out, they are the
    program's defaults: one period of the curve, 1/2000 of the window's
    larger side, and a guard from epsilon and the cusp's word length.

    Returns a LimitSet: the vertices (the numbers of the program's -text file,
    to the bit), their pieces, the bound on their distance from the limit
    set and the counts of the search. Branches ended by the depth guard are
    a CorvaneWarning, as the program warns of them. As corvane-limit, the
    search keeps no more vertices than the memory the run may use holds
    (the machine's available memory, ulimit -v, the control group's limit):
    past that it stops with a MemoryError that names what to change.
    """
    arguments = []
    if mu is not None:
        mu = _complex(mu, "mu")
        arguments += ["-mu", f"{mu.real!r},{mu.imag!r}"]
    if cusp is not None:
        p, q = _fraction(cusp, "cusp")
        arguments += ["-cusp", f"{p}/{q}"]
    if data is not None:
        arguments += ["-data", _check_openable(data)]
    if epsilon is not None:
        arguments += ["-eps", repr(_real(epsilon, "epsilon"))]
    if window is not None:
        if len(window) != 4:
            raise ValueError("window must be (left, bottom, right, top)")
        arguments += ["-window", ",".join(repr(_real(v, "window")) for v in window)]
    if levmax is not None:
        arguments += ["-levmax", str(_count(levmax, "levmax"))]
    arguments += _program_threads(threads)
    result = _watched(lambda report: _corvane._limit_set(arguments, progress=report),
                      progress, "limit set")
    vertices = result["vertices"]
    starts = [int(s) for s in result["piece_starts"]] + [len(vertices)]
    pieces = [vertices[starts[i]:starts[i + 1]] for i in range(len(starts) - 1)]
    if result["guarded"] > 0:
        _warn([f"{result['guarded']} branches reached the depth guard -levmax {result['levmax']} "
               "and were ended there (drawn through their special points)"], stacklevel=2)
    return LimitSet(mu=result["mu"], cusp=result["cusp"], epsilon=result["epsilon"],
                    window=tuple(result["window"]), levmax=result["levmax"], vertices=vertices,
                    pieces=pieces, error_bound=result["error_bound"], nodes=result["nodes"],
                    branches=result["branches"], pruned=result["pruned"],
                    guarded=result["guarded"], deepest=result["deepest"])


def _certify_run(arguments):
    """corvane-certify's exit status, output and error for these arguments,
    run in this process by the library (built where Arb is found)."""
    run = getattr(_corvane, "_certify_run", None)
    if run is None:
        raise RuntimeError("corvane was built without corvane-certify's library, which needs "
                           "Arb (Debian 12: apt-get install libflint-arb-dev; then build again)")
    return run([str(a) for a in arguments])


def _certify_refusal(err: str) -> str:
    line = err.strip().splitlines()[0] if err.strip() else "corvane-certify failed"
    for prefix in ("corvane-certify: ",):
        if line.startswith(prefix):
            line = line[len(prefix):]
    hint = " (corvane-certify -h lists the options)"
    return line[:-len(hint)] if line.endswith(hint) else line


@dataclasses.dataclass(frozen=True, eq=False)
class Cusp:
    """The proven cusp of p/q: tr W_{p/q}(mu) = 2 at the root mu of the
    fraction's own pleating ray, as corvane-certify -cusp proves it.

    ``re`` and ``im`` are the decimal texts of both parts to ``digits``
    significant digits (of the larger part), ``radius`` bounds the distance of
    each written part from the root's (rounded up): the cusp lies in the
    square of that half-width about re + i im. ``complex`` is the nearest
    double; ``mpc`` the value as an mpmath number at the digits' precision
    (where mpmath is installed).
    """

    p: int
    q: int
    re: str
    im: str
    radius: str
    digits: int

    @property
    def complex(self) -> complex:
        return complex(float(self.re), float(self.im))

    @property
    def mpc(self):
        import mpmath
        with mpmath.workdps(self.digits + 10):
            return mpmath.mpc(self.re, self.im)

    def __complex__(self) -> complex:
        return self.complex

    def __repr__(self) -> str:
        return f"Cusp({self.p}/{self.q}: {self.re} + {self.im}i, within {self.radius})"


def cusp(fraction: FractionLike, digits: int = 20) -> Cusp:
    """The cusp of p/q proven to ``digits`` significant digits (1 to 100000).

    As ``corvane-certify -cusp P/Q -digits N``: the pleating ray of p/q is
    followed down in proven squares to trace 2, and the root there refined
    and proven in Arb's ball arithmetic. Raises ValueError when the fraction
    is not one of the slice (0 <= p <= q, q >= 1) or the proof fails (with
    the program's reason), RuntimeError when the module was built without
    Arb.
    """
    p, q = _fraction(fraction, "fraction")
    digits = _count(digits, "digits")
    status, out, err = _certify_run(["-cusp", f"{p}/{q}", "-digits", digits])
    if status == 2 or not out.strip():
        raise ValueError(_certify_refusal(err))
    words = out.split()
    if len(words) >= 3 and words[2:4] == ["not", "proved:"]:
        raise ValueError(f"the cusp of {p}/{q} is not proved: " +
                         out.split("not proved: ", 1)[1].strip())
    _, _, re_, im_, radius = words
    return Cusp(p=p, q=q, re=re_, im=im_, radius=radius, digits=digits)


@dataclasses.dataclass(frozen=True, eq=False)
class Certificate:
    """corvane-certify's verdict on every cusp and ray point of a data file.

    One entry per point, in the report's order (cusps, then positive and
    negative ray points): ``kind`` ("cusp", "pray", "nray"), ``p``, ``q``,
    ``index`` (the point's place in its block), ``distance`` (the proven
    bound on the distance to the root; NaN where not proved) and ``claim``
    ("identified": the cusp, or a point on the cusp's own ray; "root": a root
    near the point; otherwise "not proved: REASON"). ``summary`` is the
    program's console summary, ``proved`` whether every point was proved
    within the tolerance (and identified, with identify).
    """

    kind: np.ndarray
    p: np.ndarray
    q: np.ndarray
    index: np.ndarray
    distance: np.ndarray
    claim: np.ndarray
    summary: str
    proved: bool

    def __len__(self) -> int:
        return len(self.kind)

    def __repr__(self) -> str:
        return f"Certificate({len(self)} points, {'all' if self.proved else 'not all'} proved)"


def certify(slice_or_path, *, identify: bool = True, tolerance: Optional[float] = None,
            threads: int = 0) -> Certificate:
    """Every cusp and ray point proved, as ``corvane-certify -report``.

    slice_or_path is a text data file (``corvane -text``) or a Slice (written
    to a temporary data file first, as corvane writes it: 15 significant
    digits). identify=False proves only that a root lies near each point
    (-noidentify); tolerance is -tolerance (default 1e-12); threads 0 uses
    every CPU. Returns a Certificate. Raises ValueError with the program's
    message for a file it cannot use, RuntimeError without Arb.
    """
    import tempfile
    threads_arguments = _program_threads(threads)
    with tempfile.TemporaryDirectory(prefix="corvane-certify-") as scratch:
        if isinstance(slice_or_path, (Slice, Boundary)):
            path = os.path.join(scratch, "slice.txt")
            _write_slice(slice_or_path, path)
        else:
            path = _check_openable(slice_or_path)
        report = os.path.join(scratch, "report.txt")
        arguments = ["-report", report, "-identify" if identify else "-noidentify"]
        if tolerance is not None:
            arguments += ["-tolerance", repr(_real(tolerance, "tolerance"))]
        arguments += threads_arguments
        status, out, err = _certify_run(arguments + ["--", path] if path.startswith("-")
                                        else arguments + [path])
        if status == 2 or not os.path.exists(report):
            raise ValueError(_certify_refusal(err))
        with open(report) as f:
            lines = f.read().splitlines()
    kind, p, q, index, distance, claim = [], [], [], [], [], []
    for line in lines:
        words = line.split(" ", 4)
        kind.append(words[0])
        p.append(int(words[1]))
        q.append(int(words[2]))
        index.append(int(words[3]))
        rest = words[4]
        if rest.startswith("not proved: "):
            distance.append(np.nan)
            claim.append(rest)
        else:
            value, verdict = rest.split(" ", 1)
            distance.append(float(value))
            claim.append(verdict)
    return Certificate(kind=np.array(kind, dtype=str), p=np.array(p, dtype=np.int64),
                       q=np.array(q, dtype=np.int64), index=np.array(index, dtype=np.int64),
                       distance=np.array(distance, dtype=float),
                       claim=np.array(claim, dtype=object), summary=out, proved=status == 0)


def _write_slice(s, path: str) -> None:
    """A Slice (or a Boundary) as a text data file, by corvane's writer."""
    b = s.boundary if isinstance(s, Slice) else s
    p, q, mu = _records(b)
    record = {(int(pp), int(qq)): i for i, (pp, qq) in enumerate(zip(p, q))}

    def entries(rays_):
        if rays_ is None:
            return None
        return [(record[(r.p, r.q)], np.ascontiguousarray(r.points, dtype=np.complex128))
                for r in rays_]

    positive = entries(s.positive) if isinstance(s, Slice) else None
    negative = entries(s.negative) if isinstance(s, Slice) else None
    count = (s.ray_count or 0) if isinstance(s, Slice) else 0
    _corvane._write_text(p, q, mu, tuple(float(v) for v in b.viewport), count, positive,
                         negative, path)


from ._dimension import Dimension, DimensionMap, dimension, dimension_map  # noqa: E402
