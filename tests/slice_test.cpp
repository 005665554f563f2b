/*
 * Checks the slice arithmetic from the bottom up: the base traces of the Maskit family, the
 * recursion that combines them into the trace of a Farey word, and the Newton search that solves
 * for the point where that trace reaches a target. FareyWordTrace joins the layers, since its
 * evaluate takes the base traces from a family at a point, runs the recursion and subtracts the
 * target. Many checks compare bits or count evaluations, so reordering the arithmetic or adding an
 * evaluation fails them even when the numbers stay close.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "boundary/run_setup.hpp"
#include "slice/farey_word_trace.hpp"
#include "slice/root_finder.hpp"
#include "slice/slice_family.hpp"
#include "test_families.hpp"

using namespace corvane;

namespace {

const MaskitFamily maskit;

// Feeds the recursion directly with the base traces at mu, so no target is subtracted as in
// FareyWordTrace::evaluate.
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
        // Tolerance 0 demands equal values but still takes -0 for +0, which is why the signs of
        // zeros have a test of their own.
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
    // The trace of a product is the product of the traces minus the trace of the word the two
    // parents differ by: t10 for 1/2, then t11 for 1/3.
    const Complex half = t01 * t11 - t10;
    const Complex third = t01 * half - t11;
    EXPECT_TRUE(sameBits(trace(0, 1), t01));
    EXPECT_TRUE(sameBits(trace(0, 7), t01));
    EXPECT_TRUE(sameBits(trace(1, 1), t11));
    EXPECT_TRUE(sameBits(trace(1, 2), half));
    // A fraction that is not in lowest terms must end the walk at its reduced form, here 1/2, as
    // 0/7 does at 0/1.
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
    // Each step gives 2 * last - previous: 1/1 is 3, 1/2 is 2 * 3 - 2 = 4, 1/3 is 2 * 4 - 3 = 5.
    // Such small integers are exact in a double, so EXPECT_EQ is fitting.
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
    // With the target 2 subtracted the polynomial is -mu^2 + 2 mu - 4, whose roots are 1 + i
    // sqrt(3) and its conjugate.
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
    // One evaluation shows that the start is accepted on its value alone, before any derivative is
    // estimated.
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
    // The word is 1 everywhere and the target 0, so the difference quotient is 0 and the Newton
    // step divides by it; the NaN must reach the caller.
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
    // The word is -i z - 2, with slope -i everywhere. Dividing rounding errors near 1e-16 by h =
    // 1e-8 leaves about 1e-8, hence the loose tolerance.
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
    // One evaluation at the start, then five for each step: four for the derivative and one for
    // the value at the new point.
    EXPECT_EQ(counting.calls, 1 + 5 * 2);
}

TEST(RootFinder, StopTestComparisonsAreStrict) {
    CountingFamily counting;
    const FareyWordTrace f({0, 1}, {2, 0}, &counting);
    const Complex start{0.5, 2};  // |f(start)| = 0.5
    RootFinderSettings atValue = defaults;
    atValue.valueTolerance = 0.5;
    // A value equal to the tolerance already counts as converged; only a larger one keeps the
    // search going.
    EXPECT_TRUE(sameBits(findRoot(f, start, atValue), start));
    EXPECT_EQ(counting.calls, 1);

    RootFinderSettings oneStep = defaults;
    oneStep.maxIterations = 1;
    const Complex first = findRoot(f, start, oneStep);
    RootFinderSettings atStep = defaults;
    // Both tolerances are set to exactly what the first step yields, so the search must stop there
    // with both at equality. This evaluate is counted too, so calls is reset before the search.
    atStep.valueTolerance = abs(f.evaluate(first));
    atStep.stepTolerance = abs(first - start);
    counting.calls = 0;
    EXPECT_TRUE(sameBits(findRoot(f, start, atStep), first));
    EXPECT_EQ(counting.calls, 1 + 5);
}

TEST(RootFinder, DerivativeEvaluationOrder) {
    CountingFamily recording;
    recording.recording = true;
    const FareyWordTrace f({1, 3}, {2, 0}, &recording);
    const Complex z{-0.0, 1.5};
    estimateDerivative(f, z, 0.25);
    // ASSERT rather than EXPECT, because the lines below index four entries. The step 0.25 is
    // exact in binary, so the points can be compared by bits.
    ASSERT_EQ(recording.seen.size(), 4u);
    EXPECT_TRUE(sameBits(recording.seen[0], {-0.25, 1.5}));
    EXPECT_TRUE(sameBits(recording.seen[1], {0.25, 1.5}));
    // z - I*h keeps the -0 real part; z + I*h turns it into +0.
    EXPECT_TRUE(sameBits(recording.seen[2], {-0.0, 1.25}));
    EXPECT_TRUE(sameBits(recording.seen[3], {0.0, 1.75}));
}

}  // namespace
