#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "boundary/run_setup.hpp"
#include "slice/fast_root_finder.hpp"
#include "slice/farey_word_trace.hpp"
#include "slice/root_finder.hpp"
#include "slice/slice_family.hpp"
#include "slice/stern_brocot_path.hpp"
#include "test_families.hpp"

using namespace corvane;

namespace {

const MaskitFamily maskit;
constexpr double inf = std::numeric_limits<double>::infinity();

// The fast result must have the reference result's bits; a NaN part only has to be
// NaN as well, since NaN payloads carry no meaning here.
bool samePart(double fast, double reference) {
    if (std::isnan(reference)) return std::isnan(fast);
    return std::bit_cast<std::uint64_t>(fast) == std::bit_cast<std::uint64_t>(reference);
}

::testing::AssertionResult sameResult(Complex fast, Complex reference) {
    if (samePart(fast.re, reference.re) && samePart(fast.im, reference.im)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "fast (" << fast.re << ", " << fast.im << ") against reference (" << reference.re << ", "
           << reference.im << ")";
}

// Every fraction p/q in [0, 1] in lowest terms with q <= order.
std::vector<Fraction> fareyFractions(int order) {
    std::vector<Fraction> fractions;
    for (int q = 1; q <= order; ++q) {
        for (int p = 0; p <= q; ++p) {
            if (std::gcd(p, q) == 1) fractions.push_back({p, q});
        }
    }
    return fractions;
}

// Not in lowest terms, above 1, or with a large denominator but a short path.
const Fraction unusualFractions[] = {
    {2, 4}, {0, 7}, {7, 7}, {3, 3}, {6, 9}, {10, 4}, {4, 2}, {3, 1}, {5, 3}, {200, 7},
    {1000, 999}, {377, 1000}, {754, 2000}, {1, 1000}, {999, 1000}, {1134903170, 1836311903},
    {1836311903, 1134903170}, {0, 0}, {-3, -3}, {0, -5}};

// Points near the boundary, values whose traces overflow to infinity (and then
// to NaN), infinite and NaN parts, signed zeros and tiny parts.
std::vector<Complex> parameterValues() {
    std::vector<Complex> values;
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 4; ++j) values.push_back({0.25 * i, 1.0 + 0.3 * j});
    }
    const Complex special[] = {
        {0.3217, 1.9441}, {1.0, 1.7320508075688772}, {1e3, 1e3}, {-40.0, 7.5}, {1e10, -3.0},
        {1e200, 1e200}, {inf, 1.0}, {-inf, 2.0}, {0.5, inf}, {NAN, 1.5}, {0.5, NAN},
        {NAN, NAN}, {0.0, 0.0}, {-0.0, 0.0}, {0.0, -0.0}, {-0.0, -0.0}, {-0.0, 2.0},
        {0.0, -2.0}, {2.0, -0.0}, {1e-300, 1e-300}, {-5e-324, 4e-320}};
    values.insert(values.end(), std::begin(special), std::end(special));
    return values;
}

// The turns of the cross-multiplying walk from 1/1 to p/q, true for right.
std::vector<bool> turnsOfTheWalk(const Fraction& f) {
    const std::int64_t p = f.p, q = f.q;
    std::int64_t lNum = 0, lDen = 1, rNum = 1, rDen = 0, mNum = 1, mDen = 1;
    std::vector<bool> turns;
    do {
        const bool right = p * mDen - q * mNum >= 0;
        turns.push_back(right);
        if (right) {
            lNum = mNum, lDen = mDen;
        } else {
            rNum = mNum, rDen = mDen;
        }
        mNum = lNum + rNum, mDen = lDen + rDen;
    } while (p * mDen != q * mNum);
    return turns;
}

std::vector<bool> turnsOfThePath(const SternBrocotPath& path) {
    std::vector<bool> turns;
    for (int i = 0; i < path.runCount(); ++i) turns.insert(turns.end(), path.run(i), i % 2 == 0);
    return turns;
}

TEST(SternBrocotPath, TurnsAreThoseOfTheCrossMultiplyingWalk) {
    std::vector<Fraction> fractions = fareyFractions(200);
    fractions.insert(fractions.end(), std::begin(unusualFractions), std::end(unusualFractions));
    for (const Fraction& f : fractions) {
        const SternBrocotPath path(f);
        if (f.p == 0) {
            EXPECT_EQ(path.kind(), SternBrocotPath::Kind::base01) << f.p << "/" << f.q;
        } else if (f.p == f.q) {
            EXPECT_EQ(path.kind(), SternBrocotPath::Kind::base11) << f.p << "/" << f.q;
        } else {
            ASSERT_EQ(path.kind(), SternBrocotPath::Kind::walk) << f.p << "/" << f.q;
            const std::vector<bool> expected = turnsOfTheWalk(f);
            EXPECT_EQ(turnsOfThePath(path), expected) << f.p << "/" << f.q;
            EXPECT_EQ(path.depth(), static_cast<std::int64_t>(expected.size()));
        }
    }
}

TEST(SternBrocotPath, KnownPaths) {
    struct Case {
        Fraction fraction;
        std::vector<int> runs;
    };
    const Case cases[] = {
        {{1, 2}, {0, 1}},     {{2, 5}, {0, 2, 1}}, {{1, 80}, {0, 79}}, {{79, 80}, {0, 1, 78}},
        {{3, 1}, {2}},        {{2, 1}, {1}},       {{6, 4}, {1, 1}},   {{5, 8}, {0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const SternBrocotPath path(c.fraction);
        std::vector<int> runs;
        for (int i = 0; i < path.runCount(); ++i) runs.push_back(path.run(i));
        EXPECT_EQ(runs, c.runs) << c.fraction.p << "/" << c.fraction.q;
    }
    EXPECT_EQ(SternBrocotPath({1, 80}).depth(), 79);
}

TEST(SternBrocotPath, LongestContinuedFractionFits) {
    // Consecutive Fibonacci numbers have the most partial quotients of any
    // pair of ints: 1134903170/1836311903 = [0; 1, 1, ..., 1, 2] with 44 ones.
    const SternBrocotPath below({1134903170, 1836311903});
    ASSERT_EQ(below.kind(), SternBrocotPath::Kind::walk);
    EXPECT_EQ(below.runCount(), 45);
    EXPECT_EQ(below.depth(), 44);
    EXPECT_LE(below.runCount(), SternBrocotPath::maxRuns);
}

TEST(SternBrocotPath, FractionsOutsideTheRangeAreUnusable) {
    const Fraction outside[] = {{1, 0}, {-1, 3}, {1, -2}, {-2, -3}, {5, 0},
                                {std::numeric_limits<int>::min(), 1},
                                {1, std::numeric_limits<int>::min()}};
    for (const Fraction& f : outside) {
        EXPECT_EQ(SternBrocotPath(f).kind(), SternBrocotPath::Kind::unusable) << f.p << "/" << f.q;
        const FareyWordTrace word(f, {2, 0}, &maskit);
        const Complex value = word.evaluateFast({0.5, 1.5});
        EXPECT_TRUE(std::isnan(value.re) && std::isnan(value.im));
    }
    // 0/q and q/q are answered before the range is looked at, as by the reference walk.
    EXPECT_EQ(SternBrocotPath({0, -5}).kind(), SternBrocotPath::Kind::base01);
    EXPECT_EQ(SternBrocotPath({-3, -3}).kind(), SternBrocotPath::Kind::base11);
}

// The lane widths this processor can walk the batch in; the widest is what
// a run uses, the others must give its bits all the same.
std::vector<LaneWidth> availableWidths() {
    std::vector<LaneWidth> widths{LaneWidth::pairs};
    if (laneWidthAvailable(LaneWidth::quads)) widths.push_back(LaneWidth::quads);
    return widths;
}

// Checks evaluateFast and the batch in every lane width against evaluate at
// every parameter value; the batch lanes mix all kinds of values so that
// lanes cannot leak.
void expectFastTraceMatches(const Fraction& f, Complex target, const std::vector<Complex>& mus,
                            const SliceFamily* family = &maskit) {
    const FareyWordTrace word(f, target, family);
    for (std::size_t first = 0; first < mus.size(); first += newtonLanes) {
        NewtonLanes batch;
        for (int k = 0; k < newtonLanes; ++k) batch[k] = mus[(first + 7 * k) % mus.size()];
        for (const LaneWidth width : availableWidths()) {
            const NewtonLanes values = word.evaluateFastBatch(batch, width);
            for (int k = 0; k < newtonLanes; ++k) {
                const Complex reference = word.evaluate(batch[k]);
                ASSERT_TRUE(sameResult(values[k], reference))
                    << f.p << "/" << f.q << " lane " << k << " width " << static_cast<int>(width)
                    << " at (" << batch[k].re << ", " << batch[k].im << ")";
            }
        }
        for (int k = 0; k < newtonLanes; ++k) {
            ASSERT_TRUE(sameResult(word.evaluateFast(batch[k]), word.evaluate(batch[k])))
                << f.p << "/" << f.q << " at (" << batch[k].re << ", " << batch[k].im << ")";
        }
    }
}

TEST(FastTrace, MatchesTheReferenceWalkOnTheOrder200Walk) {
    const std::vector<Complex> mus = parameterValues();
    for (const Fraction& f : fareyFractions(200)) expectFastTraceMatches(f, {2, 0}, mus);
}

TEST(FastTrace, MatchesTheReferenceWalkOffTheWalk) {
    const std::vector<Complex> mus = parameterValues();
    for (const Fraction& f : unusualFractions) {
        for (const Complex target : {Complex{2, 0}, Complex{0, 0}, Complex{-0.0, -0.0}, Complex{1.5, -0.25}}) {
            expectFastTraceMatches(f, target, mus);
        }
    }
}

// Base traces unlike Maskit's, each depending on mu in its own way.
class SkewedFamily final : public SliceFamily {
public:
    Complex trace01(Complex mu) const override { return mu * Complex{0.5, -1.0}; }
    Complex trace10(Complex mu) const override { return mu + Complex{2.0, 0.125}; }
    Complex trace11(Complex mu) const override { return mu * mu - Complex{1.0, 0.0}; }
    Complex startValue() const override { return {0.0, 1.0}; }
};

// A family other than Maskit's takes its base traces through the interface.
TEST(FastTrace, MatchesTheReferenceWalkForAnotherFamily) {
    const std::vector<Complex> mus = parameterValues();
    const SkewedFamily other;
    for (const Fraction& f : {Fraction{1, 2}, Fraction{2, 5}, Fraction{37, 80}, Fraction{377, 1000}}) {
        expectFastTraceMatches(f, {2, 0}, mus, &other);
    }
}

TEST(FastTrace, BaseTracesAreEvaluatedOncePerPoint) {
    CountingFamily counting;
    const FareyWordTrace word({3, 8}, {2, 0}, &counting);
    word.evaluateFast({0.5, 1.5});
    EXPECT_EQ(counting.calls, 1);
    for (const LaneWidth width : availableWidths()) {
        counting.calls = 0;
        word.evaluateFastBatch(newtonPoints({0.5, 1.5}, 1e-8), width);
        EXPECT_EQ(counting.calls, newtonLanes) << "width " << static_cast<int>(width);
    }
}

TEST(FastDerivative, MatchesEstimateDerivative) {
    const std::vector<Complex> mus = parameterValues();
    const Fraction fractions[] = {{0, 1}, {1, 1}, {1, 2}, {2, 5}, {1, 80}, {37, 80}, {377, 1000}};
    for (const Fraction& f : fractions) {
        const FareyWordTrace word(f, {2, 0}, &maskit);
        for (const Complex z : mus) {
            for (const double h : {1e-8, 0.25, -1e-8, 0.0}) {
                EXPECT_TRUE(sameResult(estimateDerivativeFast(word, z, h), estimateDerivative(word, z, h)))
                    << f.p << "/" << f.q << " at (" << z.re << ", " << z.im << ") h " << h;
            }
        }
    }
}

// The lanes of a Newton step and the points the derivative estimate
// evaluates, in order, as literal values. z -/+ h changes the real part
// alone; z -/+ ih subtracts and adds I*h = (0, h) as complex numbers, so the
// zero real part of z becomes -0 - 0 = -0 and -0 + 0 = +0.
TEST(FastDerivative, DifferencePointsAreTheLiteralLanes) {
    const Complex z{-0.0, 1.5};
    const Complex expected[newtonLanes] = {
        {-0.0, 1.5}, {-0.25, 1.5}, {0.25, 1.5}, {-0.0, 1.25}, {0.0, 1.75}};
    const NewtonLanes points = newtonPoints(z, 0.25);
    for (int k = 0; k < newtonLanes; ++k) {
        EXPECT_TRUE(sameBits(points[k], expected[k]))
            << "lane " << k << ": (" << points[k].re << ", " << points[k].im << ")";
    }

    CountingFamily recording;
    recording.recording = true;
    const FareyWordTrace word({1, 3}, {2, 0}, &recording);
    estimateDerivative(word, z, 0.25);
    ASSERT_EQ(recording.seen.size(), 4u);
    for (int k = 1; k < newtonLanes; ++k) {
        EXPECT_TRUE(sameBits(recording.seen[k - 1], expected[k])) << "evaluation " << k;
    }
}

const RootFinderSettings defaults = runRootSettings;

// How a reference solve ended, read from the points it evaluated: z_0 first, then
// per Newton step four difference points and the new iterate.
struct ReferenceSolve {
    Complex result;
    std::vector<Complex> iterates;
    int steps = 0;
};

ReferenceSolve solveReference(const Fraction& f, Complex target, Complex start, const RootFinderSettings& s) {
    CountingFamily recording;
    recording.recording = true;
    const FareyWordTrace word(f, target, &recording);
    ReferenceSolve solve;
    solve.result = findRoot(word, start, s);
    for (std::size_t i = 0; i < recording.seen.size(); i += 5) solve.iterates.push_back(recording.seen[i]);
    solve.steps = static_cast<int>(solve.iterates.size()) - 1;
    return solve;
}

// The first iterate z_j that repeats an earlier non-NaN iterate z_i and after
// which the reference loop went on (so its stop test failed).
struct Repeat {
    int at = -1;
    int period = 0;
};

Repeat firstRepeat(const ReferenceSolve& solve) {
    for (int j = 1; j < solve.steps; ++j) {
        const Complex z = solve.iterates[static_cast<std::size_t>(j)];
        if (std::isnan(z.re) || std::isnan(z.im)) continue;
        for (int i = 0; i < j; ++i) {
            if (sameBits(solve.iterates[static_cast<std::size_t>(i)], z)) return {j, j - i};
        }
    }
    return {};
}

struct Outcomes {
    int byTolerance = 0, byNaN = 0, byCapWithoutRepeat = 0, byCycle = 0;
    // Skipped cycles longer than a fixed point, where the member returned
    // depends on the cap.
    int byLongerCycle = 0;
};

// Compares one solve, and checks from the work done that the cycle was
// skipped exactly when the reference iterates repeat: the fast solve evaluates
// five points at each iterate that is tested, so it evaluates 5 (k + 1) points
// when it stops at z_k (by the tolerance or by a repeat) and 5 cap points when
// it runs to the cap, where z_cap itself needs no evaluation.
Repeat compareSolve(const Fraction& f, Complex target, Complex start, const RootFinderSettings& s,
                    Outcomes& outcomes) {
    const ReferenceSolve reference = solveReference(f, target, start, s);
    CountingFamily counting;
    const FareyWordTrace word(f, target, &counting);
    const Complex fast = findRootFast(word, start, s);
    EXPECT_TRUE(sameResult(fast, reference.result))
        << f.p << "/" << f.q << " target (" << target.re << ", " << target.im << ") start (" << start.re
        << ", " << start.im << ") cap " << s.maxIterations << " h " << s.differenceStep;

    const int cap = std::max(s.maxIterations, 0);
    const Repeat found = firstRepeat(reference);
    const int repeat = found.at;
    const bool byTolerance = reference.steps < cap;
    // A loop that repeats an iterate never stops by the tolerance.
    if (byTolerance) {
        EXPECT_EQ(repeat, -1);
    }
    const int expectedCalls = 5 * (byTolerance ? reference.steps + 1 : repeat >= 0 ? repeat + 1 : cap);
    EXPECT_EQ(counting.calls, expectedCalls)
        << f.p << "/" << f.q << " start (" << start.re << ", " << start.im << ") cap " << cap;
    const bool skipSaves = !byTolerance && repeat >= 0 && repeat + 1 < cap;

    if (std::isnan(reference.result.re) || std::isnan(reference.result.im)) {
        ++outcomes.byNaN;
    } else if (byTolerance) {
        ++outcomes.byTolerance;
    } else if (skipSaves) {
        ++outcomes.byCycle;
        if (found.period > 1) ++outcomes.byLongerCycle;
    } else {
        ++outcomes.byCapWithoutRepeat;
    }
    return found;
}

TEST(FastRootFinder, MatchesTheReferenceRootFinder) {
    const Fraction fractions[] = {{0, 1}, {1, 2}, {1, 3}, {2, 5}, {3, 7}, {1, 10}, {7, 10}, {13, 31},
                                  {1, 80}, {37, 80}, {79, 80}, {2, 4}, {3, 2}};
    const Complex targets[] = {{2, 0}, {2.5, 0}, {1.2, 0}, {2, 0.3}};
    const Complex starts[] = {{0, 2},     {0.5, 2},  {1.0, 1.7320508075688772}, {0.3, 1.9},
                              {1.9, 1.1}, {-0.0, 0}, {0, -0.0},                 {1e200, 1e200},
                              {inf, 2},   {NAN, 1},  {1, NAN}};
    const int caps[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 37, 100, 101, -1};
    Outcomes outcomes;
    for (const Fraction& f : fractions) {
        for (const Complex target : targets) {
            for (const Complex start : starts) {
                for (const int cap : caps) {
                    RootFinderSettings s = defaults;
                    s.maxIterations = cap;
                    compareSolve(f, target, start, s, outcomes);
                }
            }
        }
    }
    EXPECT_GT(outcomes.byTolerance, 0);
    EXPECT_GT(outcomes.byNaN, 0);
    EXPECT_GT(outcomes.byCapWithoutRepeat, 0);
    EXPECT_GT(outcomes.byCycle, 0);
}

TEST(FastRootFinder, MatchesAlongTheBoundaryWalk) {
    // Each cusp from the cusp before it, along the Farey sequence of order 90
    // by the next-term recurrence: most of these solves end in a cycle of
    // floating-point values.
    const int order = 90;
    Outcomes outcomes;
    Fraction previous{0, 1}, current{1, order};
    Complex cusp{0, 2};
    while (current.q != 1) {
        const Repeat found = compareSolve(current, {2, 0}, cusp, defaults, outcomes);
        // Every cap past the repeat, over two periods, lands on each member.
        for (int cap = found.at + 1; found.period > 1 && cap <= found.at + 2 * found.period + 1; ++cap) {
            RootFinderSettings capped = defaults;
            capped.maxIterations = cap;
            compareSolve(current, {2, 0}, cusp, capped, outcomes);
        }
        cusp = findRoot(FareyWordTrace(current, {2, 0}, &maskit), cusp, defaults);
        const int k = (order + previous.q) / current.q;
        const Fraction next{k * current.p - previous.p, k * current.q - previous.q};
        previous = current;
        current = next;
    }
    EXPECT_GT(outcomes.byCycle, 0);
    EXPECT_GT(outcomes.byLongerCycle, 0);
}

TEST(FastRootFinder, OtherSettings) {
    const RootFinderSettings variants[] = {
        {0.0, 0.0, 1e-8, 23},   {1e-13, 1e-7, -1e-8, 17}, {1e-13, 1e-7, 0.0, 5},
        {1e-13, 1e-7, 1e-3, 31}, {NAN, 1e-7, 1e-8, 9},     {1e-13, NAN, 1e-8, 9},
        {inf, inf, 1e-8, 9},    {1e-13, 1e-7, 1e-8, 1000}};
    const Complex starts[] = {{0, 2}, {0.4, 1.8}, {-0.0, -0.0}, {1.1, 1.2}};
    Outcomes outcomes;
    for (const RootFinderSettings& s : variants) {
        for (const Fraction& f : {Fraction{1, 2}, Fraction{3, 10}, Fraction{1, 40}}) {
            for (const Complex start : starts) compareSolve(f, {2, 0}, start, s, outcomes);
        }
    }
    EXPECT_GT(outcomes.byCycle, 0);
}

// A trace of W_{0/1} that is linear near each of three anchors on the real
// axis, with dyadic values and slopes so that every difference quotient and
// every Newton step is exact: from 4 the iterates go to 2, then alternate
// between 2 + 2^-30 and 2 for ever.
class TwoCycleFamily final : public SliceFamily {
public:
    struct Anchor {
        double at, value, slope;
    };
    explicit TwoCycleFamily(double valueAtTwo)
        : anchors_{{{4.0, 2.0, 1.0},
                    {2.0, valueAtTwo, -valueAtTwo * 0x1p30},
                    {2.0 + 0x1p-30, 1.0, 0x1p30}}} {}
    Complex trace01(Complex mu) const override {
        ++calls;
        const Anchor* nearest = &anchors_[0];
        for (const Anchor& a : anchors_) {
            if (std::fabs(mu.re - a.at) < std::fabs(mu.re - nearest->at)) nearest = &a;
        }
        return Complex{nearest->value, 0} + Complex{nearest->slope, 0} * (mu - Complex{nearest->at, 0});
    }
    Complex trace10(Complex) const override { return {2, 0}; }
    Complex trace11(Complex) const override { return {3, 0}; }
    Complex startValue() const override { return {4, 0}; }
    mutable int calls = 0;

private:
    std::array<Anchor, 3> anchors_;
};

TEST(FastRootFinder, ReturnsTheCycleMemberOfTheCap) {
    const RootFinderSettings fine{1e-13, 1e-07, 0x1p-40, 100};
    const Complex two{2, 0}, twoAndABit{2 + 0x1p-30, 0};
    // |f| = 1 at both members: the loop never stops before the cap. z_k is 2
    // for odd k and 2 + 2^-30 for even k >= 2.
    TwoCycleFamily family(1.0);
    const FareyWordTrace word({0, 1}, {0, 0}, &family);
    for (const int cap : {1, 2, 3, 4, 5, 6, 7, 10, 11, 99, 100, 101}) {
        RootFinderSettings s = fine;
        s.maxIterations = cap;
        const Complex expected = cap % 2 == 1 ? two : twoAndABit;
        EXPECT_TRUE(sameBits(findRoot(word, family.startValue(), s), expected)) << cap;
        family.calls = 0;
        EXPECT_TRUE(sameBits(findRootFast(word, family.startValue(), s), expected)) << cap;
        // z_3 repeats z_1 and is recognised at once when the cap lies beyond.
        if (cap > 4) {
            EXPECT_EQ(family.calls, 5 * 4) << cap;
        }
    }
}

TEST(FastRootFinder, StopTestAtTheRepeatedIterateIsMade) {
    // f(2) = 2^-50 is within the value tolerance, but z_1 = 2 follows a step
    // of length 2; at its repeat z_3 the last step is 2^-30 long, so the loop
    // stops there with 2 instead of running to the cap.
    const RootFinderSettings fine{1e-13, 1e-07, 0x1p-40, 100};
    TwoCycleFamily family(0x1p-50);
    const FareyWordTrace word({0, 1}, {0, 0}, &family);
    EXPECT_TRUE(sameBits(findRoot(word, family.startValue(), fine), {2, 0}));
    EXPECT_TRUE(sameBits(findRootFast(word, family.startValue(), fine), {2, 0}));
}

TEST(FastRootFinder, ConstantFunctionGivesNaNAfterRunningToTheCap) {
    const ConstantFamily constant;
    for (const Fraction& f : {Fraction{0, 1}, Fraction{2, 3}}) {
        const FareyWordTrace word(f, {0, 0}, &constant);
        for (const int cap : {1, 2, 7, 100}) {
            RootFinderSettings s = defaults;
            s.maxIterations = cap;
            const Complex fast = findRootFast(word, {0.5, 0.5}, s);
            EXPECT_TRUE(std::isnan(fast.re) && std::isnan(fast.im));
            EXPECT_TRUE(sameResult(fast, findRoot(word, {0.5, 0.5}, s)));
        }
    }
}

TEST(FastRootFinder, NoIterationsReturnsTheStartWithoutEvaluating) {
    CountingFamily counting;
    const FareyWordTrace word({1, 2}, {2, 0}, &counting);
    for (const int cap : {0, -1, std::numeric_limits<int>::min()}) {
        RootFinderSettings s = defaults;
        s.maxIterations = cap;
        for (const Complex start : {Complex{NAN, -0.0}, Complex{0.25, 2.5}, Complex{-0.0, inf}}) {
            EXPECT_TRUE(sameBits(findRootFast(word, start, s), start));
        }
    }
    EXPECT_EQ(counting.calls, 0);
}

}  // namespace
