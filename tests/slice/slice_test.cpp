#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "boundary/run_setup.hpp"
#include "slice/farey_word_trace.hpp"
#include "slice/fast_root_finder.hpp"
#include "slice/root_finder.hpp"
#include "slice/slice_family.hpp"
#include "test_families.hpp"

using namespace corvane;

namespace {

const MaskitFamily maskit;

Complex traceAt(const Fraction& f, Complex mu) {
    return traceOfFareyWord(f, maskit.trace01(mu), maskit.trace10(mu), maskit.trace11(mu));
}

void expectNear(Complex actual, Complex expected, double tolerance) {
    EXPECT_NEAR(actual.re, expected.re, tolerance);
    EXPECT_NEAR(actual.im, expected.im, tolerance);
}

TEST(MaskitFamily, WorkedValues) {
    struct Case {
        Complex mu, t01, t11;
    };
    const Case cases[] = {
        {{0, 2}, {2, 0}, {2, 2}},
        {{2, 2}, {2, -2}, {2, 0}},
        {{0, 0}, {0, 0}, {0, 2}},
        {{1, 1}, {1, -1}, {1, 1}},
    };
    for (const Case& c : cases) {
        expectNear(maskit.trace01(c.mu), c.t01, 0);
        expectNear(maskit.trace11(c.mu), c.t11, 0);
        expectNear(maskit.trace10(c.mu), {2, 0}, 0);
    }
    expectNear(maskit.startValue(), {0, 2}, 0);
}

TEST(MaskitFamily, ZeroSignsFollowTheFullComplexProduct) {
    // (-mu)*I at 2i is ((-0)*0 - (-2)*1, (-0)*1 + (-2)*0) = (2, -0).
    EXPECT_TRUE(sameBits(maskit.trace01({0, 2}), {2, -0.0}));
    // (-mu)*I + (I + I) at 2 + 2i: (2, -2 + 2) = (2, +0).
    EXPECT_TRUE(sameBits(maskit.trace11({2, 2}), {2, 0.0}));
}

TEST(FareyWordTrace, RecursionFormulas) {
    const Complex t01{0.3, -1.1}, t10{2.0, 0.25}, t11{-0.7, 0.9};
    auto trace = [&](int p, int q) { return traceOfFareyWord({p, q}, t01, t10, t11); };
    const Complex half = t01 * t11 - t10;
    const Complex third = t01 * half - t11;
    EXPECT_TRUE(sameBits(trace(0, 1), t01));
    EXPECT_TRUE(sameBits(trace(0, 7), t01));
    EXPECT_TRUE(sameBits(trace(1, 1), t11));
    EXPECT_TRUE(sameBits(trace(1, 2), half));
    EXPECT_TRUE(sameBits(trace(2, 4), half));
    EXPECT_TRUE(sameBits(trace(1, 3), third));
    EXPECT_TRUE(sameBits(trace(2, 3), t11 * half - t01));
    // 2/5: left to 1/2, left to 1/3, right to 2/5 with tR = trace(1/2), tL = t01.
    EXPECT_TRUE(sameBits(trace(2, 5), half * third - t01));
}

TEST(FareyWordTrace, StepCountOfTheWalk) {
    // With t01 = t10 = 2 and t11 = 3 each step adds exactly 1 to the trace,
    // so the value counts the steps along the left edge: 1/80 takes 79.
    const Complex two{2, 0}, three{3, 0};
    EXPECT_EQ(traceOfFareyWord({1, 80}, two, two, three).re, 3.0 + 79.0);
    EXPECT_EQ(traceOfFareyWord({1, 2}, two, two, three).re, 4.0);
}

TEST(FareyWordTrace, MaskitPolynomials) {
    for (const Complex mu : {Complex{0.5, 1.25}, Complex{-1.0, 2.0}, Complex{1.7, -0.3}}) {
        const Complex mu2 = mu * mu, mu3 = mu2 * mu;
        expectNear(traceAt({1, 2}, mu), -mu2 + 2.0 * mu - Complex{2, 0}, 1e-12);
        expectNear(traceAt({1, 3}, mu), I * mu3 - 2.0 * I * mu2 + 3.0 * I * mu - 2.0 * I, 1e-12);
    }
    const FareyWordTrace halfWord({1, 2}, {2, 0}, &maskit);
    expectNear(halfWord.evaluate({1, std::sqrt(3.0)}), {0, 0}, 1e-14);
    const FareyWordTrace zeroWord({0, 1}, {2, 0}, &maskit);
    expectNear(zeroWord.evaluate({0.5, 1}), -I * Complex{0.5, 1} - Complex{2, 0}, 0);
    expectNear(zeroWord.evaluate({0, 2}), {0, 0}, 0);
}

const RootFinderSettings defaults = runRootSettings;

TEST(RootFinder, StartThatIsARootIsReturnedExactly) {
    CountingFamily counting;
    const FareyWordTrace f({0, 1}, {2, 0}, &counting);
    EXPECT_TRUE(sameBits(findRoot(f, {0, 2}, defaults), {0, 2}));
    EXPECT_EQ(counting.calls, 1);
}

TEST(RootFinder, ConvergesToTheCuspOfOneHalf) {
    const FareyWordTrace f({1, 2}, {2, 0}, &maskit);
    const Complex root = findRoot(f, {0, 2}, defaults);
    EXPECT_LE(abs(f.evaluate(root)), 1e-13);
    expectNear(root, {1, 1.7320508075688772}, 1e-9);
}

TEST(RootFinder, NoIterationsReturnsTheStart) {
    const FareyWordTrace f({1, 2}, {2, 0}, &maskit);
    RootFinderSettings none = defaults;
    none.maxIterations = 0;
    EXPECT_TRUE(sameBits(findRoot(f, {0.25, 2.5}, none), {0.25, 2.5}));
}

TEST(RootFinder, ConstantFunctionGivesNaN) {
    const ConstantFamily constant;
    const FareyWordTrace f({0, 1}, {0, 0}, &constant);
    const Complex result = findRoot(f, {0.5, 0.5}, defaults);
    EXPECT_TRUE(std::isnan(result.re));
    EXPECT_TRUE(std::isnan(result.im));
}

TEST(RootFinder, NaNStartIsReturnedUnchanged) {
    CountingFamily counting;
    const FareyWordTrace f({1, 2}, {2, 0}, &counting);
    const Complex result = findRoot(f, {NAN, 1}, defaults);
    EXPECT_TRUE(std::isnan(result.re));
    EXPECT_EQ(result.im, 1.0);
    EXPECT_EQ(counting.calls, 1);
}

TEST(RootFinder, DerivativeOfALinearWordAndOneNewtonStep) {
    const FareyWordTrace f({0, 1}, {2, 0}, &maskit);
    expectNear(estimateDerivative(f, {0.3, 1.7}, 1e-8), {0, -1}, 1e-7);
    RootFinderSettings oneStep = defaults;
    oneStep.maxIterations = 1;
    expectNear(findRoot(f, {0.5, 2}, oneStep), {0, 2}, 1e-7);
}

TEST(RootFinder, StopTestNeedsBothConditions) {
    // From 2i + 0.5 the first Newton step of the linear word lands on the root,
    // where |f| is tiny, but that step was 0.5 long: a second step must follow.
    CountingFamily counting;
    const FareyWordTrace f({0, 1}, {2, 0}, &counting);
    findRoot(f, {0.5, 2}, defaults);
    EXPECT_EQ(counting.calls, 1 + 5 * 2);
}

TEST(RootFinder, StopTestComparisonsAreStrict) {
    CountingFamily counting;
    const FareyWordTrace f({0, 1}, {2, 0}, &counting);
    const Complex start{0.5, 2};  // |f(start)| = 0.5
    RootFinderSettings atValue = defaults;
    atValue.valueTolerance = 0.5;
    EXPECT_TRUE(sameBits(findRoot(f, start, atValue), start));
    EXPECT_EQ(counting.calls, 1);

    RootFinderSettings oneStep = defaults;
    oneStep.maxIterations = 1;
    const Complex first = findRoot(f, start, oneStep);
    RootFinderSettings atStep = defaults;
    atStep.valueTolerance = abs(f.evaluate(first));
    atStep.stepTolerance = abs(first - start);
    counting.calls = 0;
    EXPECT_TRUE(sameBits(findRoot(f, start, atStep), first));
    EXPECT_EQ(counting.calls, 1 + 5);
}

// tr W_{0/1} = (mu - 2) + 2^-60, counted. With the dyadic difference step
// 2^-20 every difference quotient is exact and the estimate is 1, so from 4
// Newton's method goes to z_1 = 2, where f = 2^-60 after a step of length 2,
// and then stays at 2 (2 - 2^-60 rounds to 2): every later step has length 0
// and |f| stays 2^-60. Which rule ends the solve then follows from the
// tolerances alone.
class NearRootFamily final : public SliceFamily {
public:
    Complex trace01(Complex mu) const override {
        ++calls;
        return (mu - Complex{2, 0}) + Complex{0x1p-60, 0};
    }
    Complex trace10(Complex) const override { return {2, 0}; }
    Complex trace11(Complex) const override { return {3, 0}; }
    Complex startValue() const override { return {4, 0}; }
    mutable int calls = 0;
};

TEST(RootFinder, StopRulesOnASolveOfKnownIterates) {
    struct Case {
        const char* rule;
        double start, valueTolerance, stepTolerance;
        int maxIterations;
        int steps;  // Newton steps the solve takes; the result is 2 unless it takes none
    };
    const Case cases[] = {
        {"value met at z_1, step not: one more step", 4, 1e-13, 1e-7, 100, 2},
        {"step of length 2 at a step tolerance of 2 passes", 4, 1e-13, 2.0, 100, 1},
        {"|f| = 2^-60 at a value tolerance of 2^-60 passes", 4, 0x1p-60, 1e-7, 100, 2},
        {"value never met: the steps of length 0 run to the cap", 4, 0x1p-61, 1e-7, 100, 100},
        {"the cap ends the solve before any test passes", 4, 0x1p-61, 1e-7, 7, 7},
        {"the cap's iterate is returned untested", 4, 1e-13, 1e-7, 1, 1},
        {"no step allowed: the start is returned", 4, 1e-13, 1e-7, 0, 0},
        {"a start that passes both tests is returned", 2, 1e-13, 1e-7, 100, 0},
        {"a start of step 0 still needs the value test", 2, 0x1p-61, 1e-7, 5, 5},
    };
    for (const Case& c : cases) {
        NearRootFamily family;
        const FareyWordTrace f({0, 1}, {0, 0}, &family);
        const RootFinderSettings settings{c.valueTolerance, c.stepTolerance, 0x1p-20, c.maxIterations};
        const Complex expected = c.steps == 0 ? Complex{c.start, 0} : Complex{2, 0};
        EXPECT_TRUE(sameBits(findRoot(f, {c.start, 0}, settings), expected)) << c.rule;
        // One evaluation of the start, then five per step.
        EXPECT_EQ(family.calls, 1 + 5 * c.steps) << c.rule;
        EXPECT_TRUE(sameBits(findRootFast(f, {c.start, 0}, settings), expected)) << c.rule;
    }
}

// From z_1 on the iterates stand still at 2, a cycle of period 1: the fast
// finder sees z_2 repeat z_1 and returns at once what the reference returns
// at its cap, after three walks of five lanes (z_0, z_1, z_2).
TEST(RootFinder, FastFinderEndsAStandingCycleAtItsFirstRepeat) {
    NearRootFamily family;
    const FareyWordTrace f({0, 1}, {0, 0}, &family);
    const RootFinderSettings neverMet{0x1p-61, 1e-7, 0x1p-20, 100};
    EXPECT_TRUE(sameBits(findRootFast(f, {4, 0}, neverMet), {2, 0}));
    EXPECT_EQ(family.calls, 3 * 5);
}

TEST(RootFinder, DerivativeEvaluationOrder) {
    CountingFamily recording;
    recording.recording = true;
    const FareyWordTrace f({1, 3}, {2, 0}, &recording);
    const Complex z{-0.0, 1.5};
    estimateDerivative(f, z, 0.25);
    ASSERT_EQ(recording.seen.size(), 4u);
    EXPECT_TRUE(sameBits(recording.seen[0], {-0.25, 1.5}));
    EXPECT_TRUE(sameBits(recording.seen[1], {0.25, 1.5}));
    // z - I*h keeps the -0 real part; z + I*h turns it into +0.
    EXPECT_TRUE(sameBits(recording.seen[2], {-0.0, 1.25}));
    EXPECT_TRUE(sameBits(recording.seen[3], {0.0, 1.75}));
}

}  // namespace
