"""Pictures of a Boundary, a Slice and a LimitSet: SVG drawn by corvane's own
SVG device (the frame, ticks and axis names of its pictures; the rays in the
PostScript picture's colours), and matplotlib figures for those who compose
their own, the rays coloured by p/q with a colour key as examples/slice.py
draws them."""

import os
import tempfile

import numpy as np

from . import _corvane

# Inches: a picture about 580 pixels wide in a notebook.
PAGE = (6.0, 4.5)


def _curves(obj):
    """(points, red, green, blue) of every curve to draw, the region, and the
    axis names."""
    from . import Boundary, LimitSet, Slice
    if isinstance(obj, LimitSet):
        curves = [(np.ascontiguousarray(p, dtype=np.complex128), 0.0, 0.0, 0.0) for p in obj.pieces]
        return curves, obj.window, ("Re z", "Im z")
    b = obj.boundary if isinstance(obj, Slice) else obj
    curves = []
    if isinstance(obj, Slice):
        # The program's colours: positive rays from red to magenta, negative
        # ones from green to yellow, by p/q.
        for rays, positive in ((obj.negative, False), (obj.positive, True)):
            for r in rays or ():
                value = r.p / r.q
                colour = (1.0, 0.0, value) if positive else (value, 1.0, 0.0)
                curves.append((np.ascontiguousarray(r.curve, dtype=np.complex128), *colour))
    curves.append((np.ascontiguousarray(b.mu, dtype=np.complex128), 0.0, 0.0, 0.0))
    return curves, b.viewport, ("Re \u03bc", "Im \u03bc")


def svg(obj) -> str:
    curves, region, (x_name, y_name) = _curves(obj)
    with tempfile.TemporaryDirectory(prefix="corvane-picture-") as scratch:
        return _corvane._svg_picture(curves, tuple(float(v) for v in region), PAGE, x_name,
                                     y_name, os.path.join(scratch, "picture.svg"))


def plot(obj, ax=None, **style):
    """obj drawn on the matplotlib axes ax (a new figure's when None); style
    goes to every line (color, linewidth, ...). Returns the axes."""
    import matplotlib
    import matplotlib.pyplot as plt
    from matplotlib.collections import LineCollection

    from . import LimitSet, Slice
    if ax is None:
        _, ax = plt.subplots(figsize=PAGE, layout="constrained")
    if isinstance(obj, LimitSet):
        line = dict(color="black", linewidth=0.5)
        line.update(style)
        ax.add_collection(LineCollection([np.column_stack((p.real, p.imag)) for p in obj.pieces],
                                         **{("colors" if k == "color" else
                                             "linewidths" if k == "linewidth" else k): v
                                            for k, v in line.items()}))
        left, bottom, right, top = obj.window
        names = ("Re z", "Im z")
    else:
        b = obj.boundary if isinstance(obj, Slice) else obj
        if isinstance(obj, Slice):
            # viridis without its lightest yellows; the key spans the rays' p/q.
            colours = matplotlib.colors.ListedColormap(
                matplotlib.colormaps["viridis"](np.linspace(0.0, 0.85, 256)))
            values = [r.p / r.q for rays in (obj.positive, obj.negative) if rays for r in rays]
            low, high = (min(values), max(values)) if len(set(values)) > 1 else (0.0, 1.0)
            norm = matplotlib.colors.Normalize(low, high)
            for rays, dashes in ((obj.negative, (0, (4, 1.5))), (obj.positive, "solid")):
                if not rays:
                    continue
                ax.add_collection(LineCollection(
                    [np.column_stack((r.curve.real, r.curve.imag)) for r in rays],
                    colors=colours(norm([r.p / r.q for r in rays])),
                    linewidths=style.get("linewidth", 0.5) * 0.6, linestyles=dashes, zorder=2))
            key = ax.figure.colorbar(matplotlib.cm.ScalarMappable(norm=norm, cmap=colours), ax=ax,
                                     shrink=0.8, pad=0.02)
            key.set_label("p/q of the ray's cusp")
        line = dict(color="black", linewidth=0.8, zorder=3)
        line.update(style)
        ax.plot(b.mu.real, b.mu.imag, **line)
        left, bottom, right, top = b.viewport
        names = ("Re \u03bc", "Im \u03bc")
    ax.set_xlim(left, right)
    ax.set_ylim(bottom, top)
    ax.set_aspect("equal")
    ax.set_xlabel(names[0])
    ax.set_ylabel(names[1])
    return ax


def png(obj):
    """The matplotlib figure of obj as PNG bytes, or None without matplotlib."""
    try:
        import matplotlib
    except ImportError:
        return None
    import io

    from matplotlib.figure import Figure
    figure = Figure(figsize=PAGE, layout="constrained")
    plot(obj, ax=figure.add_subplot())
    out = io.BytesIO()
    figure.savefig(out, format="png", dpi=96)
    del matplotlib
    return out.getvalue()
