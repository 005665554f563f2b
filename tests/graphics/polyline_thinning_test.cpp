// The thinning of a polyline, measured from outside: on curves of every kind
// (straight, round, turning back on themselves, random, fractal) the line
// through the points kept lies within the tolerance of the line through
// every point, both ways, by brute force over points sampled along both;
// the points kept are the curve's own, in order, its ends among them; and it
// keeps few where the curve allows (a straight line two, a circle close to
// the fewest chords whose sagitta is within the tolerance).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "graphics/polyline_thinning.hpp"

using corvane::PolylineThinning;

namespace {

struct Point {
    double x, y;
};
using Polyline = std::vector<Point>;

// The indices of the points kept, as a caller of the thinning records them.
std::vector<std::size_t> kept(const Polyline& line, double tolerance) {
    std::vector<std::size_t> drawn;
    PolylineThinning thinning(tolerance);
    thinning.start(line[0].x, line[0].y);
    drawn.push_back(0);
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (thinning.next(line[i].x, line[i].y)) drawn.push_back(i - 1);
    }
    if (line.size() > 1) drawn.push_back(line.size() - 1);
    return drawn;
}

double segmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    const double t =
        length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double polylineDistance(Point p, const Polyline& line) {
    double best = INFINITY;
    if (line.size() == 1) return std::hypot(p.x - line[0].x, p.y - line[0].y);
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        best = std::min(best, segmentDistance(p, line[i], line[i + 1]));
    }
    return best;
}

// The largest distance from points sampled along `from` (its vertices and
// 7 points inside each segment) to the polyline `to`.
double farthest(const Polyline& from, const Polyline& to) {
    double worst = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        worst = std::max(worst, polylineDistance(from[i], to));
        if (i + 1 == from.size()) break;
        for (int k = 1; k < 8; ++k) {
            const double t = k / 8.0;
            const Point p{from[i].x + t * (from[i + 1].x - from[i].x),
                          from[i].y + t * (from[i + 1].y - from[i].y)};
            worst = std::max(worst, polylineDistance(p, to));
        }
    }
    return worst;
}

struct Curve {
    std::string name;
    Polyline points;
    double tolerance;
    std::size_t fewest, most;  // the points kept, bounds known from geometry
};

Polyline circle(double radius, int points, double turns = 1.0) {
    Polyline line;
    for (int i = 0; i <= points; ++i) {
        const double a = 2 * M_PI * turns * i / points;
        line.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return line;
}

// The Koch curve to the given depth: a curve with a corner at every scale.
void koch(Point a, Point b, int depth, Polyline& line) {
    if (depth == 0) {
        line.push_back(b);
        return;
    }
    const Point d{(b.x - a.x) / 3, (b.y - a.y) / 3};
    const Point p1{a.x + d.x, a.y + d.y}, p3{a.x + 2 * d.x, a.y + 2 * d.y};
    const double c = 0.5, s = std::sqrt(3.0) / 2;
    const Point p2{p1.x + c * d.x - s * d.y, p1.y + s * d.x + c * d.y};
    koch(a, p1, depth - 1, line);
    koch(p1, p2, depth - 1, line);
    koch(p2, p3, depth - 1, line);
    koch(p3, b, depth - 1, line);
}

std::vector<Curve> curves() {
    std::vector<Curve> all;
    std::mt19937_64 random(20270103);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);

    // Collinear points, unevenly spaced, some repeated: the two ends.
    Polyline straight;
    for (int i = 0; i < 1000; ++i) {
        const double t = i + unit(random);
        straight.push_back({2 * t, t});
        if (i % 7 == 0) straight.push_back({2 * t, t});
    }
    all.push_back({"straight", straight, 0.01, 2, 2});

    // Out and back along one line: the far end must be kept, or the line
    // drawn would miss the half that returns.
    Polyline hairpin;
    for (int i = 0; i <= 100; ++i) hairpin.push_back({i * 0.1, 0});
    for (int i = 99; i >= 50; --i) hairpin.push_back({i * 0.1, 1e-4});
    all.push_back({"hairpin", hairpin, 0.01, 3, 3});

    // A circle of radius R: a chord of length c has sagitta about c^2 / 8R,
    // within t only while c <= 2 sqrt(2 R t), so at least 2 pi R / that many
    // segments; the cones (0.95 t) keep at most about 1.1 times as many.
    {
        const double r = 100, t = 0.5;
        const double chords = 2 * M_PI * r / (2 * std::sqrt(2 * r * t));
        all.push_back({"circle", circle(r, 20000, 1.0), t,
                       static_cast<std::size_t>(chords) + 1,
                       static_cast<std::size_t>(1.25 * chords) + 3});
    }
    // Round and round three times, and a tight circle within the tolerance.
    all.push_back({"three turns", circle(10, 3000, 3.0), 0.05, 3 * 14, 1000});
    all.push_back({"small circle", circle(0.004, 500, 1.0), 0.01, 2, 3});

    // A spiral winding outwards.
    Polyline spiral;
    for (int i = 0; i < 2000; ++i) {
        const double a = i * 0.02, r = 0.1 + 0.02 * i;
        spiral.push_back({r * std::cos(a), r * std::sin(a)});
    }
    all.push_back({"spiral", spiral, 0.02, 10, 2000 / 3});

    // A random walk with steps about the tolerance, and one far below it.
    for (const auto& [step, most] : {std::pair{1.0, 1501}, {0.05, 500}}) {
        Polyline walk{{0, 0}};
        for (int i = 0; i < 1500; ++i) {
            walk.push_back({walk.back().x + step * gauss(random), walk.back().y + step * gauss(random)});
        }
        all.push_back({"random walk, steps " + std::to_string(step), walk, 1.0, 2,
                       static_cast<std::size_t>(most)});
    }

    // Steps along a line with a saw-tooth across it, of almost the tolerance
    // and turning back a little: the curves of cusp groups at the pictures'
    // scale.
    Polyline saw;
    for (int i = 0; i < 1000; ++i) {
        const double back = i % 4 == 3 ? -0.3 : 1.0;
        saw.push_back({(saw.empty() ? 0.0 : saw.back().x) + back, (i % 2) * 0.9});
    }
    all.push_back({"saw-tooth", saw, 1.0, 2, 300});
    // The same teeth with a tolerance below half their height: a tooth's tip
    // (every other point) is never passed over.
    all.push_back({"tall saw-tooth", saw, 0.4, 500, 1000});

    Polyline snowflake{{0, 0}};
    koch({0, 0}, {1, 0}, 5, snowflake);
    all.push_back({"Koch curve", snowflake, 0.006, 20, snowflake.size() / 3});
    return all;
}

TEST(PolylineThinning, TheLineKeptStaysWithinTheToleranceBothWays) {
    for (const Curve& curve : curves()) {
        const std::vector<std::size_t> drawn = kept(curve.points, curve.tolerance);
        ASSERT_EQ(drawn.front(), 0u) << curve.name;
        ASSERT_EQ(drawn.back(), curve.points.size() - 1) << curve.name;
        Polyline thin;
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            if (k > 0) {
                ASSERT_GT(drawn[k], drawn[k - 1]) << curve.name << ": in order, once each";
            }
            thin.push_back(curve.points[drawn[k]]);
        }
        EXPECT_LE(farthest(curve.points, thin), curve.tolerance) << curve.name << ": the full line";
        EXPECT_LE(farthest(thin, curve.points), curve.tolerance) << curve.name << ": the line kept";
        EXPECT_GE(drawn.size(), curve.fewest) << curve.name;
        EXPECT_LE(drawn.size(), curve.most) << curve.name;
    }
}

TEST(PolylineThinning, OnePointAndTwoPoints) {
    EXPECT_EQ(kept({{1, 1}}, 0.1), std::vector<std::size_t>{0});
    EXPECT_EQ(kept({{1, 1}, {1, 1}}, 0.1), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(kept({{1, 1}, {5, 1}}, 0.1), (std::vector<std::size_t>{0, 1}));
    // A corner sharper than the tolerance is kept; a bend within it is not.
    EXPECT_EQ(kept({{0, 0}, {1, 0}, {1, 1}}, 0.1), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(kept({{0, 0}, {1, 0.05}, {2, 0}}, 0.1), (std::vector<std::size_t>{0, 2}));
}

}  // namespace
