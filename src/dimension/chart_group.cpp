#include "dimension/chart_group.hpp"

#include <algorithm>
#include <cmath>

#include "group/words.hpp"

namespace corvane::dimension {

Matrix operator*(const Matrix& x, const Matrix& y) {
    return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
            x.c * y.b + x.d * y.d};
}

Matrix inverse(const Matrix& m) { return {m.d, -m.b, -m.c, m.a}; }

double logDerivative(const Matrix& m, Point z) { return -std::log(std::norm(m.c * z + m.d)); }

Letter letterOf(char name) {
    switch (name) {
        case 'a': return 0;
        case 'b': return 1;
        case 'A': return 2;
        default: return 3;
    }
}

Matrix parabolicNilpotent(const Matrix& period) {
    const double sigma = (period.a + period.d).real() > 0.0 ? 1.0 : -1.0;
    return {sigma * period.a - 1.0, sigma * period.b, sigma * period.c, sigma * period.d - 1.0};
}

Point attractingFixedPoint(const Matrix& m) {
    // Fixed points of (a z + b) / (c z + d): c z^2 + (d - a) z - b = 0; the
    // attracting one has |c z + d| > 1.
    const Point trace = m.a + m.d;
    const Point root = std::sqrt(trace * trace - 4.0);
    if (m.c == Point{0.0, 0.0}) return Point{INFINITY, 0.0};
    const Point z1 = (m.a - m.d + root) / (2.0 * m.c);
    const Point z2 = (m.a - m.d - root) / (2.0 * m.c);
    return std::abs(m.c * z1 + m.d) >= std::abs(m.c * z2 + m.d) ? z1 : z2;
}

Matrix wordMatrix(const ChartGroup& group, const std::string& word) {
    Matrix product;
    for (char c : word) product = product * group.generators[letterOf(c)];
    return product;
}

namespace {

std::string inverted(const std::string& word) {
    std::string inverse(word.rbegin(), word.rend());
    for (char& c : inverse) c = "abAB"[inverseLetter(letterOf(c))];
    return inverse;
}

void addCyclicPermutations(const std::string& word, std::vector<std::string>& patterns) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        std::string turned = word.substr(i) + word.substr(0, i);
        bool known = false;
        for (const std::string& p : patterns) known = known || p == turned;
        if (!known) patterns.push_back(turned);
    }
}

}  // namespace

ChartGroup chartGroup(Point mu, const std::optional<Fraction>& cusp) {
    ChartGroup group;
    group.mu = mu;
    const Point i{0.0, 1.0};
    // In z: a = [[1, 2], [0, 1]], b = [[-i mu, -i], [-i, 0]] and inverses.
    const Matrix z[4] = {{1.0, 2.0, 0.0, 1.0},
                         {-i * mu, -i, -i, 0.0},
                         {1.0, -2.0, 0.0, 1.0},
                         {0.0, i, i, -i * mu}};
    // The chart's centre lies below the strip that holds the limit set, as
    // far below the real axis as half the strip's height (at least 1), and
    // the chart is scaled by that distance, so that the whole limit set,
    // the translates far out and the parts near Im z = Im mu alike, fills
    // a region of size about 1 and one cut epsilon resolves all of it.
    const double depth = 1.0;
    group.chartDepth = depth;
    const Point p{0.0, -depth};
    // C(z) = depth / (z - p) = i [[0, depth], [1, -p]] / sqrt(depth), of
    // determinant 1, so that C g C^-1 keeps the trace of g with its sign.
    const double root = std::sqrt(depth);
    const Matrix chart{0.0, i * root, i / root, -i * p / root};
    const Matrix chartInverse = inverse(chart);
    for (int k = 0; k < 4; ++k) {
        Matrix g = chart * z[k] * chartInverse;
        group.generators[k] = g;
        group.generatorFixedPoints[k] = attractingFixedPoint(g);
        if (k == 0 || k == 2) group.generatorFixedPoints[k] = Point{0.0, 0.0};  // infinity
    }
    addCyclicPermutations("a", group.patterns);
    addCyclicPermutations("A", group.patterns);
    addCyclicPermutations("abAB", group.patterns);
    addCyclicPermutations("BAba", group.patterns);
    std::vector<std::string> cuspPatterns;
    if (cusp) {
        const std::string word = limit::fareyWord(*cusp);
        addCyclicPermutations(word, cuspPatterns);
        addCyclicPermutations(inverted(word), cuspPatterns);
        for (const std::string& w : cuspPatterns) addCyclicPermutations(w, group.patterns);
    }
    // After k the first continuation turns k+1 every time, the last k-1:
    // cyclic permutations of the commutator and of its inverse.
    for (int k = 0; k < 4; ++k) {
        std::string first, last;
        for (int t = 1; t <= 4; ++t) {
            first += "abAB"[(k + t) & 3];
            last += "abAB"[(k - t) & 3];
        }
        auto& marks = group.markers[k];
        marks.push_back(attractingFixedPoint(wordMatrix(group, first)));
        marks.push_back(group.generatorFixedPoints[k]);
        marks.push_back(attractingFixedPoint(wordMatrix(group, last)));
        for (const std::string& w : cuspPatterns) {
            if (letterOf(w[0]) == inverseLetter(k) || w.size() < 2) continue;
            marks.push_back(attractingFixedPoint(wordMatrix(group, w)));
        }
    }
    return group;
}

}  // namespace corvane::dimension
