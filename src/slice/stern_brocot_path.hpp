#pragma once

// The path from 1/1 to p/q in the Stern-Brocot tree, as runs of equal turns.
//
// With the continued fraction p/q = [a0; a1, a2, ..., an] (a0 = 0 below 1), the
// walk of the trace recursion (farey_word_trace.hpp) from M = 1/1 turns right
// a0 times, left a1 times, right a2 times, and so on, the last run one turn
// short (an - 1): 1/q is q - 1 left turns, 2/5 = [0; 2, 2] is left, left,
// right. The runs come from Euclid's algorithm on (p, q), once per fraction,
// so the fast walk turns by counting instead of cross-multiplying at each of
// its steps. The depth of the walk is the sum of the runs.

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
