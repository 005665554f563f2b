#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "computation_fixture.hpp"
#include "analysis/image_circle_analysis.hpp"
#include "analysis/trace_derivative_analysis.hpp"
#include "output/mathematica_format.hpp"
#include "maskit_matrices.hpp"
#include "output_test_support.hpp"

using namespace corvane;

namespace {

// Reads back a number as the Mathematica files write it.
double parseMathematicaReal(std::string text) {
    const std::size_t power = text.find("*10^");
    if (power != std::string::npos) text.replace(power, 4, "e");
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << "not a number: " << text;
    return value;
}

Complex parseMathematicaComplex(const std::string& text) {
    const std::size_t separator = text.find("+I*");
    EXPECT_NE(separator, std::string::npos) << text;
    return {parseMathematicaReal(text.substr(0, separator)),
            parseMathematicaReal(text.substr(separator + 3))};
}

// The cusps of 0/1 and 1/2 of the Maskit slice: 2i, and 1 + sqrt(3) i where
// the trace of W_{1/2}, -mu^2 + 2 mu - 2, equals 2.
SliceComputation twoCusps() {
    SliceComputation computation(&maskitFamily());
    computation.points = {{{0, 1}, {0, 2}}, {{1, 2}, {1, std::sqrt(3.0)}}};
    return computation;
}

std::string traceDerivativeFile(const SliceComputation& computation) {
    return writtenFile(computation, &traceDerivativeAnalysis);
}

TEST(TraceDerivativeAnalysis, DerivativesAtTheCusps) {
    const std::vector<std::string> lines = splitLines(traceDerivativeFile(twoCusps()));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "tracederivatives = {");
    EXPECT_EQ(lines[3], "};");

    // The trace of W_{0/1} is -i mu, whose derivative is -i.
    ASSERT_EQ(lines[1].rfind("{0/1,", 0), 0u) << lines[1];
    ASSERT_EQ(lines[1].substr(lines[1].size() - 2), "},");
    const Complex d01 = parseMathematicaComplex(lines[1].substr(5, lines[1].size() - 7));
    EXPECT_NEAR(d01.re, 0.0, 1e-6);
    EXPECT_NEAR(d01.im, -1.0, 1e-6);
    EXPECT_NE(lines[1].find("+I*-"), std::string::npos);

    // That of W_{1/2} is -mu^2 + 2 mu - 2, with derivative -2 mu + 2, which is
    // -2 sqrt(3) i at its cusp. The last line has no comma.
    ASSERT_EQ(lines[2].rfind("{1/2,", 0), 0u) << lines[2];
    ASSERT_EQ(lines[2].back(), '}');
    const Complex d12 = parseMathematicaComplex(lines[2].substr(5, lines[2].size() - 6));
    EXPECT_NEAR(d12.re, 0.0, 1e-6);
    EXPECT_NEAR(d12.im, -2.0 * std::sqrt(3.0), 1e-6);
}

TEST(TraceDerivativeAnalysis, EmptyBoundaryGivesHeadAndTail) {
    SliceComputation computation(&maskitFamily());
    EXPECT_EQ(traceDerivativeFile(computation), "tracederivatives = {\n};\n");
}

// On a computed boundary every line holds the derivative of its cusp's word
// trace, held against the exact derivative of the generators' matrix product.
// The difference quotient with step 1e-8 keeps about eight digits.
TEST(TraceDerivativeAnalysis, EveryLineHoldsTheDerivativeAtItsCusp) {
    ComputationFixture f;
    f.computation.qmax = 9;
    f.computation.computeBoundary(runStartFraction, runEndFraction, f.family.startValue());
    const std::vector<std::string> lines = splitLines(traceDerivativeFile(f.computation));
    ASSERT_EQ(lines.size(), f.computation.points.size() + 2);
    for (std::size_t k = 0; k < f.computation.points.size(); ++k) {
        const BoundaryPoint& point = f.computation.points[k];
        std::string line = lines[k + 1];
        const std::string head = "{" + fractionText(point.fraction) + ",";
        ASSERT_EQ(line.rfind(head, 0), 0u) << line;
        if (k + 1 < f.computation.points.size()) {
            ASSERT_EQ(line.back(), ',') << line;
            line.pop_back();
        }
        ASSERT_EQ(line.back(), '}') << line;
        const Complex d = parseMathematicaComplex(line.substr(head.size(), line.size() - head.size() - 1));
        const std::complex<double> exact =
            traceByMatrices(point.fraction.p, point.fraction.q, {point.mu.re, point.mu.im})
                .derivative;
        EXPECT_LT(std::abs(std::complex<double>(d.re, d.im) - exact), 1e-6 * std::abs(exact))
            << line;
    }
}

// A family whose trace of W_{0/1} is mu^5, the others constant. For a
// polynomial f of degree five, Taylor's formula makes the mean of the central
// differences with step h along the real and the imaginary axis exactly
//   f'(z) + h^4 f^(5)(z) / 120,
// the h^2 terms cancelling between the two axes: here 5 z^4 + h^4. Near
// z = 0 the term h^4 is a visible part of the estimate, so the derivative a
// file holds shows the step it was taken with.
class QuinticFamily final : public SliceFamily {
public:
    Complex trace01(Complex mu) const override { return mu * mu * mu * mu * mu; }
    Complex trace10(Complex) const override { return {2, 0}; }
    Complex trace11(Complex) const override { return {3, 0}; }
    Complex startValue() const override { return {0, 0}; }
};

// A run's derivatives are difference estimates with step 1e-8, with either
// kernel; at these points h^4 is between 1e-6 and 2e-5 of the derivative, and
// the file's fifteen digits hold the estimate to about 1e-15, so a step off
// by one part in a million would fail.
TEST(TraceDerivativeAnalysis, ARunsDifferenceStepIsOneHundredMillionth) {
    const QuinticFamily quintic;
    const long double h = 1e-8L;
    const Complex points[] = {{1e-7, 0}, {0, 2e-7}, {-1e-7, 1e-7}, {1.5e-7, -0.5e-7}};
    for (const TraceKernel kernel : {TraceKernel::reference, TraceKernel::fast}) {
        SliceComputation computation(&quintic);
        applyRunSetup(computation);
        computation.kernel = kernel;
        for (const Complex z : points) computation.points.push_back({{0, 1}, z});
        const std::vector<std::string> lines = splitLines(traceDerivativeFile(computation));
        ASSERT_EQ(lines.size(), std::size(points) + 2);
        for (std::size_t k = 0; k < std::size(points); ++k) {
            std::string line = lines[k + 1];
            if (line.back() == ',') line.pop_back();
            ASSERT_EQ(line.rfind("{0/1,", 0), 0u) << line;
            const Complex d = parseMathematicaComplex(line.substr(5, line.size() - 6));
            const std::complex<long double> z(points[k].re, points[k].im);
            const std::complex<long double> exact = 5.0L * z * z * z * z + h * h * h * h;
            EXPECT_LT(std::abs(std::complex<long double>(d.re, d.im) - exact),
                      1e-12L * std::abs(exact))
                << line;
        }
    }
}

TEST(ImageCircleAnalysis, CircleOfTheFirstCuspHasRadiusEpsilon) {
    // -i mu is linear with derivative of modulus 1, so the image circle about 2
    // has radius epsilon up to rounding. The derivative is a difference
    // quotient with step 1e-8 of values near 2, which keeps about eight of
    // the sixteen digits: rounding here means a relative 1e-7.
    SliceComputation computation = twoCusps();
    computation.points.resize(1);
    const int steps = 80;
    const double tolerance = 1e-7;
    for (const double epsilon : {1.0, 0.25}) {
        ScratchDirectory scratch;
        const std::string name = scratch.file("ica.m");
        const ImageCircleResult result = imageCircleAnalysis(computation, epsilon, steps, name);
        ASSERT_TRUE(result.status.ok) << result.status.error;
        EXPECT_NEAR(result.min, epsilon, tolerance * epsilon);
        EXPECT_NEAR(result.max, epsilon, tolerance * epsilon);
        EXPECT_LE(result.min, result.max);

        const std::vector<std::string> lines = splitLines(readFile(name));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(steps) + 4);
        EXPECT_EQ(lines[0], "imagecircles = {");
        EXPECT_EQ(lines[1], "{0/1, {");
        EXPECT_EQ(lines[steps + 2], "}}");
        EXPECT_EQ(lines[steps + 3], "};");
        for (int k = 0; k < steps; ++k) {
            std::string sample = lines[2 + k];
            if (k < steps - 1) {
                ASSERT_EQ(sample.back(), ',') << sample;
                sample.pop_back();
            }
            const Complex w = parseMathematicaComplex(sample);
            EXPECT_NEAR(std::hypot(w.re - 2.0, w.im), epsilon, tolerance * epsilon) << k;
        }
        // Sample 0 lies straight right of the cusp, at 2i + epsilon, whose
        // trace is 2 - epsilon i.
        const Complex first = parseMathematicaComplex(lines[2].substr(0, lines[2].size() - 1));
        EXPECT_NEAR(first.re, 2.0, 1e-15);
        EXPECT_NEAR(first.im, -epsilon, tolerance * epsilon);
    }
}

// Beyond 2^20 samples per circle the sample angles are not held but worked
// out one by one; the circle must be as round as with the held angles.
TEST(ImageCircleAnalysis, CircleBeyondTheHeldAnglesIsRoundToo) {
    SliceComputation computation = twoCusps();
    computation.points.resize(1);
    const int steps = (1 << 20) + 3;
    const ImageCircleResult result = imageCircleAnalysis(computation, 0.5, steps, "");
    ASSERT_TRUE(result.status.ok);
    EXPECT_NEAR(result.min, 0.5, 1e-7 * 0.5);
    EXPECT_NEAR(result.max, 0.5, 1e-7 * 0.5);
}

TEST(ImageCircleAnalysis, NoSamplesLeaveTheStartingValues) {
    struct Case {
        std::vector<BoundaryPoint> points;
        int steps;
        const char* file;
    };
    const std::vector<BoundaryPoint> two = twoCusps().points;
    const Case cases[] = {
        {two, 0, "imagecircles = {\n{0/1, {\n}},\n{1/2, {\n}}\n};\n"},
        {two, -3, "imagecircles = {\n{0/1, {\n}},\n{1/2, {\n}}\n};\n"},
        {{}, 80, "imagecircles = {\n};\n"},
    };
    for (const Case& c : cases) {
        SliceComputation computation(&maskitFamily());
        computation.points = c.points;
        ScratchDirectory scratch;
        const std::string name = scratch.file("ica.m");
        const ImageCircleResult result = imageCircleAnalysis(computation, 1.0, c.steps, name);
        EXPECT_EQ(result.min, 1000.0) << c.steps;
        EXPECT_EQ(result.max, 0.0) << c.steps;
        EXPECT_EQ(readFile(name), c.file) << c.steps;
    }
}

TEST(ImageCircleAnalysis, SavingDoesNotChangeTheResult) {
    const SliceComputation computation = twoCusps();
    ScratchDirectory scratch;
    const ImageCircleResult saved = imageCircleAnalysis(computation, 0.5, 16, scratch.file("ica.m"));
    ASSERT_TRUE(saved.status.ok) << saved.status.error;

    // Without a name nothing is written, not even in the working directory.
    ScratchDirectory workingDirectory;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(workingDirectory.path());
    const ImageCircleResult unsaved = imageCircleAnalysis(computation, 0.5, 16, "");
    std::filesystem::current_path(previous);
    EXPECT_TRUE(unsaved.status.ok);
    EXPECT_EQ(unsaved.status.error, "");
    EXPECT_TRUE(workingDirectory.empty());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(saved.min), std::bit_cast<std::uint64_t>(unsaved.min));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(saved.max), std::bit_cast<std::uint64_t>(unsaved.max));
    // The trace of W_{1/2} is not linear, so its circle is not round.
    EXPECT_LT(saved.min, saved.max);

    // The result is the nearest and the farthest of the saved image points.
    double nearest = 1000.0, farthest = 0.0;
    int samples = 0;
    for (std::string line : splitLines(readFile(scratch.file("ica.m")))) {
        if (line.find("+I*") == std::string::npos) continue;
        if (line.back() == ',') line.pop_back();
        const Complex w = parseMathematicaComplex(line);
        const double d = std::hypot(w.re - 2.0, w.im);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
        ++samples;
    }
    EXPECT_EQ(samples, 2 * 16);
    EXPECT_NEAR(saved.min, nearest, 1e-14);
    EXPECT_NEAR(saved.max, farthest, 1e-14);
}

TEST(ImageCircleAnalysis, NotANumberReplacesMinAndNeverBecomesMax) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SliceComputation computation = twoCusps();
    computation.points[1].mu = {nan, nan};
    const ImageCircleResult nanLast = imageCircleAnalysis(computation, 1.0, 8, "");
    EXPECT_TRUE(std::isnan(nanLast.min));
    EXPECT_NEAR(nanLast.max, 1.0, 1e-7);

    // After a NaN any distance replaces min again.
    std::swap(computation.points[0], computation.points[1]);
    const ImageCircleResult nanFirst = imageCircleAnalysis(computation, 1.0, 8, "");
    EXPECT_NEAR(nanFirst.min, 1.0, 1e-7);
    EXPECT_NEAR(nanFirst.max, 1.0, 1e-7);
}

TEST(ImageCircleAnalysis, FileThatCannotBeOpenedStopsAtOnce) {
    const SliceComputation computation = twoCusps();
    ScratchDirectory scratch;
    const std::string name = scratch.file("missing/ica.m");
    const ImageCircleResult result = imageCircleAnalysis(computation, 1.0, 80, name);
    EXPECT_FALSE(result.status.ok);
    EXPECT_FALSE(result.status.error.empty());
    EXPECT_EQ(result.min, 1000.0);
    EXPECT_EQ(result.max, 0.0);
}

// The analyses' values kept in memory are the numbers their files hold, on
// one thread and on several.
TEST(AnalysisValues, AreTheNumbersOfTheFiles) {
    ComputationFixture f;
    f.computation.qmax = 40;
    f.computation.computeBoundary(runStartFraction, runEndFraction, f.family.startValue());
    const std::size_t records = f.computation.points.size();
    const std::vector<std::string> derivativeLines = splitLines(traceDerivativeFile(f.computation));
    ASSERT_EQ(derivativeLines.size(), records + 2);
    constexpr int steps = 7;
    ScratchDirectory scratch;
    ASSERT_TRUE(imageCircleAnalysis(f.computation, 0.3, steps, scratch.file("ica.m")).status.ok);
    std::vector<std::string> imageLines;
    for (const std::string& line : splitLines(readFile(scratch.file("ica.m")))) {
        if (line.find("+I*") != std::string::npos) imageLines.push_back(line);
    }
    ASSERT_EQ(imageLines.size(), records * steps);

    for (const int threads : {1, 4}) {
        f.computation.threads = threads;
        const std::vector<Complex> derivatives = traceDerivatives(f.computation);
        ASSERT_EQ(derivatives.size(), records);
        for (std::size_t i = 0; i < records; ++i) {
            const std::string text = formatMathematicaComplex(derivatives[i]);
            EXPECT_NE(derivativeLines[i + 1].find("," + text + "}"), std::string::npos)
                << threads << " threads: " << derivativeLines[i + 1] << " against " << text;
        }
        std::vector<Complex> kept(records * steps, Complex{NAN, NAN});
        const ImageCircleResult result = imageCircleAnalysis(f.computation, 0.3, steps, "", kept);
        EXPECT_LE(result.min, result.max);
        for (std::size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(imageLines[k].rfind(formatMathematicaComplex(kept[k]), 0), 0u)
                << threads << " threads, sample " << k << ": " << imageLines[k];
        }
    }
}

}  // namespace
