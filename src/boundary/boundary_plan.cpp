// The cut of the boundary walk into segments and their guesses (why and how,
// and the crowds of costly terms next to the fractions of small denominator,
// in boundary_segments.hpp).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "boundary/farey_sequence.hpp"
#include "boundary/slice_computation.hpp"
#include "resources/available_cpus.hpp"
#include "slice/stern_brocot_path.hpp"

namespace corvane {

namespace {

constexpr double pi = 3.14159265358979323846;

// Segments per thread: enough that claiming them in walk order evens out
// what the cost model misses, few enough that verifying them (a solve or two
// each, many more near 0/1) stays small beside the work.
constexpr int segmentsPerThread = 8;
// The coarse run's order: 64, or twice as much while its terms in the walk's
// stretch are fewer than this many per thread (a short zoom), and never more
// than half the walk's order.
constexpr int coarseOrder = 64;
constexpr int coarseTermsPerThread = 32;
// A crowd's anchors: k = 1, 2, ... and from k = 20 on growing by this factor,
// and its last term K.
constexpr double anchorRatio = 1.05;
// A crowd gets anchors when its terms are expected to cost more than this
// part of a segment's share.
constexpr double crowdedShare = 0.25;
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

// The Newton steps a solve near x takes (boundaryTermCost).
double expectedSteps(double x) {
    constexpr double middleSteps = 9.0;
    constexpr double iterationCap = 100.0;
    if (!(x > 0.0 && x < 1.0)) return middleSteps;
    const double nearZero = 0.5 / x;
    return nearZero > 1.0 ? std::min(iterationCap, middleSteps * std::pow(nearZero, 0.35))
                          : middleSteps;
}

double meanDepth(int qmax) {
    const double logOrder = std::log(std::max(qmax, 2));
    return 6.0 * logOrder * logOrder / (pi * pi);
}

// A point of the coarse run: the walk's start, a coarse term, or the walk's
// end when it is the coarse term after the last (its cusp is not known).
struct CoarsePoint {
    Fraction fraction;
    Complex cusp;
};

// The terms (k pole + from) / (k pole.q + from.q), k = 1 .. last, between
// the Farey neighbours pole and from; they approach pole as k grows.
struct Crowd {
    Fraction pole;
    Fraction from;
    Complex fromCusp;
    int last = 0;
};

Fraction crowdTerm(const Crowd& crowd, int k) {
    return Fraction{k * crowd.pole.p + crowd.from.p, k * crowd.pole.q + crowd.from.q};
}

// The anchors' k, ascending: 1, 2, ..., then by anchorRatio, and last.
std::vector<int> anchorSteps(int last) {
    std::vector<int> steps;
    for (double k = 1; k < last;) {
        steps.push_back(static_cast<int>(k));
        k = std::max(std::floor(k) + 1.0, std::floor(k * anchorRatio));
    }
    if (last >= 1) steps.push_back(last);
    return steps;
}

// The expected cost of a crowd's terms: about depth(pole) + k each, at the
// steps of the solves next to the pole.
double crowdCost(const Crowd& crowd, int qmax) {
    const double k = crowd.last;
    const double poleDepth = static_cast<double>(SternBrocotPath(crowd.pole).depth());
    return expectedSteps(fractionValue(crowdTerm(crowd, crowd.last))) *
           (0.5 * k * (k + 1.0) + k * (poleDepth + meanDepth(qmax)));
}

struct Candidate {
    Fraction fraction;
    double cost;   // boundaryTermCost at it
    Complex guess; // for a coarse term; an anchor is guessed once cut
    int crowd;     // -1 for a coarse term
    int k;         // the anchor's step in its crowd
};

}  // namespace

double boundaryTermCost(const Fraction& term, int qmax) {
    const double depth = static_cast<double>(SternBrocotPath(term).depth());
    return (depth + meanDepth(qmax)) * expectedSteps(fractionValue(term));
}

std::vector<BoundarySegment> SliceComputation::planBoundarySegments(const Fraction& start,
                                                                    const Fraction& end,
                                                                    Complex startValue) const {
    // The chains that run at once: threads times the chains each walks
    // together.
    const int threadCount = effectiveThreads(threads) * chainsPerThread();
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
    // the end are terms of the walk too, and candidates for a cut. Then the
    // end, when it is the coarse term after the last one.
    std::vector<CoarsePoint> coarsePoints{CoarsePoint{start, startValue}};
    {
        Complex previous = startValue;
        FareyWalk walk(start, end, coarse);
        for (Fraction fraction; walk.next(fraction) && lessThan(fraction, end);) {
            previous = solveCusp(fraction, previous);
            coarsePoints.push_back(CoarsePoint{fraction, previous});
        }
    }
    if (coarsePoints.size() < 2) return {};
    const bool endIsNeighbour =
        end.q >= 1 && end.q <= coarse && crossProduct(coarsePoints.back().fraction, end) == -1;

    // The crowds between each two neighbouring coarse points: towards the
    // left one from the right one (whose cusp must be known), and towards the
    // right one from the left one.
    struct Stretch {
        Crowd right;  // towards the left point; last 0 when there is none
        Crowd left;   // towards the right point
    };
    const std::size_t pointCount = coarsePoints.size();
    std::vector<Stretch> stretches(endIsNeighbour ? pointCount : pointCount - 1);
    auto crowdLast = [&](const Fraction& pole, const Fraction& from) {
        const std::int64_t room = std::int64_t{qmax} - from.q;
        return room < pole.q ? 0 : static_cast<int>(room / pole.q);
    };
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        const CoarsePoint& a = coarsePoints[i];
        const bool last = i + 1 == pointCount;
        const Fraction b = last ? end : coarsePoints[i + 1].fraction;
        if (!last) {
            stretches[i].right = Crowd{a.fraction, b, coarsePoints[i + 1].cusp,
                                       crowdLast(a.fraction, b)};
        }
        stretches[i].left = Crowd{b, a.fraction, a.cusp, crowdLast(b, a.fraction)};
    }

    // The terms of the walk in a stretch: the fractions of order Q lie about
    // 3 Q^2 / pi^2 to a unit, but next to a pole its crowd's terms are
    // alone: between the crowd's terms k < k2 lie k2 - k of them, and others
    // only between consecutive terms j, j + 1 whose denominators
    // B_j = j b + d add up to at most Q (the interval between them, of
    // length 1 / (B_j B_(j+1)), is then spread like the rest).
    const double termsPerUnit = 3.0 * static_cast<double>(qmax) * qmax / (pi * pi);
    auto spreadTerms = [&](double from, double to) {
        return termsPerUnit * std::max(0.0, to - from);
    };
    auto crowdTerms = [&](const Crowd& crowd, int k, int k2) {
        const double b = crowd.pole.q;
        const double d = crowd.from.q;
        const double mixed = std::floor((qmax - 2.0 * d - b) / (2.0 * b)) + 1.0;
        double count = k2 - k;
        if (k < mixed) {
            const double until = std::min<double>(k2, mixed);
            count += termsPerUnit / b * (1.0 / (k * b + d) - 1.0 / (until * b + d));
        }
        return count;
    };

    // A segment's share by the cost of the coarse stretches and of all
    // crowds; the crowds above a part of it get anchors.
    const double lastValue = std::min(fractionValue(end), 1.0 - 1.0 / qmax);
    auto pointValue = [&](std::size_t i) {
        return i < pointCount ? fractionValue(coarsePoints[i].fraction) : lastValue;
    };
    auto pointCost = [&](std::size_t i) {
        return boundaryTermCost(i < pointCount ? coarsePoints[i].fraction : end, qmax);
    };
    double coarseTotal = 0.0;
    for (std::size_t i = 0; i < pointCount; ++i) {
        coarseTotal += spreadTerms(pointValue(i), pointValue(i + 1)) * 0.5 *
                       (pointCost(i) + pointCost(i + 1));
        if (i < stretches.size()) {
            coarseTotal += crowdCost(stretches[i].right, qmax) + crowdCost(stretches[i].left, qmax);
        }
    }
    const double share0 = coarseTotal / (static_cast<double>(threadCount) * segmentsPerThread);
    auto anchored = [&](const Crowd& crowd) {
        return crowd.last >= 1 && crowdCost(crowd, qmax) > crowdedShare * share0;
    };

    // The candidates in walk order, each stretch's anchors between its
    // points (the mediant, k = 1 of both crowds, once), with the cost of the
    // stretch of the walk that ends at each: its terms times the mean of
    // the costs at its ends, and the cost of the crowds without anchors next
    // to it.
    std::vector<Crowd> crowds;
    std::vector<Candidate> candidates;
    std::vector<double> costBefore;
    double previousValue = pointValue(0);
    double previousCost = pointCost(0);
    double pending = 0.0;
    auto add = [&](const Fraction& fraction, Complex guess, int crowd, int k, double terms) {
        const double cost = boundaryTermCost(fraction, qmax);
        costBefore.push_back(terms * 0.5 * (cost + previousCost) + pending);
        candidates.push_back(Candidate{fraction, cost, guess, crowd, k});
        previousValue = fractionValue(fraction);
        previousCost = cost;
        pending = 0.0;
    };
    // The last anchor of the left crowd towards the next point, if any.
    int leftCrowd = -1;
    int leftK = 0;
    auto termsToPole = [&](double value) {
        return leftCrowd >= 0 ? crowdTerms(crowds[static_cast<std::size_t>(leftCrowd)], leftK,
                                           crowds[static_cast<std::size_t>(leftCrowd)].last + 1)
                              : spreadTerms(previousValue, value);
    };
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        if (i > 0) {
            const CoarsePoint& point = coarsePoints[i];
            add(point.fraction, point.cusp, -1, 0, termsToPole(fractionValue(point.fraction)));
        }
        leftCrowd = -1;
        const Stretch& stretch = stretches[i];
        const bool rightAnchored = anchored(stretch.right);
        if (rightAnchored) {
            crowds.push_back(stretch.right);
            const int crowd = static_cast<int>(crowds.size() - 1);
            const std::vector<int> steps = anchorSteps(stretch.right.last);
            int k2 = stretch.right.last + 1;  // the pole
            for (std::size_t s = steps.size(); s-- > 0;) {
                add(crowdTerm(stretch.right, steps[s]), {}, crowd, steps[s],
                    crowdTerms(stretch.right, steps[s], k2));
                k2 = steps[s];
            }
        } else {
            pending += crowdCost(stretch.right, qmax);
        }
        if (anchored(stretch.left)) {
            crowds.push_back(stretch.left);
            const int crowd = static_cast<int>(crowds.size() - 1);
            for (const int k : anchorSteps(stretch.left.last)) {
                if (k == 1 && rightAnchored) continue;
                const Fraction term = crowdTerm(stretch.left, k);
                add(term, {}, crowd, k,
                    leftCrowd < 0 ? spreadTerms(previousValue, fractionValue(term))
                                  : crowdTerms(stretch.left, leftK, k));
                leftCrowd = crowd;
                leftK = k;
            }
        } else {
            pending += crowdCost(stretch.left, qmax);
        }
    }
    if (stretches.size() < pointCount) {
        const CoarsePoint& point = coarsePoints.back();
        add(point.fraction, point.cusp, -1, 0, termsToPole(fractionValue(point.fraction)));
        leftCrowd = -1;
    }
    double total = termsToPole(lastValue) * 0.5 * (previousCost + pointCost(pointCount)) + pending;
    for (const double cost : costBefore) total += cost;

    // Cut where the cost since the last cut reaches an equal share, and
    // near 0/1 where the segment before also outweighs its tail.
    const double share = total / (static_cast<double>(threadCount) * segmentsPerThread);
    std::vector<std::size_t> cuts;
    double sinceCut = 0.0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        sinceCut += costBefore[i];
        if (sinceCut < share) continue;
        const double x = fractionValue(candidates[i].fraction);
        const double tailCost = static_cast<double>(slowMeetRecords(x)) * candidates[i].cost;
        if (sinceCut < ownedPerTail * tailCost) continue;
        cuts.push_back(i);
        sinceCut = 0.0;
    }

    // Each cut's record, counted; a cut needs a record before it.
    std::vector<BoundarySegment> plan{BoundarySegment{1, start, startValue}};
    std::vector<std::size_t> cutOf{0};
    for (const std::size_t i : cuts) {
        const std::int64_t index = fareyWalkLengthBound(start, candidates[i].fraction, qmax);
        if (index < 2 || index > walkLength ||
            static_cast<std::size_t>(index) <= plan.back().first) {
            continue;
        }
        plan.push_back(BoundarySegment{static_cast<std::size_t>(index), candidates[i].fraction,
                                       candidates[i].guess});
        cutOf.push_back(i);
    }

    // The anchors cut at are guessed by a chain of solves along their crowd,
    // from the neighbour's coarse cusp through every anchor up to the last
    // one cut at: from further away Newton's method lands on other roots.
    std::vector<int> lastCut(crowds.size(), 0);
    for (std::size_t j = 1; j < plan.size(); ++j) {
        const Candidate& c = candidates[cutOf[j]];
        if (c.crowd >= 0) lastCut[c.crowd] = std::max(lastCut[c.crowd], c.k);
    }
    for (std::size_t crowd = 0; crowd < crowds.size(); ++crowd) {
        if (lastCut[crowd] == 0) continue;
        const std::vector<int> steps = anchorSteps(crowds[crowd].last);
        std::vector<Complex> guesses;  // at steps[i], for each step up to the last cut
        Complex from = crowds[crowd].fromCusp;
        for (const int k : steps) {
            if (k > lastCut[crowd]) break;
            from = solveCusp(crowdTerm(crowds[crowd], k), from);
            guesses.push_back(from);
        }
        for (std::size_t j = 1; j < plan.size(); ++j) {
            const Candidate& c = candidates[cutOf[j]];
            if (c.crowd != static_cast<int>(crowd)) continue;
            const auto at = std::lower_bound(steps.begin(), steps.end(), c.k) - steps.begin();
            plan[j].guess = guesses[static_cast<std::size_t>(at)];
        }
    }
    return plan;
}

}  // namespace corvane
