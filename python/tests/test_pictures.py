"""Pictures that show themselves: _repr_svg_ parsed as XML, its axes read
back (the tick labels' values against their places) and its curves held to
what was computed; _repr_png_ and plot() where matplotlib is installed."""

import re
import xml.etree.ElementTree as ElementTree

import numpy as np
import pytest

import corvane

SVG = "{http://www.w3.org/2000/svg}"


def parse(text):
    root = ElementTree.fromstring(text.encode())
    assert root.tag == SVG + "svg"
    assert float(root.get("width")) > 300 and float(root.get("height")) > 200
    return root


def axes_of(root):
    """The page's map from the tick labels: (x of value, y of value) as two
    linear functions fitted to the labels below and left of the frame, and
    the axis names."""
    texts = [t for t in root.iter(SVG + "text")]
    below = [(float(t.text), float(t.get("x"))) for t in texts
             if t.get("text-anchor") == "middle" and re.fullmatch(r"-?[0-9.e+-]+", t.text or "")]
    left = [(float(t.text), float(t.get("y"))) for t in texts
            if t.get("text-anchor") == "end" and re.fullmatch(r"-?[0-9.e+-]+", t.text or "")]
    names = [t.text for t in texts if not re.fullmatch(r"-?[0-9.e+-]+", t.text or "")]
    assert len(below) >= 3 and len(left) >= 3
    fx = np.polyfit(*zip(*below), 1)
    fy = np.polyfit(*zip(*left), 1)
    # The labels lie on one line each, and one scale serves both axes.
    assert np.allclose(np.polyval(fx, [v for v, _ in below]), [x for _, x in below], atol=0.01)
    assert np.allclose(np.polyval(fy, [v for v, _ in left]), [y for _, y in left], atol=0.01)
    assert fx[0] == pytest.approx(-fy[0], rel=1e-4)
    return fx, fy, names


def curves_of(root):
    """The paths of the clipped plot area, each as its page points."""
    (plot,) = [g for g in root.iter(SVG + "g") if g.get("clip-path")]
    paths = []
    for path in plot.iter(SVG + "path"):
        numbers = [float(v) for v in re.findall(r"-?[0-9.]+(?:e-?[0-9]+)?", path.get("d"))]
        paths.append((np.array(numbers[0::2]), np.array(numbers[1::2]), path.get("stroke")))
    return paths


def test_a_slice_shows_its_boundary_and_rays_in_mu():
    s = corvane.rays(qmax=40, rayqmax=6)
    root = parse(s._repr_svg_())
    fx, fy, names = axes_of(root)
    assert names == ["Re \u03bc", "Im \u03bc"]
    left, bottom, right, top = s.viewport
    ticks = [float(t.text) for t in root.iter(SVG + "text") if t.get("text-anchor") == "middle"
             and re.fullmatch(r"-?[0-9.]+", t.text)]
    assert left - 1e-9 <= min(ticks) and max(ticks) <= right + 1e-9
    paths = curves_of(root)
    assert len(paths) == len(s.positive) + len(s.negative) + 1
    # The boundary, black and drawn last: its first point is the cusp of
    # 0/1, 2i, where the tick labels place it, and its last that of 39/40.
    x, y, stroke = paths[-1]
    assert stroke == "#000000"
    assert np.polyval(fx, 0.0) == pytest.approx(x[0], abs=0.01)
    assert np.polyval(fy, 2.0) == pytest.approx(y[0], abs=0.01)
    assert np.polyval(fx, s.boundary.mu[-1].real) == pytest.approx(x[-1], abs=0.01)
    assert np.polyval(fy, s.boundary.mu[-1].imag) == pytest.approx(y[-1], abs=0.01)
    assert {stroke for _, _, stroke in paths[:-1]} - {"#000000"}  # the rays in colour


def test_a_limit_set_shows_its_curve_in_z():
    g = corvane.limit_set(cusp="1/2", epsilon=0.002)
    root = parse(g._repr_svg_())
    fx, fy, names = axes_of(root)
    assert names == ["Re z", "Im z"]
    paths = curves_of(root)
    assert len(paths) == len(g.pieces)
    # The curve's first vertex where the axes put it; a vertex within half a
    # pixel of the one before is left out, never the piece's last.
    longest = int(np.argmax([len(piece) for piece in g.pieces]))
    x, y, _ = paths[longest]
    first, last = g.pieces[longest][0], g.pieces[longest][-1]
    assert np.polyval(fx, first.real) == pytest.approx(x[0], abs=0.01)
    assert np.polyval(fy, first.imag) == pytest.approx(y[0], abs=0.01)
    assert np.polyval(fx, last.real) == pytest.approx(x[-1], abs=0.01)
    assert 10 < len(x) <= len(g.pieces[longest])


def test_a_boundary_shows_itself_and_an_empty_region_is_refused():
    b = corvane.boundary(qmax=10)
    (path,) = curves_of(parse(b._repr_svg_()))
    assert len(path[0]) == len(b)
    flat = corvane.Boundary(p=b.p[:1], q=b.q[:1], mu=b.mu[:1], viewport=(0.0, 2.0, 0.0, 2.0))
    with pytest.raises(ValueError, match="region must be finite and not empty"):
        flat._repr_svg_()


def test_png_and_plot_where_matplotlib_is_installed():
    matplotlib = pytest.importorskip("matplotlib")
    from matplotlib.figure import Figure
    s = corvane.rays(qmax=30, rayqmax=5)
    png = s._repr_png_()
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    figure = Figure()
    ax = s.plot(ax=figure.add_subplot(), color="navy")
    assert ax.get_xlim() == pytest.approx(s.viewport[0::2])
    assert ax.get_ylim() == pytest.approx(s.viewport[1::2])
    assert len(figure.axes) == 2  # the plot and the key of p/q
    assert figure.axes[1].get_ylabel() == "p/q of the ray's cusp"
    (line,) = ax.get_lines()
    assert matplotlib.colors.same_color(line.get_color(), "navy")
    np.testing.assert_array_equal(line.get_xdata(), s.boundary.mu.real)
    g = corvane.limit_set(cusp="1/3", epsilon=0.005)
    assert g.plot(ax=Figure().add_subplot()).get_xlim() == pytest.approx(g.window[0::2])
