#include "limit/special_points.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>

#include "limit/ball_matrix.hpp"
#include "group/words.hpp"

namespace corvane::limit {

namespace {


constexpr long double longUnit = LDBL_EPSILON / 2;
constexpr double doubleUnit = DBL_EPSILON / 2;
using Long = long double;

// A bound on |f(z)| for f(z) = c z^2 + (d - a) z - b with the exact entries,
// from its long double value and the entries' radii.
Long residualBound(const BallMatrix& m, LongComplex z) {
    const LongComplex f = m.c.value * z * z + (m.d.value - m.a.value) * z - m.b.value;
    const Long az = std::abs(z);
    const Long size = std::abs(m.c.value) * az * az +
                      (std::abs(m.d.value) + std::abs(m.a.value)) * az + std::abs(m.b.value);
    const Long radii = m.c.radius * az * az + (m.d.radius + m.a.radius) * az + m.b.radius;
    return (std::abs(f) + 8 * longUnit * size + radii) * (1 + 8 * longUnit);
}

// The commutator's fixed points in closed form (see the header).
std::optional<SpecialPoint> commutatorPoint(const std::string& v, Complex mu) {
    auto shifted = [&](double by) {
        SpecialPoint p{v, false, {mu.re + by, mu.im}, 0.0};
        p.radius = 2 * doubleUnit * std::fabs(p.point.re);
        return p;
    };
    if (v == "abAB" || v == "baBA") return shifted(1.0);
    if (v == "bABa" || v == "AbaB") return shifted(-1.0);
    if (v == "ABab" || v == "BAba") return SpecialPoint{v, false, {-1.0, 0.0}, 0.0};
    if (v == "BabA" || v == "aBAb") return SpecialPoint{v, false, {1.0, 0.0}, 0.0};
    return std::nullopt;
}

std::string letters(std::initializer_list<Letter> word) {
    std::string text;
    for (Letter k : word) text += letterName(k);
    return text;
}

// Position of a turn among the continuations after `previous`: 0, 1 or 2.
int turnRank(Letter previous, Letter next) { return (previous + 1 - next) & 3; }

}  // namespace

bool precedesInCircularOrder(Letter last, const std::string& v1, const std::string& v2) {
    Letter previous = last;
    const std::size_t n = v1.size() + v2.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Letter x = letterFromName(v1[i % v1.size()]);
        const Letter y = letterFromName(v2[i % v2.size()]);
        if (x != y) return turnRank(previous, x) < turnRank(previous, y);
        previous = x;
    }
    return false;  // the same infinite word
}

SpecialPoint fixedPointOfWord(const std::string& word, Complex mu) {
    const BallMatrix m = ballWordMatrix(word, mu);
    SpecialPoint out;
    out.continuation = word;
    if (m.c.value == LongComplex(0) && m.c.radius == 0) {
        out.atInfinity = true;  // a power of a: the parabolic fixed point at infinity
        return out;
    }
    const LongComplex a = m.a.value, c = m.c.value, d = m.d.value;
    const LongComplex root = std::sqrt((a + d) * (a + d) - LongComplex(4));
    const LongComplex first = (a - d + root) / (c + c), second = (a - d - root) / (c + c);
    // Attracting: the derivative 1 / (c z + d)^2 is the smaller there.
    const bool firstAttracts = std::abs(c * first + d) >= std::abs(c * second + d);
    const LongComplex near = firstAttracts ? first : second, far = firstAttracts ? second : first;
    out.point = {static_cast<double>(near.real()), static_cast<double>(near.imag())};
    const LongComplex nearRounded(out.point.re, out.point.im);
    const LongComplex farRounded(static_cast<double>(far.real()), static_cast<double>(far.imag()));
    const Long cLower = std::abs(c) - m.c.radius;
    if (!(cLower > 0)) {
        out.radius = INFINITY;
        return out;
    }
    const Long rho = residualBound(m, nearRounded) / cLower;
    const Long rhoFar = residualBound(m, farRounded) / cLower;
    Long radius = std::sqrt(rho);
    const Long apart = std::abs(nearRounded - farRounded) - std::sqrt(rho) - std::sqrt(rhoFar);
    // Each rounded point lies within its root of a fixed point; when they lie
    // farther apart than both roots, the two fixed points are distinct and at
    // least `apart` from each other, so the nearer one is closer still.
    if (apart > std::sqrt(rho)) radius = std::min(radius, rho / (apart - std::sqrt(rho)));
    out.radius = static_cast<double>(radius * (1 + 16 * longUnit)) * (1 + 4 * doubleUnit);
    if (!std::isfinite(out.point.re) || !std::isfinite(out.point.im)) out.radius = INFINITY;
    return out;
}

SpecialPoints specialPoints(Complex mu, const std::optional<Fraction>& cusp) {
    std::vector<std::string> parabolicWords;
    if (cusp) {
        const std::string w = fareyWord(*cusp);
        for (const std::string& base : {w, inverseWord(w)}) {
            for (std::size_t s = 0; s < base.size(); ++s) {
                parabolicWords.push_back(base.substr(s) + base.substr(0, s));
            }
        }
    }
    SpecialPoints out;
    for (Letter k = 0; k < 4; ++k) {
        std::vector<std::string> words{
            letters({(k + 1) & 3, (k + 2) & 3, (k + 3) & 3, k}),
            letters({k}),
            letters({(k + 3) & 3, (k + 2) & 3, (k + 1) & 3, k}),
        };
        for (const std::string& v : parabolicWords) {
            if (letterFromName(v[0]) == inverseOf(k)) continue;
            if (std::find(words.begin(), words.end(), v) != words.end()) continue;
            words.push_back(v);
        }
        std::sort(words.begin(), words.end(), [k](const std::string& x, const std::string& y) {
            return precedesInCircularOrder(k, x, y);
        });
        for (const std::string& v : words) {
            const std::optional<SpecialPoint> closed = commutatorPoint(v, mu);
            SpecialPoint point = closed ? *closed : fixedPointOfWord(v, mu);
            point.parabolicWord =
                std::find(parabolicWords.begin(), parabolicWords.end(), v) != parabolicWords.end() &&
                v.size() > 1 && !closed;
            out.afterLetter[k].push_back(point);
            if (!point.atInfinity) {
                out.largestPoint[k] = std::max(out.largestPoint[k], modulusBound(point.point));
                out.largestRadius[k] = std::max(out.largestRadius[k], point.radius);
            }
        }
    }
    return out;
}

}  // namespace corvane::limit
