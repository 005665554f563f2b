#include "slice/stern_brocot_path.hpp"

namespace corvane {

SternBrocotPath::SternBrocotPath(const Fraction& fraction) {
    // The same order of tests as the cross-multiplying walk: 0/q and q/q are
    // answered before the range is looked at.
    if (fraction.p == 0) {
        kind_ = Kind::base01;
        return;
    }
    if (fraction.p == fraction.q) {
        kind_ = Kind::base11;
        return;
    }
    if (fraction.p < 0 || fraction.q < 1) return;

    // Euclid's algorithm gives the partial quotients a0, a1, ..., an of p/q;
    // the path is R^a0 L^a1 R^a2 ... with the last run one turn short, since
    // the walk starts at 1/1 and not above it. The last quotient is at least
    // 2 because p/q is not 1, so the last run is never empty.
    std::int64_t num = fraction.p;
    std::int64_t den = fraction.q;
    while (den != 0) {
        if (runCount_ == maxRuns) {
            runCount_ = 0;
            return;
        }
        runs_[static_cast<std::size_t>(runCount_++)] = static_cast<int>(num / den);
        const std::int64_t rest = num % den;
        num = den;
        den = rest;
    }
    --runs_[static_cast<std::size_t>(runCount_ - 1)];
    kind_ = Kind::walk;
}

std::int64_t SternBrocotPath::depth() const {
    std::int64_t steps = 0;
    for (int i = 0; i < runCount_; ++i) steps += run(i);
    return steps;
}

}  // namespace corvane
