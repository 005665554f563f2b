#pragma once

#include <array>
#include <cstdint>

#include "slice/fraction.hpp"

namespace corvane {

// The turns that lead from 1/1 down the Stern-Brocot tree to p/q, worked out
// once from the continued fraction of p/q, so that a trace walk needs no
// cross-multiplication per step. Runs alternate, right turns first: run 0
// turns right (and is empty for p < q), run 1 left, run 2 right, and so on.
// A fraction not in lowest terms gets the path of its reduced form, which is
// where the cross-multiplying walk stops too.
class SternBrocotPath {
public:
    enum class Kind {
        base01,    // p = 0: the trace of W_{0/1}, with no arithmetic
        base11,    // p = q: the trace of W_{1/1}, with no arithmetic
        walk,      // at least one step along the runs
        unusable,  // p < 0 or q < 1: a walk would never reach p/q
    };

    // A continued fraction of two ints has at most 45 partial quotients
    // (Fibonacci numbers are the worst case), so the runs fit inline.
    static constexpr int maxRuns = 48;

    explicit SternBrocotPath(const Fraction& fraction);

    Kind kind() const { return kind_; }
    int runCount() const { return runCount_; }
    // The number of turns of run i; even runs turn right, odd runs left.
    int run(int i) const { return runs_[static_cast<std::size_t>(i)]; }
    // The number of steps of the walk: the sum of the runs.
    std::int64_t depth() const;

private:
    Kind kind_ = Kind::unusable;
    int runCount_ = 0;
    std::array<int, maxRuns> runs_{};
};

}  // namespace corvane
