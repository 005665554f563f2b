/*
 * Feeds the same complex differences to two running min/max summaries, one through abs and the
 * other through addModulusOf, and requires them to agree after each sample. expectSameSummary does
 * the comparing for both tests: the first supplies short hand-picked sequences, the second seeded
 * random points near a circle. Order within a sequence matters, because each sample meets the
 * extremes left by those before it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "analysis/distance_extremes.hpp"
#include "slice/complex.hpp"

using namespace corvane;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Comparing bit patterns tells 0.0 from -0.0, which == treats as equal, and lets a NaN match
// itself, which == never does.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// The summary of the differences taken through the squared-modulus shortcut
// against the one of their exact moduli, field by field, to the bit.
void expectSameSummary(const std::vector<Complex>& differences) {
    DistanceSummary exact;
    DistanceSummary shortcut;
    for (const Complex v : differences) {
        exact.add(abs(v));
        shortcut.addModulusOf(v);
        // Checking inside the loop pins a mismatch to the sample that caused it. A failed ASSERT
        // leaves only this helper, so the caller goes on with its next sequence.
        ASSERT_EQ(shortcut.any, exact.any);
        ASSERT_EQ(shortcut.anyNaN, exact.anyNaN);
        ASSERT_EQ(bits(shortcut.fold.min), bits(exact.fold.min))
            << "after (" << v.re << ", " << v.im << ")";
        ASSERT_EQ(bits(shortcut.fold.max), bits(exact.fold.max))
            << "after (" << v.re << ", " << v.im << ")";
    }
}

TEST(DistanceSummary, ShortcutGivesTheExactModuliSummary) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double huge = std::numeric_limits<double>::max();
    struct Case {
        const char* what;
        std::vector<Complex> differences;
    };
    // Squares leave the range of double long before moduli do: 1e200 squared overflows to infinity
    // and 1e-200 squared underflows to zero, though both moduli are ordinary doubles.
    const Case cases[] = {
        {"a NaN part after numbers, then numbers again",
         {{0.3, 0.4}, {1.0, 0.0}, {0.5, 0.1}, {nan, 0.2}, {0.4, 0.3}, {0.6, 0.0}, {0.2, 0.1}}},
        {"infinite parts, beside a NaN as well",
         {{0.5, 0.5}, {inf, 0.0}, {0.7, 0.1}, {-inf, nan}, {0.1, 0.0}}},
        {"moduli equal to the extremes and one ulp beside them",
         {{0.6, 0.8}, {0.0, 2.0}, {0.8, 0.6}, {std::nextafter(1.0, 0.0), 0.0},
          {std::nextafter(2.0, 3.0), 0.0}, {1.0, 0.0}, {2.0, 0.0}}},
        {"extremes beyond the band's range",
         {{1e-200, 0.0}, {1e-170, 1e-170}, {1e200, 1e-200}, {3e150, 3e150}, {1.0, 1.0},
          {tiny, tiny}, {huge, 0.0}, {0.5, 0.0}}},
        {"zero and negative zero", {{0.0, -0.0}, {-0.0, 0.0}, {1.0, 0.0}, {0.0, 0.0}}},
        {"a lone sample", {{0.25, -0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectSameSummary(c.differences);
    }
}

// Image circles about a cusp: points close to a circle, a few of them nudged
// by single ulps across the running extremes, now and then a NaN.
TEST(DistanceSummary, ShortcutGivesTheExactModuliSummaryOnNearCircles) {
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    std::uniform_real_distribution<double> spread(-1e-9, 1e-9);
    for (int trial = 0; trial < 200; ++trial) {
        // The cast precedes the subtraction because random() is unsigned; exponents run from -20
        // to 19.
        const double radius = std::ldexp(1.0, static_cast<int>(random() % 40) - 20);
        std::vector<Complex> differences;
        for (int k = 0; k < 400; ++k) {
            const double t = angle(random);
            double r = radius * (1.0 + spread(random));
            // The emptiness test keeps the index below from taking a remainder by zero.
            if (random() % 50 == 0 && !differences.empty()) {
                r = std::nextafter(abs(differences[random() % differences.size()]),
                                   random() % 2 ? inf : 0.0);
            }
            Complex v{r * std::cos(t), r * std::sin(t)};
            if (random() % 300 == 0) v.im = nan;
            differences.push_back(v);
        }
        expectSameSummary(differences);
    }
}

}  // namespace
