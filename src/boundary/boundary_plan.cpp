// The cut of the boundary walk into segments and their guesses (why and how
// in boundary_segments.hpp).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "boundary/farey_sequence.hpp"
#include "boundary/slice_computation.hpp"
#include "parallel/available_cpus.hpp"

namespace corvane {

namespace {

// Segments per thread: enough that claiming them in walk order evens out
// what the cost model misses, few enough that verifying them (a solve or two
// each, many more near 0/1) stays small beside the work.
constexpr int segmentsPerThread = 8;
// The coarse run's order: 64, or twice as much while its terms in the walk's
// stretch are fewer than this many per thread (a short zoom), and never more
// than half the walk's order.
constexpr int coarseOrder = 64;
constexpr int coarseTermsPerThread = 32;
// Anchors 1/m and (m-1)/m near the ends, m growing by this factor from the
// coarse order up to the walk's.
constexpr double anchorRatio = 1.05;
// Below 1/200 two chains meet only after tens of solves, below 1/1000 after
// hundreds (measured at orders 2000 and 4000: median about 200, up to 666 at
// 1/3384). The tail that finds the meeting runs on the thread of the segment
// before, so a segment there holds at least this many times the cost of
// such a tail.
std::size_t slowMeetRecords(double x) {
    if (x < 1.0 / 1000.0) return 200;
    if (x < 1.0 / 200.0) return 80;
    return 0;
}
constexpr double ownedPerTail = 1.5;

struct Candidate {
    std::size_t index;  // its record in the walk
    Fraction fraction;
    Complex guess;
    // 0: the coarse run's term, guess known; -1 and +1: an anchor 1/m or
    // (m-1)/m, guessed only if the cut takes it.
    int anchorSide;
};

}  // namespace

double boundaryTermCost(double x, int qmax) {
    constexpr double pi = 3.14159265358979323846;
    constexpr double middleSteps = 9.0;
    constexpr double iterationCap = 100.0;
    if (!(x > 0.0 && x < 1.0)) x = 0.5;
    const double logOrder = std::log(std::max(qmax, 2));
    const double depth = 1.0 / x + 1.0 / (1.0 - x) + 6.0 * logOrder * logOrder / (pi * pi);
    const double nearZero = 0.5 / x;
    const double steps =
        nearZero > 1.0 ? std::min(iterationCap, middleSteps * std::pow(nearZero, 0.35)) : middleSteps;
    return depth * steps;
}

std::vector<BoundarySegment> SliceComputation::planBoundarySegments(const Fraction& start,
                                                                    const Fraction& end,
                                                                    Complex startValue) const {
    const int threadCount = effectiveThreads(threads);
    if (threadCount <= 1 || !startsInSequence(start, qmax)) return {};
    const std::int64_t walkLength = fareyWalkLength(start, end, qmax);
    if (walkLength < 2) return {};

    // The coarse order: its walk over the same stretch must start from the
    // same term, so it is at least the start's denominator.
    int coarse = std::max(std::min(coarseOrder, qmax / 2), start.q);
    const std::int64_t wanted = std::int64_t{coarseTermsPerThread} * threadCount;
    while (coarse <= qmax / 4 && fareyWalkLengthBound(start, end, coarse) < wanted) coarse *= 2;
    if (coarse >= qmax) return {};

    // The coarse run: the chain itself, in the coarse order; its terms below
    // the end are terms of the walk too, and candidates for a cut.
    std::vector<Candidate> candidates;
    {
        Complex previous = startValue;
        FareyWalk walk(start, end, coarse);
        for (Fraction fraction; walk.next(fraction) && lessThan(fraction, end);) {
            previous = solveCusp(fraction, previous);
            candidates.push_back(Candidate{0, fraction, previous, 0});
        }
    }
    if (candidates.empty()) return {};
    // Anchors where the coarse run reaches the ends: below 1/coarse there is
    // no coarse term, and the terms there are the costliest.
    const Complex lowGuess = candidates.front().guess;
    const Complex highGuess = candidates.back().guess;
    const bool low = sameTerms(candidates.front().fraction, Fraction{1, coarse});
    const bool high = sameTerms(candidates.back().fraction, Fraction{coarse - 1, coarse});
    for (double m = coarse * anchorRatio; m <= qmax; m *= anchorRatio) {
        const int denominator = static_cast<int>(m);
        if (denominator <= coarse) continue;
        if (low) candidates.push_back(Candidate{0, Fraction{1, denominator}, lowGuess, -1});
        const Fraction below{denominator - 1, denominator};
        if (high && lessThan(below, end)) candidates.push_back(Candidate{0, below, highGuess, 1});
    }
    for (Candidate& candidate : candidates) {
        candidate.index =
            static_cast<std::size_t>(fareyWalkLengthBound(start, candidate.fraction, qmax));
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.index < b.index; });
    // A cut needs a record before it in the walk; equal anchors (two m that
    // truncate alike) are one.
    candidates.erase(std::unique(candidates.begin(), candidates.end(),
                                 [](const Candidate& a, const Candidate& b) {
                                     return a.index == b.index;
                                 }),
                     candidates.end());
    std::erase_if(candidates, [&](const Candidate& c) {
        return c.index < 2 || c.index > static_cast<std::size_t>(walkLength);
    });

    // The expected cost of the records from each candidate to the next (the
    // first stretch from the walk's first term, the last to the end), by the
    // cost model at both ends of the stretch.
    const double firstValue = fractionValue(fareySuccessorFast(start, qmax));
    const double lastValue = std::min(fractionValue(end), 1.0 - 1.0 / qmax);
    std::vector<double> stretchCost(candidates.size() + 1);
    double total = 0.0;
    for (std::size_t i = 0; i <= candidates.size(); ++i) {
        const std::size_t from = i == 0 ? 1 : candidates[i - 1].index;
        const std::size_t to = i < candidates.size() ? candidates[i].index
                                                     : static_cast<std::size_t>(walkLength) + 1;
        const double a = i == 0 ? firstValue : fractionValue(candidates[i - 1].fraction);
        const double b = i < candidates.size() ? fractionValue(candidates[i].fraction) : lastValue;
        stretchCost[i] = static_cast<double>(to - from) *
                         0.5 * (boundaryTermCost(a, qmax) + boundaryTermCost(b, qmax));
        total += stretchCost[i];
    }

    // Cut where the cost since the last cut reaches an equal share, and
    // near 0/1 where the segment before also outweighs its tail.
    const double share = total / (static_cast<double>(threadCount) * segmentsPerThread);
    std::vector<BoundarySegment> plan{BoundarySegment{1, start, startValue}};
    std::vector<int> sides{0};
    double sinceCut = 0.0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        sinceCut += stretchCost[i];
        if (sinceCut < share) continue;
        const Candidate& cut = candidates[i];
        const double x = fractionValue(cut.fraction);
        const double tailCost = static_cast<double>(slowMeetRecords(x)) * boundaryTermCost(x, qmax);
        if (sinceCut < ownedPerTail * tailCost) continue;
        plan.push_back(BoundarySegment{cut.index, cut.fraction, cut.guess});
        sides.push_back(cut.anchorSide);
        sinceCut = 0.0;
    }
    // The anchors are guessed by a chain of solves of their own, from the
    // coarse run's last term at each end outwards (larger m), through every
    // anchor up to the last one a segment starts at: from further away
    // Newton's method lands on other roots.
    auto guessAnchors = [&](int side, Complex from, bool outwardIsDown) {
        std::size_t remaining = 0;
        for (const int s : sides) remaining += s == side;
        std::size_t next = outwardIsDown ? plan.size() - 1 : 1;
        auto step = [&](std::size_t i) {
            const Candidate& candidate = candidates[i];
            if (remaining == 0) return false;
            if (candidate.anchorSide != side) return true;
            from = solveCusp(candidate.fraction, from);
            while (next > 0 && next < plan.size() &&
                   (outwardIsDown ? plan[next].first > candidate.index : plan[next].first < candidate.index)) {
                outwardIsDown ? --next : ++next;
            }
            if (next > 0 && next < plan.size() && plan[next].first == candidate.index && sides[next] == side) {
                plan[next].guess = from;
                --remaining;
            }
            return true;
        };
        if (outwardIsDown) {
            for (std::size_t i = candidates.size(); i-- > 0;) if (!step(i)) break;
        } else {
            for (std::size_t i = 0; i < candidates.size(); ++i) if (!step(i)) break;
        }
    };
    // Near 0/1 outwards is against walk order, near 1/1 with it.
    guessAnchors(-1, lowGuess, true);
    guessAnchors(1, highGuess, false);
    return plan;
}

}  // namespace corvane
