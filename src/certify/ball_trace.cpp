#include "certify/ball_trace.hpp"

#include <cstdint>

#include "certify/arb_ball.hpp"

namespace corvane::certify {

namespace {

// A value with its derivative, both balls.
struct Jet {
    Acb v;
    Acb d;
};

// Scratch balls of one evaluation, so that a walk allocates nothing per step.
struct Scratch {
    Acb a, b;
};

void setJet(Jet& to, const Jet& from) {
    acb_set(to.v, from.v);
    acb_set(to.d, from.d);
}

void swapJet(Jet& x, Jet& y) {
    acb_swap(x.v, y.v);
    acb_swap(x.d, y.d);
}

// r = x * y; r may be neither x nor y.
void mulJet(Jet& r, const Jet& x, const Jet& y, slong prec, bool withD, Scratch& s) {
    acb_mul(r.v, x.v, y.v, prec);
    if (!withD) return;
    acb_mul(r.d, x.d, y.v, prec);
    acb_mul(s.a, x.v, y.d, prec);
    acb_add(r.d, r.d, s.a, prec);
}

// r = x - y (any aliasing).
void subJet(Jet& r, const Jet& x, const Jet& y, slong prec, bool withD) {
    acb_sub(r.v, x.v, y.v, prec);
    if (withD) acb_sub(r.d, x.d, y.d, prec);
}

// The balls of one run power: the pair (U_k, U_{k-1}) and temporaries.
struct RunState {
    Jet a, b, t1, t2, t3;
};

// m steps of x_{k+1} = c x_k - s x_{k-1} from (x0, x1): x1 <- x_{m+1} and
// x0 <- x_m, m >= 1; s null stands for 1.
void runPower(const Jet& c, const Jet* s, Jet& x0, Jet& x1, std::int64_t m, slong prec, bool withD,
              RunState& r, Scratch& sc) {
    if (m <= 3) {
        for (std::int64_t k = 0; k < m; ++k) {
            mulJet(r.t1, c, x1, prec, withD, sc);
            if (s != nullptr) {
                mulJet(r.t2, *s, x0, prec, withD, sc);
                subJet(r.t1, r.t1, r.t2, prec, withD);
            } else {
                subJet(r.t1, r.t1, x0, prec, withD);
            }
            swapJet(x0, x1);
            swapJet(x1, r.t1);
        }
        return;
    }
    // (a, b) = (U_k, U_{k-1}) from k = 0: (1, 0), then the digits of n.
    const std::int64_t n = m;
    acb_one(r.a.v);
    acb_zero(r.a.d);
    acb_zero(r.b.v);
    acb_zero(r.b.d);
    int top = 62;
    while (top >= 0 && ((n >> top) & 1) == 0) --top;
    for (int bit = top; bit >= 0; --bit) {
        // doubling: U_{2k} = a^2 - s b^2, U_{2k-1} = b (2a - c b)
        mulJet(r.t1, r.a, r.a, prec, withD, sc);
        mulJet(r.t2, r.b, r.b, prec, withD, sc);
        if (s != nullptr) {
            mulJet(r.t3, *s, r.t2, prec, withD, sc);
            subJet(r.t1, r.t1, r.t3, prec, withD);
        } else {
            subJet(r.t1, r.t1, r.t2, prec, withD);
        }
        mulJet(r.t2, c, r.b, prec, withD, sc);
        acb_mul_2exp_si(r.t3.v, r.a.v, 1);
        if (withD) acb_mul_2exp_si(r.t3.d, r.a.d, 1);
        subJet(r.t3, r.t3, r.t2, prec, withD);
        mulJet(r.t2, r.b, r.t3, prec, withD, sc);
        swapJet(r.a, r.t1);
        swapJet(r.b, r.t2);
        if (((n >> bit) & 1) != 0) {
            // step: (U_{k+1}, U_k) = (c a - s b, a)
            mulJet(r.t1, c, r.a, prec, withD, sc);
            if (s != nullptr) {
                mulJet(r.t2, *s, r.b, prec, withD, sc);
                subJet(r.t1, r.t1, r.t2, prec, withD);
            } else {
                subJet(r.t1, r.t1, r.b, prec, withD);
            }
            swapJet(r.b, r.a);
            swapJet(r.a, r.t1);
        }
    }
    // a = U_m, b = U_{m-1}.
    // x_{m+1} = a x1 - s b x0
    mulJet(r.t1, r.a, x1, prec, withD, sc);
    mulJet(r.t2, r.b, x0, prec, withD, sc);
    if (s != nullptr) {
        mulJet(r.t3, *s, r.t2, prec, withD, sc);
        subJet(r.t1, r.t1, r.t3, prec, withD);
    } else {
        subJet(r.t1, r.t1, r.t2, prec, withD);
    }
    // x_m = b x1 - (c b - a) x0
    mulJet(r.t2, c, r.b, prec, withD, sc);
    subJet(r.t2, r.t2, r.a, prec, withD);
    mulJet(r.t3, r.t2, x0, prec, withD, sc);
    mulJet(r.t2, r.b, x1, prec, withD, sc);
    subJet(x0, r.t2, r.t3, prec, withD);
    swapJet(x1, r.t1);
}

// How a walk gets the shift s of a run: none (s = 1), or (i u)^(2 kc) for a
// fixed neighbour of denominator kc.
struct Shift {
    acb_srcptr u = nullptr;  // null: s = 1
};

void shiftOf(const Shift& shift, std::int64_t kc, Jet& s, slong prec, bool withD, Scratch& sc) {
    // s = (i u)^(2 kc) = (-1)^kc u^(2 kc); ds/du = 2 kc (-1)^kc u^(2 kc - 1).
    const auto e = static_cast<ulong>(2 * kc);
    acb_pow_ui(sc.b, shift.u, e - 1, prec);
    acb_mul(s.v, sc.b, shift.u, prec);
    if (withD) acb_mul_ui(s.d, sc.b, e, prec);
    if (kc % 2 != 0) {
        acb_neg(s.v, s.v);
        if (withD) acb_neg(s.d, s.d);
    }
}

// The walk down the path from the base jets (left 0/1, right 1/0, middle 1/1);
// the result is the middle jet.
void walk(const SternBrocotPath& path, Jet& left, Jet& right, Jet& middle, const Shift& shift,
          slong prec, bool withD) {
    RunState state;
    Scratch sc;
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
            shiftOf(shift, kc, s, prec, withD, sc);
            sp = &s;
        }
        runPower(c, sp, previous, middle, m, prec, withD, state, sc);
        (rightTurns ? kLeft : kRight) = kMiddle + (m - 1) * kc;
        kMiddle += m * kc;
    }
}

void plainBases(acb_srcptr mu, slong prec, Jet& left, Jet& right, Jet& middle) {
    // tL = -i mu, tR = 2, tM = -i mu + 2i.
    acb_mul_onei(left.v, mu);
    acb_neg(left.v, left.v);
    acb_zero(left.d);
    arb_set_si(acb_imagref(left.d), -1);
    acb_set_si(right.v, 2);
    acb_zero(right.d);
    acb_set(middle.v, left.v);
    arb_add_si(acb_imagref(middle.v), acb_imagref(middle.v), 2, prec);
    acb_set(middle.d, left.d);
}

// One run of turns with the same fixed neighbour c: next = c*cur - prev,
// then prev <- cur, cur <- next.
void walkRunStepwise(const Jet& c, Jet& previous, Jet& current, int turns, slong prec, bool withD,
                     Jet& next, Scratch& sc) {
    for (int step = 0; step < turns; ++step) {
        mulJet(next, c, current, prec, withD, sc);
        subJet(next, next, previous, prec, withD);
        swapJet(previous, current);
        swapJet(current, next);
    }
}

}  // namespace

void traceBall(const SternBrocotPath& path, acb_srcptr mu, slong prec, acb_ptr value,
               acb_ptr derivative) {
    Jet left, right, middle;
    plainBases(mu, prec, left, right, middle);
    const bool withD = derivative != nullptr;
    switch (path.kind()) {
        case SternBrocotPath::Kind::base01:
            acb_set(value, left.v);
            if (withD) acb_set(derivative, left.d);
            return;
        case SternBrocotPath::Kind::base11:
        case SternBrocotPath::Kind::unusable:
            break;
        case SternBrocotPath::Kind::walk:
            walk(path, left, right, middle, Shift{}, prec, withD);
            break;
    }
    acb_set(value, middle.v);
    if (withD) acb_set(derivative, middle.d);
}

void traceBallStepwise(const SternBrocotPath& path, acb_srcptr mu, slong prec, acb_ptr value,
                       acb_ptr derivative) {
    Jet left, right, middle, next;
    Scratch sc;
    plainBases(mu, prec, left, right, middle);
    const bool withD = derivative != nullptr;
    if (path.kind() == SternBrocotPath::Kind::base01) {
        setJet(middle, left);
    } else if (path.kind() == SternBrocotPath::Kind::walk) {
        for (int i = 0; i < path.runCount(); ++i) {
            if (i % 2 == 0) {
                walkRunStepwise(right, left, middle, path.run(i), prec, withD, next, sc);
            } else {
                walkRunStepwise(left, right, middle, path.run(i), prec, withD, next, sc);
            }
        }
    }
    acb_set(value, middle.v);
    if (withD) acb_set(derivative, middle.d);
}

void rescaledTraceBall(const Fraction& reduced, acb_srcptr u, slong prec, acb_ptr value,
                       acb_ptr derivative) {
    const SternBrocotPath path(reduced);
    const bool withD = derivative != nullptr;
    Jet left, right, middle;
    // tau_{0/1} = 1 + (2p/q) u, tau_{1/0} = 2, tau_{1/1} = 1 + (2p/q - 2) u.
    Arb mean;
    arb_set_si(mean, 2 * static_cast<slong>(reduced.p));
    arb_div_si(mean, mean, reduced.q, prec);
    acb_mul_arb(left.v, u, mean, prec);
    acb_add_ui(left.v, left.v, 1, prec);
    acb_set_arb(left.d, mean);
    arb_sub_si(mean, mean, 2, prec);
    acb_mul_arb(middle.v, u, mean, prec);
    acb_add_ui(middle.v, middle.v, 1, prec);
    acb_set_arb(middle.d, mean);
    acb_set_si(right.v, 2);
    acb_zero(right.d);
    if (path.kind() == SternBrocotPath::Kind::walk) {
        walk(path, left, right, middle, Shift{u}, prec, withD);
    }
    acb_set(value, middle.v);
    if (withD) acb_set(derivative, middle.d);
}

}  // namespace corvane::certify
