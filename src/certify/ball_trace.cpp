#include "certify/ball_trace.hpp"

#include <cstdint>

#include "certify/arb_ball.hpp"

namespace corvane::certify {

namespace {

// Taylor coefficients c_0 .. c_order of a function at a point or over a
// ball: c_k = f^(k)/k!. Order 1 is a value with its derivative; order 0 a
// value alone. Products are truncated at the order, which is exact for the
// coefficients kept.
constexpr int maxOrder = 6;

struct Jet {
    Acb c[maxOrder + 1];
};

// Scratch balls of one evaluation, so that a walk allocates nothing per step.
struct Scratch {
    Acb a, b;
    int order = 1;
};

void setJet(Jet& to, const Jet& from, int order) {
    for (int k = 0; k <= order; ++k) acb_set(to.c[k], from.c[k]);
}

void swapJet(Jet& x, Jet& y) {
    for (int k = 0; k <= maxOrder; ++k) acb_swap(x.c[k], y.c[k]);
}

// r = x * y, truncated; r may be neither x nor y.
void mulJet(Jet& r, const Jet& x, const Jet& y, slong prec, Scratch& s) {
    for (int k = 0; k <= s.order; ++k) {
        acb_mul(r.c[k], x.c[0], y.c[k], prec);
        for (int i = 1; i <= k; ++i) {
            acb_mul(s.a, x.c[i], y.c[k - i], prec);
            acb_add(r.c[k], r.c[k], s.a, prec);
        }
    }
}

// r = x - y (any aliasing).
void subJet(Jet& r, const Jet& x, const Jet& y, slong prec, const Scratch& s) {
    for (int k = 0; k <= s.order; ++k) acb_sub(r.c[k], x.c[k], y.c[k], prec);
}

void twiceJet(Jet& r, const Jet& x, const Scratch& s) {
    for (int k = 0; k <= s.order; ++k) acb_mul_2exp_si(r.c[k], x.c[k], 1);
}

void zeroJet(Jet& r) {
    for (int k = 0; k <= maxOrder; ++k) acb_zero(r.c[k]);
}

// The balls of one run power: the pair (U_k, U_{k-1}) and temporaries.
struct RunState {
    Jet a, b, t1, t2, t3;
};

// m steps of x_{k+1} = c x_k - s x_{k-1} from (x0, x1): x1 <- x_{m+1} and
// x0 <- x_m, m >= 1; s null stands for 1.
void runPower(const Jet& c, const Jet* s, Jet& x0, Jet& x1, std::int64_t m, slong prec,
              RunState& r, Scratch& sc) {
    if (m <= 3) {
        for (std::int64_t k = 0; k < m; ++k) {
            mulJet(r.t1, c, x1, prec, sc);
            if (s != nullptr) {
                mulJet(r.t2, *s, x0, prec, sc);
                subJet(r.t1, r.t1, r.t2, prec, sc);
            } else {
                subJet(r.t1, r.t1, x0, prec, sc);
            }
            swapJet(x0, x1);
            swapJet(x1, r.t1);
        }
        return;
    }
    // (a, b) = (U_k, U_{k-1}) from k = 0: (1, 0), then the digits of n.
    const std::int64_t n = m;
    zeroJet(r.a);
    acb_one(r.a.c[0]);
    zeroJet(r.b);
    int top = 62;
    while (top >= 0 && ((n >> top) & 1) == 0) --top;
    for (int bit = top; bit >= 0; --bit) {
        // doubling: U_{2k} = a^2 - s b^2, U_{2k-1} = b (2a - c b)
        mulJet(r.t1, r.a, r.a, prec, sc);
        mulJet(r.t2, r.b, r.b, prec, sc);
        if (s != nullptr) {
            mulJet(r.t3, *s, r.t2, prec, sc);
            subJet(r.t1, r.t1, r.t3, prec, sc);
        } else {
            subJet(r.t1, r.t1, r.t2, prec, sc);
        }
        mulJet(r.t2, c, r.b, prec, sc);
        twiceJet(r.t3, r.a, sc);
        subJet(r.t3, r.t3, r.t2, prec, sc);
        mulJet(r.t2, r.b, r.t3, prec, sc);
        swapJet(r.a, r.t1);
        swapJet(r.b, r.t2);
        if (((n >> bit) & 1) != 0) {
            // step: (U_{k+1}, U_k) = (c a - s b, a)
            mulJet(r.t1, c, r.a, prec, sc);
            if (s != nullptr) {
                mulJet(r.t2, *s, r.b, prec, sc);
                subJet(r.t1, r.t1, r.t2, prec, sc);
            } else {
                subJet(r.t1, r.t1, r.b, prec, sc);
            }
            swapJet(r.b, r.a);
            swapJet(r.a, r.t1);
        }
    }
    // a = U_m, b = U_{m-1}.
    // x_{m+1} = a x1 - s b x0
    mulJet(r.t1, r.a, x1, prec, sc);
    mulJet(r.t2, r.b, x0, prec, sc);
    if (s != nullptr) {
        mulJet(r.t3, *s, r.t2, prec, sc);
        subJet(r.t1, r.t1, r.t3, prec, sc);
    } else {
        subJet(r.t1, r.t1, r.t2, prec, sc);
    }
    // x_m = b x1 - (c b - a) x0
    mulJet(r.t2, c, r.b, prec, sc);
    subJet(r.t2, r.t2, r.a, prec, sc);
    mulJet(r.t3, r.t2, x0, prec, sc);
    mulJet(r.t2, r.b, x1, prec, sc);
    subJet(x0, r.t2, r.t3, prec, sc);
    swapJet(x1, r.t1);
}

// How a walk gets the shift s of a run: none (s = 1), or (i u)^(2 kc) for a
// fixed neighbour of denominator kc.
struct Shift {
    acb_srcptr u = nullptr;  // null: s = 1
};

void shiftOf(const Shift& shift, std::int64_t kc, Jet& s, slong prec, Scratch& sc) {
    // s = (i u)^(2 kc) = (-1)^kc u^e, e = 2 kc, whose Taylor coefficients
    // are (-1)^kc binom(e, j) u^(e - j).
    const auto e = static_cast<ulong>(2 * kc);
    zeroJet(s);
    Arb binomial;
    for (int j = 0; j <= sc.order && static_cast<ulong>(j) <= e; ++j) {
        acb_pow_ui(sc.b, shift.u, e - static_cast<ulong>(j), prec);
        arb_bin_uiui(binomial, e, static_cast<ulong>(j), prec);
        acb_mul_arb(s.c[j], sc.b, binomial, prec);
        if (kc % 2 != 0) acb_neg(s.c[j], s.c[j]);
    }
}

// The walk down the path from the base jets (left 0/1, right 1/0, middle 1/1);
// the result is the middle jet.
void walk(const SternBrocotPath& path, Jet& left, Jet& right, Jet& middle, const Shift& shift,
          slong prec, Scratch& sc) {
    RunState state;
    Jet s;
    std::int64_t kLeft = 1, kRight = 0, kMiddle = 1;
    for (int i = 0; i < path.runCount(); ++i) {
        const std::int64_t m = path.run(i);
        if (m == 0) continue;
        const bool rightTurns = i % 2 == 0;
        const Jet& c = rightTurns ? right : left;
        Jet& previous = rightTurns ? left : right;
        const std::int64_t kc = rightTurns ? kRight : kLeft;
        const Jet* sp = nullptr;
        if (shift.u != nullptr && kc > 0) {
            shiftOf(shift, kc, s, prec, sc);
            sp = &s;
        }
        runPower(c, sp, previous, middle, m, prec, state, sc);
        (rightTurns ? kLeft : kRight) = kMiddle + (m - 1) * kc;
        kMiddle += m * kc;
    }
}

void plainBases(acb_srcptr mu, slong prec, Jet& left, Jet& right, Jet& middle) {
    // tL = -i mu, tR = 2, tM = -i mu + 2i; derivatives -i, 0, -i.
    zeroJet(left);
    zeroJet(right);
    zeroJet(middle);
    acb_mul_onei(left.c[0], mu);
    acb_neg(left.c[0], left.c[0]);
    arb_set_si(acb_imagref(left.c[1]), -1);
    acb_set_si(right.c[0], 2);
    acb_set(middle.c[0], left.c[0]);
    arb_add_si(acb_imagref(middle.c[0]), acb_imagref(middle.c[0]), 2, prec);
    acb_set(middle.c[1], left.c[1]);
}

// One run of turns with the same fixed neighbour c: next = c*cur - prev,
// then prev <- cur, cur <- next.
void walkRunStepwise(const Jet& c, Jet& previous, Jet& current, int turns, slong prec, Jet& next,
                     Scratch& sc) {
    for (int step = 0; step < turns; ++step) {
        mulJet(next, c, current, prec, sc);
        subJet(next, next, previous, prec, sc);
        swapJet(previous, current);
        swapJet(current, next);
    }
}

// The Taylor coefficients of tr W_{p/q} at mu to the given order.
void plainWalk(const SternBrocotPath& path, acb_srcptr mu, slong prec, Scratch& sc, Jet& result) {
    Jet left, right;
    plainBases(mu, prec, left, right, result);
    switch (path.kind()) {
        case SternBrocotPath::Kind::base01:
            swapJet(result, left);
            return;
        case SternBrocotPath::Kind::base11:
        case SternBrocotPath::Kind::unusable:
            return;
        case SternBrocotPath::Kind::walk:
            walk(path, left, right, result, Shift{}, prec, sc);
            return;
    }
}

}  // namespace

void traceBall(const SternBrocotPath& path, acb_srcptr mu, slong prec, acb_ptr value,
               acb_ptr derivative) {
    Scratch sc;
    sc.order = derivative != nullptr ? 1 : 0;
    Jet result;
    plainWalk(path, mu, prec, sc, result);
    acb_set(value, result.c[0]);
    if (derivative != nullptr) acb_set(derivative, result.c[1]);
}

void traceTaylorBall(const SternBrocotPath& path, acb_srcptr mu, slong prec, int order,
                     Acb* coefficients) {
    Scratch sc;
    sc.order = order;
    Jet result;
    plainWalk(path, mu, prec, sc, result);
    for (int k = 0; k <= order; ++k) acb_set(coefficients[k], result.c[k]);
}

void traceBallStepwise(const SternBrocotPath& path, acb_srcptr mu, slong prec, acb_ptr value,
                       acb_ptr derivative) {
    Jet left, right, middle, next;
    Scratch sc;
    sc.order = derivative != nullptr ? 1 : 0;
    plainBases(mu, prec, left, right, middle);
    if (path.kind() == SternBrocotPath::Kind::base01) {
        setJet(middle, left, sc.order);
    } else if (path.kind() == SternBrocotPath::Kind::walk) {
        for (int i = 0; i < path.runCount(); ++i) {
            if (i % 2 == 0) {
                walkRunStepwise(right, left, middle, path.run(i), prec, next, sc);
            } else {
                walkRunStepwise(left, right, middle, path.run(i), prec, next, sc);
            }
        }
    }
    acb_set(value, middle.c[0]);
    if (derivative != nullptr) acb_set(derivative, middle.c[1]);
}

namespace {

// The Taylor coefficients of tau at u to the given order.
void rescaledWalk(const Fraction& reduced, acb_srcptr u, slong prec, Scratch& sc, Jet& middle) {
    const SternBrocotPath path(reduced);
    Jet left, right;
    zeroJet(left);
    zeroJet(right);
    zeroJet(middle);
    // tau_{0/1} = 1 + (2p/q) u, tau_{1/0} = 2, tau_{1/1} = 1 + (2p/q - 2) u.
    Arb mean;
    arb_set_si(mean, 2 * static_cast<slong>(reduced.p));
    arb_div_si(mean, mean, reduced.q, prec);
    acb_mul_arb(left.c[0], u, mean, prec);
    acb_add_ui(left.c[0], left.c[0], 1, prec);
    if (sc.order >= 1) acb_set_arb(left.c[1], mean);
    arb_sub_si(mean, mean, 2, prec);
    acb_mul_arb(middle.c[0], u, mean, prec);
    acb_add_ui(middle.c[0], middle.c[0], 1, prec);
    if (sc.order >= 1) acb_set_arb(middle.c[1], mean);
    acb_set_si(right.c[0], 2);
    if (path.kind() == SternBrocotPath::Kind::walk) {
        walk(path, left, right, middle, Shift{u}, prec, sc);
    }
}

}  // namespace

void rescaledTraceBall(const Fraction& reduced, acb_srcptr u, slong prec, acb_ptr value,
                       acb_ptr derivative) {
    Scratch sc;
    sc.order = derivative != nullptr ? 1 : 0;
    Jet middle;
    rescaledWalk(reduced, u, prec, sc, middle);
    acb_set(value, middle.c[0]);
    if (derivative != nullptr) acb_set(derivative, middle.c[1]);
}

void rescaledTaylorBall(const Fraction& reduced, acb_srcptr u, slong prec, int order,
                        Acb* coefficients) {
    Scratch sc;
    sc.order = order;
    Jet middle;
    rescaledWalk(reduced, u, prec, sc, middle);
    for (int k = 0; k <= order; ++k) acb_set(coefficients[k], middle.c[k]);
}

}  // namespace corvane::certify
