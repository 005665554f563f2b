#include "limit/tracked_matrix.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>

#include "limit/ball_matrix.hpp"

namespace corvane::limit {

namespace {

constexpr double unit = DBL_EPSILON / 2;

// |x| from above and from below without a square root.
double upper(Complex z) { return modulusBound(z); }
double lower(Complex z) { return std::max(std::fabs(z.re), std::fabs(z.im)); }

struct Absolute {
    double a, b, c, d;
};
Absolute absolute(const Mobius& m) { return {upper(m.a), upper(m.b), upper(m.c), upper(m.d)}; }

// x y for entrywise bounds (nonnegative 2x2 matrices).
EntryBounds times(const EntryBounds& x, const Absolute& y) {
    return {x.b11 * y.a + x.b12 * y.c, x.b11 * y.b + x.b12 * y.d, x.b21 * y.a + x.b22 * y.c,
            x.b21 * y.b + x.b22 * y.d};
}
EntryBounds times(const Absolute& x, const EntryBounds& y) {
    return {x.a * y.b11 + x.b * y.b21, x.a * y.b12 + x.b * y.b22, x.c * y.b11 + x.d * y.b21,
            x.c * y.b12 + x.d * y.b22};
}
EntryBounds times(const EntryBounds& x, const EntryBounds& y) {
    return times(x, Absolute{y.b11, y.b12, y.b21, y.b22});
}
EntryBounds plus(const EntryBounds& x, const EntryBounds& y) {
    return {x.b11 + y.b11, x.b12 + y.b12, x.b21 + y.b21, x.b22 + y.b22};
}
EntryBounds scaled(const Absolute& x, double s) { return {s * x.a, s * x.b, s * x.c, s * x.d}; }

Complex rounded(const LongComplex& z) {
    return {static_cast<double>(z.real()), static_cast<double>(z.imag())};
}

// ||F adj(M)||: the row sums of |F| |adj M|, adj M = [[d, -b], [-c, a]].
double leftRelative(const EntryBounds& f, const Mobius& m) {
    const Absolute n = absolute(m);
    return std::max(f.b11 * (n.d + n.b) + f.b12 * (n.c + n.a),
                    f.b21 * (n.d + n.b) + f.b22 * (n.c + n.a));
}

}  // namespace

ParabolicPeriod commutatorPeriod(const std::string& period, Complex mu) {
    BallMatrix u = ballWordMatrix(period, mu);
    u.a.value += 1;
    u.d.value += 1;
    ParabolicPeriod p;
    p.kind = ParabolicPeriod::commutator;
    p.t = {rounded(u.a.value), rounded(u.b.value), rounded(u.c.value), rounded(u.d.value)};
    auto radius = [](const Ball& x, Complex r) {
        return static_cast<double>(x.radius) * (1 + 4 * unit) + 2 * unit * upper(r);
    };
    p.tRadius = {radius(u.a, p.t.a), radius(u.b, p.t.b), radius(u.c, p.t.c), radius(u.d, p.t.d)};
    return p;
}

ParabolicPeriod nearParabolicPeriod(const std::string& period, Complex mu) {
    const BallMatrix u = ballWordMatrix(period, mu);
    ParabolicPeriod p;
    p.kind = ParabolicPeriod::nearParabolic;
    p.t = {rounded(u.a.value), rounded(u.b.value), rounded(u.c.value), rounded(u.d.value)};
    auto radius = [](const Ball& x, Complex r) {
        return static_cast<double>(x.radius) * (1 + 4 * unit) + 2 * unit * upper(r);
    };
    p.tRadius = {radius(u.a, p.t.a), radius(u.b, p.t.b), radius(u.c, p.t.c), radius(u.d, p.t.d)};
    const LongComplex trace = u.a.value + u.d.value;
    p.trace = trace.real();
    p.traceIm = trace.imag();
    p.traceRadius = (u.a.radius + u.d.radius + LDBL_EPSILON * std::abs(trace)) * (1 + LDBL_EPSILON);
    return p;
}

namespace {

// S_m = sum_k C(m+k, 2k+1) delta^k (see the header) and a bound on its error.
struct Chebyshev {
    LongComplex value;
    long double radius = 0;
    bool ok = false;
};

Chebyshev chebyshev(long long m, LongComplex delta, long double deltaRadius) {
    Chebyshev out;
    if (m == 0) {
        out.ok = true;
        return out;
    }
    const long double mm = static_cast<long double>(m);
    const long double size = std::abs(delta) + deltaRadius;
    // The terms' ratio is below q_k = size m^2 / ((2k+2)(2k+3)).
    if (!(size * mm * mm < 1.0L)) return out;  // the series is no help here
    LongComplex term = mm;  // C(m, 1)
    LongComplex sum = term;
    long double absolute = mm;  // the sum of |terms|, for the rounding
    long double rest = 0;       // a bound on the terms left out
    long double terms = 1;
    for (long long k = 0; k + 1 < m; ++k) {
        const long double kk = static_cast<long double>(k);
        const long double factor = (mm + kk + 1) * (mm - kk - 1) / ((2 * kk + 2) * (2 * kk + 3));
        term *= delta * factor;
        sum += term;
        absolute += std::abs(term);
        terms += 1;
        const long double q = size * mm * mm / ((2 * kk + 4) * (2 * kk + 5));
        if (std::abs(term) < 1e-40L * mm) {
            // The rest is below |term| q / (1 - q), q < 1/20 here.
            rest = std::abs(term) * q / (1 - q);
            break;
        }
    }
    out.value = sum;
    // Rounding: the k-th term carries about 3k roundings and the sum one per
    // term; t's radius acts through the derivative in delta, whose terms
    // k C(m+k, 2k+1) delta^(k-1) fall by at least size m^2 / 10 from
    // C(m+1, 3) on (size m^2 < 1 here).
    const long double derivative =
        (mm + 1) * mm * (mm - 1) / 6 / (1 - size * mm * mm / 10);
    out.radius = (8 * LDBL_EPSILON * (terms + 2) * absolute + rest + derivative * deltaRadius) *
                 (1 + 8 * LDBL_EPSILON);
    out.ok = true;
    return out;
}

}  // namespace

ParabolicPeriod translationPeriod(Letter k) {
    ParabolicPeriod p;
    p.kind = ParabolicPeriod::translation;
    p.step = k == letterA ? 2.0 : -2.0;
    return p;
}

TrackedMatrix timesPeriodPower(const TrackedMatrix& base, const ParabolicPeriod& p, long long m) {
    const double count = static_cast<double>(m);
    Mobius power;
    EntryBounds powerError;
    if (p.kind == ParabolicPeriod::translation) {
        power = {{1, 0}, {p.step * count, 0}, {0, 0}, {1, 0}};  // exact below 2^52
        // The general bounds below with R = 0 and |P| = [[1, |s|], [0, 1]],
        // their zeros and ones left out (the same numbers where finite).
        TrackedMatrix out;
        out.m = base.m * power;
        const Absolute n = absolute(base.m);
        const double s = std::fabs(p.step * count);
        const EntryBounds& x = base.error;
        const EntryBounds rounding{4 * unit * n.a, (4 * unit * n.a) * s + 4 * unit * n.b,
                                   4 * unit * n.c, (4 * unit * n.c) * s + 4 * unit * n.d};
        out.error = {x.b11 + rounding.b11, (x.b11 * s + x.b12) + rounding.b12,
                     x.b21 + rounding.b21, (x.b21 * s + x.b22) + rounding.b22};
        out.relative =
            base.relative + leftRelative(rounding, out.m) * (1 + base.relative);
        return out;
    } else if (p.kind == ParabolicPeriod::nearParabolic) {
        const LongComplex delta(p.trace - 2, p.traceIm);
        const Chebyshev s = chebyshev(m, delta, p.traceRadius);
        const Chebyshev s1 = chebyshev(m - 1, delta, p.traceRadius);
        if (!s.ok || !s1.ok) {
            TrackedMatrix failed;
            failed.m = base.m;
            failed.relative = INFINITY;
            failed.error = {INFINITY, INFINITY, INFINITY, INFINITY};
            return failed;
        }
        const Complex sm = rounded(s.value), sm1 = rounded(s1.value);
        // S_m U - S_{m-1} I, each entry one product and one difference.
        power = {sm * p.t.a - sm1, sm * p.t.b, sm * p.t.c, sm * p.t.d - sm1};
        const double rs = static_cast<double>(s.radius) + 2 * unit * upper(sm);
        const double rs1 = static_cast<double>(s1.radius) + 2 * unit * upper(sm1);
        auto bound = [&](Complex u, double ru, bool diagonal) {
            const double product = upper(sm) * upper(u);
            return upper(sm) * ru + rs * (upper(u) + ru) + 4 * unit * (product + upper(sm1)) +
                   (diagonal ? rs1 : 0.0);
        };
        powerError = {bound(p.t.a, p.tRadius.b11, true), bound(p.t.b, p.tRadius.b12, false),
                      bound(p.t.c, p.tRadius.b21, false), bound(p.t.d, p.tRadius.b22, true)};
        for (double* e : {&powerError.b11, &powerError.b12, &powerError.b21, &powerError.b22}) {
            *e *= 1 + 8 * unit;
        }
    } else {
        // (-1)^m (I - m T), each entry rounded at most twice.
        const double sign = (m % 2 == 0) ? 1.0 : -1.0;
        auto entry = [&](Complex t, double diagonal) {
            return (Complex{diagonal, 0.0} - t * count) * sign;
        };
        power = {entry(p.t.a, 1.0), entry(p.t.b, 0.0), entry(p.t.c, 0.0), entry(p.t.d, 1.0)};
        auto bound = [&](double radius, Complex t, double diagonal) {
            return count * radius + 3 * unit * (count * upper(t) + diagonal);
        };
        powerError = {bound(p.tRadius.b11, p.t.a, 1.0), bound(p.tRadius.b12, p.t.b, 0.0),
                      bound(p.tRadius.b21, p.t.c, 0.0), bound(p.tRadius.b22, p.t.d, 1.0)};
    }
    TrackedMatrix out;
    out.m = base.m * power;
    const Absolute baseSize = absolute(base.m), powerSize = absolute(power);
    // Phi |P| + |M| R + Phi R, and the product's rounding, 4 u |M| |P|.
    out.error = plus(plus(times(base.error, powerSize), times(baseSize, powerError)),
                     times(base.error, powerError));
    const EntryBounds rounding = times(scaled(baseSize, 4 * unit), EntryBounds{powerSize.a,
                                       powerSize.b, powerSize.c, powerSize.d});
    out.error = plus(out.error, rounding);
    // (I + E) M P~ rounded: E stays, M (P~ - P) and the rounding join it.
    out.relative = base.relative +
                   leftRelative(plus(times(baseSize, powerError), rounding), out.m) *
                       (1 + base.relative);
    return out;
}

double vertexErrorBound(const TrackedMatrix& t, Complex z, double zRadius, bool atInfinity,
                        Complex v) {
    const EntryBounds& f = t.error;
    const double q = upper(v);
    const double e = t.relative * (1 + 1e-6);
    const double grown = e * (1.0 + q);
    const double relativeTerm = grown < 0.5 ? grown * (1.0 + q) / (1.0 - grown) : INFINITY;
    if (atInfinity) {
        const double den = lower(t.m.c) - f.b21;
        double entryTerm = den > 0.0 ? (f.b11 + q * f.b21) / den : INFINITY;
        if (std::isnan(entryTerm)) entryTerm = INFINITY;  // bounds grown past the range
        return 1.01 * (std::min(entryTerm, relativeTerm) + 16 * unit * q);
    }
    const double az = upper(z);
    const double rN = 4 * unit * (upper(t.m.a) * az + upper(t.m.b));
    const double rD = 4 * unit * (upper(t.m.c) * az + upper(t.m.d));
    const double den = lower(t.m.c * z + t.m.d) - rD;
    const double dN = f.b11 * az + f.b12, dD = f.b21 * az + f.b22;
    const double low = den - dD - (upper(t.m.c) + f.b21) * zRadius;
    double entryTerm = den - dD > 0.0 ? (dN + q * dD) / (den - dD) : INFINITY;
    if (std::isnan(entryTerm)) entryTerm = INFINITY;  // bounds grown past the range
    const double entryLow = std::isnan(low) ? -INFINITY : low;
    const double matrix = std::min(entryTerm, relativeTerm);
    // The same from the left-relative bound: the exact row (c, d) is the
    // computed one moved by at most e times the moduli of both rows.
    const double cExact = upper(t.m.c) + e * (upper(t.m.a) + upper(t.m.c));
    const double lowest = std::max(entryLow, den * (1.0 - 2.0 * grown) - cExact * zRadius);
    if (!(den > 0.0) || !(lowest > 0.0)) return INFINITY;
    const double evaluation = (rN + q * rD) / den + 16 * unit * q;
    const double point = zRadius == 0.0 ? 0.0 : zRadius / (lowest * lowest);
    return 1.01 * (matrix + evaluation + point);
}

}  // namespace corvane::limit
