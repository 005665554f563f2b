#include "certify/ball_trace.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "certify/arb_ball.hpp"
#include "certify/double_ball.hpp"
#include "certify/double_double_ball.hpp"

namespace corvane::certify {

namespace {

// Taylor coefficients c_0 .. c_order of a function at a point or over a
// ball: c_k = f^(k)/k!. Order 1 is a value with its derivative; order 0 a
// value alone. Products are truncated at the order, which is exact for the
// coefficients kept.
constexpr int maxOrder = 6;

// The walk is written once for two kinds of ball: Arb's (ArbArith) and the
// discs of doubles of double_ball.hpp (DoubleArith), each with its own
// operations, so that both take the very same steps.
template <class A>
struct Jet {
    typename A::Ball c[maxOrder + 1];
};

// Arb's balls at a precision.
struct ArbArith {
    using Ball = Acb;
    slong prec = 64;
    int order = 1;
    Acb a, b;  // scratch, so that a walk allocates nothing per step
    ArbArith(slong precision, int jetOrder) : prec(precision), order(jetOrder) {}
    void mul(Acb& r, const Acb& x, const Acb& y) { acb_mul(r, x, y, prec); }
    void addTo(Acb& r, const Acb& x) { acb_add(r, r, x, prec); }
    void sub(Acb& r, const Acb& x, const Acb& y) { acb_sub(r, x, y, prec); }
    static void twice(Acb& r, const Acb& x) { acb_mul_2exp_si(r, x, 1); }
    static void zero(Acb& r) { acb_zero(r); }
    static void one(Acb& r) { acb_one(r); }
    static void swap(Acb& x, Acb& y) { acb_swap(x, y); }
    static void set(Acb& r, const Acb& x) { acb_set(r, x); }
    static void neg(Acb& r, const Acb& x) { acb_neg(r, x); }
    static double midRe(const Acb& x) { return arf_get_d(arb_midref(acb_realref(x)), ARF_RND_NEAR); }
    static double midIm(const Acb& x) { return arf_get_d(arb_midref(acb_imagref(x)), ARF_RND_NEAR); }
};

// Discs of doubles (double_ball.hpp); prec is not used.
struct DoubleArith {
    using Ball = DoubleBall;
    int order = 1;
    DoubleBall a, b;
    static void mul(DoubleBall& r, const DoubleBall& x, const DoubleBall& y) { r = corvane::certify::mul(x, y); }
    static void addTo(DoubleBall& r, const DoubleBall& x) { r = add(r, x); }
    static void sub(DoubleBall& r, const DoubleBall& x, const DoubleBall& y) { r = corvane::certify::sub(x, y); }
    static void twice(DoubleBall& r, const DoubleBall& x) { r = corvane::certify::twice(x); }
    static void zero(DoubleBall& r) { r = DoubleBall{}; }
    static void one(DoubleBall& r) { r = DoubleBall{1.0, 0.0, 0.0}; }
    static void swap(DoubleBall& x, DoubleBall& y) { std::swap(x, y); }
    static void set(DoubleBall& r, const DoubleBall& x) { r = x; }
    static void neg(DoubleBall& r, const DoubleBall& x) { r = DoubleBall{-x.re, -x.im, x.rad}; }
    static double midRe(const DoubleBall& x) { return x.re; }
    static double midIm(const DoubleBall& x) { return x.im; }
};

// Double-double discs (double_double_ball.hpp), for values at a point.
struct DoubleDoubleArith {
    using Ball = DoubleDoubleBall;
    int order = 1;
    DoubleDoubleBall a, b;
    static void mul(DoubleDoubleBall& r, const DoubleDoubleBall& x, const DoubleDoubleBall& y) {
        r = corvane::certify::mul(x, y);
    }
    static void addTo(DoubleDoubleBall& r, const DoubleDoubleBall& x) { r = add(r, x); }
    static void sub(DoubleDoubleBall& r, const DoubleDoubleBall& x, const DoubleDoubleBall& y) {
        r = corvane::certify::sub(x, y);
    }
    static void twice(DoubleDoubleBall& r, const DoubleDoubleBall& x) { r = corvane::certify::twice(x); }
    static void zero(DoubleDoubleBall& r) { r = DoubleDoubleBall{}; }
    static void one(DoubleDoubleBall& r) { r = DoubleDoubleBall{1.0, 0.0, 0.0, 0.0, 0.0}; }
    static void swap(DoubleDoubleBall& x, DoubleDoubleBall& y) { std::swap(x, y); }
    static void set(DoubleDoubleBall& r, const DoubleDoubleBall& x) { r = x; }
    static void neg(DoubleDoubleBall& r, const DoubleDoubleBall& x) {
        r = DoubleDoubleBall{-x.reHi, -x.reLo, -x.imHi, -x.imLo, x.rad};
    }
    static double midRe(const DoubleDoubleBall& x) { return x.reHi; }
    static double midIm(const DoubleDoubleBall& x) { return x.imHi; }
};

template <class A>
void setJet(Jet<A>& to, const Jet<A>& from, const A& a) {
    for (int k = 0; k <= a.order; ++k) A::set(to.c[k], from.c[k]);
}

// Only the coefficients up to the order are ever read.
template <class A>
void swapJet(Jet<A>& x, Jet<A>& y, const A& a) {
    for (int k = 0; k <= a.order; ++k) A::swap(x.c[k], y.c[k]);
}

// r = x * y, truncated; r may be neither x nor y.
template <class A>
void mulJet(Jet<A>& r, const Jet<A>& x, const Jet<A>& y, A& a) {
    for (int k = 0; k <= a.order; ++k) {
        a.mul(r.c[k], x.c[0], y.c[k]);
        for (int i = 1; i <= k; ++i) {
            a.mul(a.a, x.c[i], y.c[k - i]);
            a.addTo(r.c[k], a.a);
        }
    }
}

// The same in discs of doubles, each coefficient one convolution with the
// moduli and radii of the factors' coefficients formed once.
void mulJet(Jet<DoubleArith>& r, const Jet<DoubleArith>& x, const Jet<DoubleArith>& y,
            DoubleArith& a) {
    double xm[maxOrder + 1], xr[maxOrder + 1], xs[maxOrder + 1];
    double ym[maxOrder + 1], yr[maxOrder + 1], ys[maxOrder + 1];
    for (int k = 0; k <= a.order; ++k) {
        xm[k] = doubleball::modulusTerm(x.c[k].re, x.c[k].im);
        xr[k] = doubleball::floored(x.c[k].rad);
        xs[k] = std::fabs(x.c[k].re) + std::fabs(x.c[k].im);
        ym[k] = doubleball::modulusTerm(y.c[k].re, y.c[k].im);
        yr[k] = doubleball::floored(y.c[k].rad);
        ys[k] = std::fabs(y.c[k].re) + std::fabs(y.c[k].im);
    }
    for (int k = 0; k <= a.order; ++k) r.c[k] = convolution(x.c, xm, xr, xs, y.c, ym, yr, ys, k);
}

// r = x - y (any aliasing).
template <class A>
void subJet(Jet<A>& r, const Jet<A>& x, const Jet<A>& y, A& a) {
    for (int k = 0; k <= a.order; ++k) a.sub(r.c[k], x.c[k], y.c[k]);
}

template <class A>
void addJet(Jet<A>& r, const Jet<A>& x, const Jet<A>& y, A& a) {
    for (int k = 0; k <= a.order; ++k) {
        A::set(r.c[k], x.c[k]);
        a.addTo(r.c[k], y.c[k]);
    }
}

template <class A>
void negJet(Jet<A>& r, const Jet<A>& x, const A& a) {
    for (int k = 0; k <= a.order; ++k) A::neg(r.c[k], x.c[k]);
}

template <class A>
void twiceJet(Jet<A>& r, const Jet<A>& x, const A& a) {
    for (int k = 0; k <= a.order; ++k) A::twice(r.c[k], x.c[k]);
}

template <class A>
void zeroJet(Jet<A>& r) {
    for (int k = 0; k <= maxOrder; ++k) A::zero(r.c[k]);
}

// The balls of one run power: the pair (U_k, U_{k-1}) and temporaries.
template <class A>
struct RunState {
    Jet<A> a, b, t1, t2, t3, e, d;
};

// The run power near a parabolic neighbour (s = 1, c near 2 sigma with
// sigma = +-1; see ball_trace.hpp): X_k = sigma^k x_k runs through
// X_{k+1} = (2 + e) X_k - X_{k-1}, e = sigma c - 2, and with
// D_k = X_k - X_{k-1} the pair (X_k, D_k) goes through
// N = [[1 + e, 1], [e, 1]]. The powers of N commute with N, so they are
// N^n = [[g + e h, h], [e h, g]] for jets (g, h): N^0 = (1, 0), and the
// product of (g1, h1) and (g2, h2) is (g1 g2 + e h1 h2, g1 h2 + h1 g2 + e h1 h2).
// Then X_{m+1} = (g + e h) X_1 + h D_1 and X_m = g X_1 + (h - g) D_1.
template <class A>
void parabolicRunPower(const Jet<A>& c, Jet<A>& x0, Jet<A>& x1, std::int64_t m, bool negative,
                       RunState<A>& r, A& sc) {
    // e = sigma c - 2
    if (negative) {
        negJet(r.e, c, sc);
    } else {
        setJet(r.e, c, sc);
    }
    A::one(r.t1.c[0]);
    A::twice(r.t2.c[0], r.t1.c[0]);
    sc.sub(r.e.c[0], r.e.c[0], r.t2.c[0]);
    // X_1 = sigma x1, X_0 = x0, D_1 = X_1 - X_0
    if (negative) negJet(x1, x1, sc);
    subJet(r.d, x1, x0, sc);
    zeroJet(r.a);
    A::one(r.a.c[0]);
    zeroJet(r.b);
    int top = 62;
    while (top >= 0 && ((m >> top) & 1) == 0) --top;
    for (int bit = top; bit >= 0; --bit) {
        // (g, h) = (a, b) doubled: (g^2 + e h^2, 2 g h + e h^2)
        mulJet(r.t1, r.a, r.a, sc);
        mulJet(r.t2, r.b, r.b, sc);
        mulJet(r.t3, r.e, r.t2, sc);
        mulJet(r.t2, r.a, r.b, sc);
        twiceJet(r.t2, r.t2, sc);
        addJet(r.a, r.t1, r.t3, sc);
        addJet(r.b, r.t2, r.t3, sc);
        if (((m >> bit) & 1) != 0) {
            // times N = (1, 1): (g + e h, g + h + e h)
            mulJet(r.t1, r.e, r.b, sc);
            addJet(r.t2, r.a, r.t1, sc);
            swapJet(r.a, r.t2, sc);
            addJet(r.t2, r.b, r.a, sc);
            swapJet(r.b, r.t2, sc);
        }
    }
    // X_{m+1} = (g + e h) X_1 + h D_1
    mulJet(r.t1, r.e, r.b, sc);
    addJet(r.t2, r.a, r.t1, sc);
    mulJet(r.t1, r.t2, x1, sc);
    mulJet(r.t3, r.b, r.d, sc);
    addJet(r.t2, r.t1, r.t3, sc);
    // X_m = g X_1 + (h - g) D_1
    mulJet(r.t1, r.a, x1, sc);
    subJet(r.t3, r.b, r.a, sc);
    mulJet(x1, r.t3, r.d, sc);
    addJet(x0, r.t1, x1, sc);
    swapJet(x1, r.t2, sc);
    // x_{m+1} = sigma^(m+1) X_{m+1}, x_m = sigma^m X_m
    if (negative) {
        if (m % 2 == 0) {
            negJet(x1, x1, sc);
        } else {
            negJet(x0, x0, sc);
        }
    }
}

// Whether the neighbour c of a run is near a parabolic one, |c - 2 sigma| < 1.
template <class A>
bool nearParabolic(const Jet<A>& c, bool& negative) {
    const double re = A::midRe(c.c[0]), im = A::midIm(c.c[0]);
    negative = re < 0;
    const double dr = std::fabs(re) - 2.0;
    return dr * dr + im * im < 1.0;
}

// m steps of x_{k+1} = c x_k - s x_{k-1} from (x0, x1): x1 <- x_{m+1} and
// x0 <- x_m, m >= 1; s null stands for 1.
template <class A>
void runPower(const Jet<A>& c, const Jet<A>* s, Jet<A>& x0, Jet<A>& x1, std::int64_t m,
              RunState<A>& r, A& sc) {
    if (m <= 3) {
        for (std::int64_t k = 0; k < m; ++k) {
            mulJet(r.t1, c, x1, sc);
            if (s != nullptr) {
                mulJet(r.t2, *s, x0, sc);
                subJet(r.t1, r.t1, r.t2, sc);
            } else {
                subJet(r.t1, r.t1, x0, sc);
            }
            swapJet(x0, x1, sc);
            swapJet(x1, r.t1, sc);
        }
        return;
    }
    bool negative = false;
    if (s == nullptr && nearParabolic(c, negative)) {
        parabolicRunPower(c, x0, x1, m, negative, r, sc);
        return;
    }
    // (a, b) = (U_k, U_{k-1}) from k = 0: (1, 0), then the digits of n.
    const std::int64_t n = m;
    zeroJet(r.a);
    A::one(r.a.c[0]);
    zeroJet(r.b);
    int top = 62;
    while (top >= 0 && ((n >> top) & 1) == 0) --top;
    for (int bit = top; bit >= 0; --bit) {
        // doubling: U_{2k} = a^2 - s b^2, U_{2k-1} = b (2a - c b)
        mulJet(r.t1, r.a, r.a, sc);
        mulJet(r.t2, r.b, r.b, sc);
        if (s != nullptr) {
            mulJet(r.t3, *s, r.t2, sc);
            subJet(r.t1, r.t1, r.t3, sc);
        } else {
            subJet(r.t1, r.t1, r.t2, sc);
        }
        mulJet(r.t2, c, r.b, sc);
        twiceJet(r.t3, r.a, sc);
        subJet(r.t3, r.t3, r.t2, sc);
        mulJet(r.t2, r.b, r.t3, sc);
        swapJet(r.a, r.t1, sc);
        swapJet(r.b, r.t2, sc);
        if (((n >> bit) & 1) != 0) {
            // step: (U_{k+1}, U_k) = (c a - s b, a)
            mulJet(r.t1, c, r.a, sc);
            if (s != nullptr) {
                mulJet(r.t2, *s, r.b, sc);
                subJet(r.t1, r.t1, r.t2, sc);
            } else {
                subJet(r.t1, r.t1, r.b, sc);
            }
            swapJet(r.b, r.a, sc);
            swapJet(r.a, r.t1, sc);
        }
    }
    // a = U_m, b = U_{m-1}.
    // x_{m+1} = a x1 - s b x0
    mulJet(r.t1, r.a, x1, sc);
    mulJet(r.t2, r.b, x0, sc);
    if (s != nullptr) {
        mulJet(r.t3, *s, r.t2, sc);
        subJet(r.t1, r.t1, r.t3, sc);
    } else {
        subJet(r.t1, r.t1, r.t2, sc);
    }
    // x_m = b x1 - (c b - a) x0
    mulJet(r.t2, c, r.b, sc);
    subJet(r.t2, r.t2, r.a, sc);
    mulJet(r.t3, r.t2, x0, sc);
    mulJet(r.t2, r.b, x1, sc);
    subJet(x0, r.t2, r.t3, sc);
    swapJet(x1, r.t1, sc);
}

// The shift s = (i u)^(2 kc) of a run with a fixed neighbour of
// denominator kc: (-1)^kc u^e, e = 2 kc, whose Taylor coefficients are
// (-1)^kc binom(e, j) u^(e - j).
void shiftOf(const Acb& u, std::int64_t kc, Jet<ArbArith>& s, ArbArith& sc) {
    const auto e = static_cast<ulong>(2 * kc);
    zeroJet(s);
    Arb binomial;
    for (int j = 0; j <= sc.order && static_cast<ulong>(j) <= e; ++j) {
        acb_pow_ui(sc.b, u, e - static_cast<ulong>(j), sc.prec);
        arb_bin_uiui(binomial, e, static_cast<ulong>(j), sc.prec);
        acb_mul_arb(s.c[j], sc.b, binomial, sc.prec);
        if (kc % 2 != 0) acb_neg(s.c[j], s.c[j]);
    }
}

// The same in discs of doubles: u^(e - j) by squaring, binom(e, j) exact in
// 128-bit integers (e^6 / 720 < 2^127 for e below 2^20) and then rounded,
// with that rounding in the radius. Larger e gives a ball that is not
// finite, so that the caller takes Arb's.
__extension__ typedef unsigned __int128 Wide;

DoubleBall powerOf(const DoubleBall& u, std::uint64_t n) {
    DoubleBall result{1.0, 0.0, 0.0}, base = u;
    while (n != 0) {
        if ((n & 1) != 0) result = mul(result, base);
        n >>= 1;
        if (n != 0) base = mul(base, base);
    }
    return result;
}

void shiftOf(const DoubleBall& u, std::int64_t kc, Jet<DoubleArith>& s, DoubleArith& sc) {
    const auto e = static_cast<std::uint64_t>(2 * kc);
    zeroJet(s);
    if (e >= (std::uint64_t{1} << 20)) {
        s.c[0].rad = std::numeric_limits<double>::infinity();
        return;
    }
    const int top = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(sc.order), e));
    DoubleBall power = powerOf(u, e - static_cast<std::uint64_t>(top));
    for (int j = top; j >= 0; --j) {
        Wide binomial = 1;
        for (int i = 1; i <= j; ++i) binomial = binomial * (e - static_cast<std::uint64_t>(i) + 1) / static_cast<unsigned>(i);
        const auto rounded = static_cast<double>(binomial);
        const DoubleBall b{kc % 2 != 0 ? -rounded : rounded, 0.0,
                           doubleball::mulUp(rounded, doubleball::unitRoundoff)};
        s.c[j] = mul(power, b);
        if (j > 0) power = mul(power, u);
    }
}

// The rescaled recursion is not taken in double-double discs: a shift that
// is not finite, should a caller ever ask.
void shiftOf(const DoubleDoubleBall&, std::int64_t, Jet<DoubleDoubleArith>& s, DoubleDoubleArith&) {
    zeroJet(s);
    s.c[0].rad = std::numeric_limits<double>::infinity();
}

// The walk down the path from the base jets (left 0/1, right 1/0, middle 1/1);
// the result is the middle jet. u null: the plain recursion (s = 1).
template <class A>
void walk(const SternBrocotPath& path, Jet<A>& left, Jet<A>& right, Jet<A>& middle,
          const typename A::Ball* u, A& sc) {
    RunState<A> state;
    Jet<A> s;
    std::int64_t kLeft = 1, kRight = 0, kMiddle = 1;
    for (int i = 0; i < path.runCount(); ++i) {
        const std::int64_t m = path.run(i);
        if (m == 0) continue;
        const bool rightTurns = i % 2 == 0;
        const Jet<A>& c = rightTurns ? right : left;
        Jet<A>& previous = rightTurns ? left : right;
        const std::int64_t kc = rightTurns ? kRight : kLeft;
        const Jet<A>* sp = nullptr;
        if (u != nullptr && kc > 0) {
            shiftOf(*u, kc, s, sc);
            sp = &s;
        }
        runPower(c, sp, previous, middle, m, state, sc);
        (rightTurns ? kLeft : kRight) = kMiddle + (m - 1) * kc;
        kMiddle += m * kc;
    }
}

// tL = -i mu, tR = 2, tM = -i mu + 2i; derivatives -i, 0, -i.
void plainBases(acb_srcptr mu, ArbArith& sc, Jet<ArbArith>& left, Jet<ArbArith>& right,
                Jet<ArbArith>& middle) {
    zeroJet(left);
    zeroJet(right);
    zeroJet(middle);
    acb_mul_onei(left.c[0], mu);
    acb_neg(left.c[0], left.c[0]);
    arb_set_si(acb_imagref(left.c[1]), -1);
    acb_set_si(right.c[0], 2);
    acb_set(middle.c[0], left.c[0]);
    arb_add_si(acb_imagref(middle.c[0]), acb_imagref(middle.c[0]), 2, sc.prec);
    acb_set(middle.c[1], left.c[1]);
}

void plainBases(const DoubleBall& mu, DoubleArith&, Jet<DoubleArith>& left,
                Jet<DoubleArith>& right, Jet<DoubleArith>& middle) {
    zeroJet(left);
    zeroJet(right);
    zeroJet(middle);
    left.c[0] = DoubleBall{mu.im, -mu.re, mu.rad};  // exact
    left.c[1] = DoubleBall{0.0, -1.0, 0.0};
    right.c[0] = DoubleBall{2.0, 0.0, 0.0};
    middle.c[0] = add(left.c[0], DoubleBall{0.0, 2.0, 0.0});
    middle.c[1] = left.c[1];
}

void plainBases(const DoubleDoubleBall& mu, DoubleDoubleArith&, Jet<DoubleDoubleArith>& left,
                Jet<DoubleDoubleArith>& right, Jet<DoubleDoubleArith>& middle) {
    zeroJet(left);
    zeroJet(right);
    zeroJet(middle);
    left.c[0] = DoubleDoubleBall{mu.imHi, mu.imLo, -mu.reHi, -mu.reLo, mu.rad};  // exact
    left.c[1] = DoubleDoubleBall{0.0, 0.0, -1.0, 0.0, 0.0};
    right.c[0] = DoubleDoubleBall{2.0, 0.0, 0.0, 0.0, 0.0};
    middle.c[0] = add(left.c[0], DoubleDoubleBall{0.0, 0.0, 2.0, 0.0, 0.0});
    middle.c[1] = left.c[1];
}

// One run of turns with the same fixed neighbour c: next = c*cur - prev,
// then prev <- cur, cur <- next.
void walkRunStepwise(const Jet<ArbArith>& c, Jet<ArbArith>& previous, Jet<ArbArith>& current,
                     int turns, Jet<ArbArith>& next, ArbArith& sc) {
    for (int step = 0; step < turns; ++step) {
        mulJet(next, c, current, sc);
        subJet(next, next, previous, sc);
        swapJet(previous, current, sc);
        swapJet(current, next, sc);
    }
}

// The Taylor coefficients of tr W_{p/q} at mu to the given order.
template <class A>
void plainWalk(const SternBrocotPath& path, const typename A::Ball& mu, A& sc, Jet<A>& result) {
    Jet<A> left, right;
    plainBases(mu, sc, left, right, result);
    switch (path.kind()) {
        case SternBrocotPath::Kind::base01:
            swapJet(result, left, sc);
            return;
        case SternBrocotPath::Kind::base11:
        case SternBrocotPath::Kind::unusable:
            return;
        case SternBrocotPath::Kind::walk:
            walk<A>(path, left, right, result, nullptr, sc);
            return;
    }
}

// The bases of the rescaled recursion: tau_{0/1} = 1 + (2p/q) u,
// tau_{1/0} = 2, tau_{1/1} = 1 + (2p/q - 2) u.
void rescaledBases(const Fraction& reduced, const Acb& u, ArbArith& sc, Jet<ArbArith>& left,
                   Jet<ArbArith>& right, Jet<ArbArith>& middle) {
    zeroJet(left);
    zeroJet(right);
    zeroJet(middle);
    Arb mean;
    arb_set_si(mean, 2 * static_cast<slong>(reduced.p));
    arb_div_si(mean, mean, reduced.q, sc.prec);
    acb_mul_arb(left.c[0], u, mean, sc.prec);
    acb_add_ui(left.c[0], left.c[0], 1, sc.prec);
    if (sc.order >= 1) acb_set_arb(left.c[1], mean);
    arb_sub_si(mean, mean, 2, sc.prec);
    acb_mul_arb(middle.c[0], u, mean, sc.prec);
    acb_add_ui(middle.c[0], middle.c[0], 1, sc.prec);
    if (sc.order >= 1) acb_set_arb(middle.c[1], mean);
    acb_set_si(right.c[0], 2);
}

void rescaledBases(const Fraction& reduced, const DoubleBall& u, DoubleArith& sc,
                   Jet<DoubleArith>& left, Jet<DoubleArith>& right, Jet<DoubleArith>& middle) {
    zeroJet(left);
    zeroJet(right);
    zeroJet(middle);
    // 2p/q correctly rounded, and 2p/q - 2 from it
    const double m = static_cast<double>(2 * static_cast<std::int64_t>(reduced.p)) /
                     static_cast<double>(reduced.q);
    const DoubleBall mean{m, 0.0, doubleball::mulUp(std::fabs(m), doubleball::unitRoundoff)};
    const DoubleBall one{1.0, 0.0, 0.0};
    left.c[0] = add(mul(u, mean), one);
    if (sc.order >= 1) left.c[1] = mean;
    const DoubleBall shifted = sub(mean, DoubleBall{2.0, 0.0, 0.0});
    middle.c[0] = add(mul(u, shifted), one);
    if (sc.order >= 1) middle.c[1] = shifted;
    right.c[0] = DoubleBall{2.0, 0.0, 0.0};
}

// The Taylor coefficients of tau at u to the given order.
template <class A>
void rescaledWalk(const Fraction& reduced, const typename A::Ball& u, A& sc, Jet<A>& middle) {
    const SternBrocotPath path(reduced);
    Jet<A> left, right;
    rescaledBases(reduced, u, sc, left, right, middle);
    if (path.kind() == SternBrocotPath::Kind::walk) walk<A>(path, left, right, middle, &u, sc);
}


// The double walk's coefficients into Arb's balls; false (nothing written)
// when one is not finite.
bool intoAcb(const Jet<DoubleArith>& jet, int order, Acb* coefficients) {
    for (int k = 0; k <= order; ++k) {
        if (!finite(jet.c[k])) return false;
    }
    for (int k = 0; k <= order; ++k) toAcb(jet.c[k], coefficients[k]);
    return true;
}

}  // namespace

void traceBall(const SternBrocotPath& path, acb_srcptr mu, slong prec, acb_ptr value,
               acb_ptr derivative) {
    ArbArith sc(prec, derivative != nullptr ? 1 : 0);
    Jet<ArbArith> result;
    Acb point;
    acb_set(point, mu);
    plainWalk(path, point, sc, result);
    acb_set(value, result.c[0]);
    if (derivative != nullptr) acb_set(derivative, result.c[1]);
}

void traceTaylorBall(const SternBrocotPath& path, acb_srcptr mu, slong prec, int order,
                     Acb* coefficients) {
    ArbArith sc(prec, order);
    Jet<ArbArith> result;
    Acb point;
    acb_set(point, mu);
    plainWalk(path, point, sc, result);
    for (int k = 0; k <= order; ++k) acb_set(coefficients[k], result.c[k]);
}

void traceBallStepwise(const SternBrocotPath& path, acb_srcptr mu, slong prec, acb_ptr value,
                       acb_ptr derivative) {
    Jet<ArbArith> left, right, middle, next;
    ArbArith sc(prec, derivative != nullptr ? 1 : 0);
    plainBases(mu, sc, left, right, middle);
    if (path.kind() == SternBrocotPath::Kind::base01) {
        setJet(middle, left, sc);
    } else if (path.kind() == SternBrocotPath::Kind::walk) {
        for (int i = 0; i < path.runCount(); ++i) {
            if (i % 2 == 0) {
                walkRunStepwise(right, left, middle, path.run(i), next, sc);
            } else {
                walkRunStepwise(left, right, middle, path.run(i), next, sc);
            }
        }
    }
    acb_set(value, middle.c[0]);
    if (derivative != nullptr) acb_set(derivative, middle.c[1]);
}

void rescaledTraceBall(const Fraction& reduced, acb_srcptr u, slong prec, acb_ptr value,
                       acb_ptr derivative) {
    ArbArith sc(prec, derivative != nullptr ? 1 : 0);
    Jet<ArbArith> middle;
    Acb point;
    acb_set(point, u);
    rescaledWalk(reduced, point, sc, middle);
    acb_set(value, middle.c[0]);
    if (derivative != nullptr) acb_set(derivative, middle.c[1]);
}

void rescaledTaylorBall(const Fraction& reduced, acb_srcptr u, slong prec, int order,
                        Acb* coefficients) {
    ArbArith sc(prec, order);
    Jet<ArbArith> middle;
    Acb point;
    acb_set(point, u);
    rescaledWalk(reduced, point, sc, middle);
    for (int k = 0; k <= order; ++k) acb_set(coefficients[k], middle.c[k]);
}

// The plain walk's jet in discs of either kind; false where a value is not
// finite (the caller falls back to Arb).
template <class Arith, class Ball>
bool traceJetIn(const SternBrocotPath& path, const Ball& mu, int order, Ball* jet) {
    if (!finite(mu)) return false;
    Arith sc;
    sc.order = order;
    Jet<Arith> result;
    plainWalk(path, mu, sc, result);
    for (int k = 0; k <= order; ++k) {
        if (!finite(result.c[k])) return false;
        jet[k] = result.c[k];
    }
    return true;
}

bool traceJetDouble(const SternBrocotPath& path, const DoubleBall& mu, int order, DoubleBall* jet) {
    return traceJetIn<DoubleArith>(path, mu, order, jet);
}

bool traceJetDoubleDouble(const SternBrocotPath& path, const DoubleDoubleBall& mu, int order,
                          DoubleDoubleBall* jet) {
    return traceJetIn<DoubleDoubleArith>(path, mu, order, jet);
}

bool traceTaylorDouble(const SternBrocotPath& path, const DoubleBall& mu, int order,
                       Acb* coefficients) {
    if (!finite(mu)) return false;
    DoubleArith sc;
    sc.order = order;
    Jet<DoubleArith> result;
    plainWalk(path, mu, sc, result);
    return intoAcb(result, order, coefficients);
}

bool traceTaylorDouble(const SternBrocotPath& path, acb_srcptr mu, int order, Acb* coefficients) {
    return traceTaylorDouble(path, fromAcb(mu), order, coefficients);
}

bool traceTaylorDoubleDouble(const SternBrocotPath& path, const DoubleDoubleBall& mu, int order,
                             Acb* coefficients) {
    if (!finite(mu)) return false;
    DoubleDoubleArith sc;
    sc.order = order;
    Jet<DoubleDoubleArith> result;
    plainWalk(path, mu, sc, result);
    for (int k = 0; k <= order; ++k) {
        if (!finite(result.c[k])) return false;
    }
    for (int k = 0; k <= order; ++k) toAcb(result.c[k], coefficients[k]);
    return true;
}

bool traceTaylorDoubleDouble(const SternBrocotPath& path, acb_srcptr mu, int order,
                             Acb* coefficients) {
    return traceTaylorDoubleDouble(path, doubleDoubleFromAcb(mu), order, coefficients);
}

bool rescaledTaylorDouble(const Fraction& reduced, acb_srcptr u, int order, Acb* coefficients) {
    const DoubleBall point = fromAcb(u);
    if (!finite(point)) return false;
    DoubleArith sc;
    sc.order = order;
    Jet<DoubleArith> result;
    rescaledWalk(reduced, point, sc, result);
    return intoAcb(result, order, coefficients);
}

bool rescaledValueDouble(const Fraction& reduced, const DoubleBall& u, DoubleBall& value) {
    if (!finite(u)) return false;
    DoubleArith sc;
    sc.order = 0;
    Jet<DoubleArith> result;
    rescaledWalk(reduced, u, sc, result);
    value = result.c[0];
    return finite(value);
}

void traceTaylor(const SternBrocotPath& path, acb_srcptr mu, slong prec, int order,
                 Acb* coefficients, bool doubles) {
    if (!doubles || !traceTaylorDouble(path, mu, order, coefficients)) {
        traceTaylorBall(path, mu, prec, order, coefficients);
    }
}

void rescaledTaylor(const Fraction& reduced, acb_srcptr u, slong prec, int order,
                    Acb* coefficients, bool doubles) {
    if (!doubles || !rescaledTaylorDouble(reduced, u, order, coefficients)) {
        rescaledTaylorBall(reduced, u, prec, order, coefficients);
    }
}

}  // namespace corvane::certify
