#include "certify/ball_trace.hpp"

#include "certify/arb_ball.hpp"

namespace corvane::certify {

namespace {

struct Word {
    Acb t;  // trace
    Acb d;  // derivative of the trace
};

// One run of turns with the same fixed neighbour c: next = c*cur - prev,
// then prev <- cur, cur <- next.
void walkRun(const Word& c, Word& previous, Word& current, int turns, slong prec, bool withDerivative,
             Word& next, Acb& scratch) {
    for (int step = 0; step < turns; ++step) {
        acb_mul(next.t, c.t, current.t, prec);
        acb_sub(next.t, next.t, previous.t, prec);
        if (withDerivative) {
            acb_mul(next.d, c.d, current.t, prec);
            acb_mul(scratch, c.t, current.d, prec);
            acb_add(next.d, next.d, scratch, prec);
            acb_sub(next.d, next.d, previous.d, prec);
        }
        acb_swap(previous.t, current.t);
        acb_swap(previous.d, current.d);
        acb_swap(current.t, next.t);
        acb_swap(current.d, next.d);
    }
}

}  // namespace

void traceBall(const SternBrocotPath& path, acb_srcptr mu, slong prec, acb_ptr value,
               acb_ptr derivative) {
    Word left, right, middle, next;
    Acb scratch;
    // tL = -i mu, tR = 2, tM = -i mu + 2i.
    acb_mul_onei(left.t, mu);
    acb_neg(left.t, left.t);
    acb_set_si(left.d, 0);
    arb_set_si(acb_imagref(left.d), -1);
    acb_set_si(right.t, 2);
    acb_zero(right.d);
    acb_set(middle.t, left.t);
    arb_add_si(acb_imagref(middle.t), acb_imagref(middle.t), 2, prec);
    acb_set(middle.d, left.d);

    switch (path.kind()) {
        case SternBrocotPath::Kind::base01:
            acb_set(value, left.t);
            if (derivative != nullptr) acb_set(derivative, left.d);
            return;
        case SternBrocotPath::Kind::base11:
        case SternBrocotPath::Kind::unusable:
            break;
        case SternBrocotPath::Kind::walk:
            for (int i = 0; i < path.runCount(); ++i) {
                if (i % 2 == 0) {
                    walkRun(right, left, middle, path.run(i), prec, derivative != nullptr, next,
                            scratch);
                } else {
                    walkRun(left, right, middle, path.run(i), prec, derivative != nullptr, next,
                            scratch);
                }
            }
            break;
    }
    acb_set(value, middle.t);
    if (derivative != nullptr) acb_set(derivative, middle.d);
}

}  // namespace corvane::certify
