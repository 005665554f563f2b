#!/usr/bin/python3
"""Draw the Maskit slice's boundary with its pleating rays, for a paper or a talk.

    examples/slice.py                         # slice.png and slice.pdf, order 80, rays to q = 10
    examples/slice.py --qmax 400 --rayqmax 30 --zoom default-run.txt:1/3,1/2 --output zoom
    examples/slice.py --text corvane.txt      # draw a data file of the command

The rays are coloured by p/q (the colour key at the side spans the rays' p/q), positive rays solid
and negative rays dashed; the boundary is black. The figure is sized for one
page width (6.3 inches), lines and type at sizes that print (0.8 and 0.5
points, 9-point type); the PDF is vector, the PNG 300 dots per inch.
"""

import argparse
import os
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from matplotlib.collections import LineCollection  # noqa: E402
from matplotlib.lines import Line2D  # noqa: E402

import corvane  # noqa: E402


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--qmax", type=int, default=80, help="order of the boundary (default 80)")
    parser.add_argument("--rayqmax", type=int, default=10,
                        help="rays for the cusps with q up to this (default 10)")
    parser.add_argument("--zoom", metavar="FILE:P1/Q1,P2/Q2",
                        help="only the stretch from P1/Q1 to P2/Q2, started from FILE's cusp of P1/Q1")
    parser.add_argument("--text", metavar="FILE", help="draw this text data file instead of computing")
    parser.add_argument("--labels", type=int, default=None, metavar="Q",
                        help="label the cusps with q up to Q (default: 4, or none in a zoom)")
    parser.add_argument("--title", default=None, help="a title above the plot")
    parser.add_argument("--output", default="slice", metavar="STEM",
                        help="write STEM.png and STEM.pdf (default slice)")
    parser.add_argument("--dpi", type=int, default=300, help="resolution of the PNG (default 300)")
    return parser.parse_args(argv)


def compute(arguments):
    if arguments.text:
        return corvane.read_text(arguments.text)
    zoom = {}
    if arguments.zoom:
        file_name, _, fractions = arguments.zoom.rpartition(":")
        start, _, end = fractions.partition(",")
        if not file_name or not end:
            sys.exit(f"slice.py: --zoom takes FILE:P1/Q1,P2/Q2, not {arguments.zoom!r}")
        zoom = dict(zoom=file_name, start=start, end=end)
    return corvane.rays(qmax=arguments.qmax, rayqmax=arguments.rayqmax, **zoom)


def label_cusps(axes, boundary, label_q):
    """Each cusp with q <= label_q named p/q just below the boundary, where
    only the negative rays run: the positive rays and the slice lie above."""
    left, bottom, right, top = boundary.viewport
    drop = 0.035 * (top - bottom)
    for p, q, mu in zip(boundary.p, boundary.q, boundary.mu):
        if q > label_q or not (left <= mu.real <= right and bottom <= mu.imag <= top):
            continue
        # A cusp at an edge (0/1 at the left) is labelled on the inner side.
        align = "center"
        if mu.real - left < 0.02 * (right - left):
            align = "left"
        elif right - mu.real < 0.02 * (right - left):
            align = "right"
        axes.annotate(f"{p}/{q}", (mu.real, mu.imag), xytext=(mu.real, mu.imag - drop),
                      ha=align, va="top", fontsize=7,
                      bbox=dict(boxstyle="round,pad=0.15", fc="white", ec="none", alpha=0.85),
                      arrowprops=dict(arrowstyle="-", lw=0.3, color="0.4", shrinkA=0, shrinkB=1))


def draw(slice_, label_q, title):
    plt.rcParams.update({"font.size": 9, "axes.linewidth": 0.6, "xtick.major.width": 0.6,
                         "ytick.major.width": 0.6, "pdf.fonttype": 42})
    figure, axes = plt.subplots(figsize=(6.3, 4.4), layout="constrained")
    # viridis without its lightest yellows, which fade on white paper.
    colours = matplotlib.colors.ListedColormap(plt.get_cmap("viridis")(np.linspace(0.0, 0.85, 256)))
    # The key spans the fractions of the rays drawn, so a zoom into a short
    # stretch still tells its rays apart.
    values = [r.p / r.q for rays in (slice_.positive, slice_.negative) if rays for r in rays]
    low, high = (min(values), max(values)) if len(set(values)) > 1 else (0.0, 1.0)
    norm = matplotlib.colors.Normalize(low, high)

    for rays, style in ((slice_.negative, (0, (4, 1.5))), (slice_.positive, "solid")):
        if not rays:
            continue
        segments = [np.column_stack((r.curve.real, r.curve.imag)) for r in rays]
        values = [r.p / r.q for r in rays]
        axes.add_collection(LineCollection(segments, colors=colours(norm(values)), linewidths=0.5,
                                           linestyles=style, capstyle="round", zorder=2))

    b = slice_.boundary
    axes.plot(b.mu.real, b.mu.imag, color="black", linewidth=0.8, zorder=3,
              solid_joinstyle="round")
    if label_q:
        label_cusps(axes, b, label_q)

    left, bottom, right, top = b.viewport
    axes.set_xlim(left, right)
    axes.set_ylim(bottom, top)
    axes.set_aspect("equal")
    axes.set_xlabel("Re μ")
    axes.set_ylabel("Im μ")
    if title:
        axes.set_title(title)
    key = figure.colorbar(matplotlib.cm.ScalarMappable(norm=norm, cmap=colours), ax=axes,
                          shrink=0.8, pad=0.02)
    key.set_label("p/q of the ray's cusp")
    key.outline.set_linewidth(0.6)
    axes.legend(handles=[Line2D([], [], color="black", lw=0.8, label="boundary (cusps)"),
                         Line2D([], [], color="0.35", lw=0.5, label="positive rays"),
                         Line2D([], [], color="0.35", lw=0.5, ls=(0, (4, 1.5)), label="negative rays")],
                loc="lower right", fontsize=7, framealpha=0.9, edgecolor="0.8")
    return figure


def save(figure, path, kind, dpi):
    """The figure written under a temporary name beside path and renamed over
    it once complete, so that a failed or interrupted run leaves an earlier
    picture of that name as it was."""
    directory = os.path.dirname(os.path.abspath(path))
    descriptor, temporary = tempfile.mkstemp(dir=directory, prefix=".slice-", suffix="." + kind)
    try:
        with os.fdopen(descriptor, "wb") as out:
            figure.savefig(out, format=kind, dpi=dpi, bbox_inches="tight", pad_inches=0.03)
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temporary, 0o666 & ~umask)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main(argv):
    arguments = parse_arguments(argv)
    try:
        slice_ = compute(arguments)
    except (ValueError, OSError, MemoryError) as error:
        sys.exit(f"slice.py: {error}")
    label_q = arguments.labels
    if label_q is None:
        label_q = 0 if arguments.zoom else 4
    figure = draw(slice_, label_q, arguments.title)
    for suffix in ("png", "pdf"):
        save(figure, f"{arguments.output}.{suffix}", suffix, arguments.dpi)
    print(f"wrote {arguments.output}.png and {arguments.output}.pdf")


if __name__ == "__main__":
    main(sys.argv[1:])
