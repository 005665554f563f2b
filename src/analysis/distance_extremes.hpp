#pragma once

// The extremes of the image circle analysis, folded so that a run on many
// threads gives the bits of the sequential fold, NaN rules included.

#include <cmath>
#include <limits>

#include "slice/complex.hpp"

namespace corvane {

// The image circle analysis keeps the smallest and the largest distance from
// 2 in sample order, with rules that make NaN order-dependent: a distance that
// is not >= min replaces min (so a NaN does, and the next number replaces the
// NaN), and only a distance > max replaces max (so a NaN never does).
//
// To fold stretches of samples apart (on several threads) and still get the
// sequential result, a stretch is summarised by the same fold started from
// +inf and -inf, and whether it held a NaN or any sample at all:
// - after a stretch's last NaN the running min no longer depends on what came
//   before it, so a stretch with a NaN sets min to its own fold;
// - otherwise, without NaN, the stretch's fold replaces min by the same rule
//   as one sample: a running min that is NaN is replaced by the stretch's
//   first sample and then folded on, which is the stretch's own fold, and a
//   number is replaced exactly when the stretch's minimum is smaller;
// - max ignores NaN and is the ordinary maximum either way.
struct DistanceExtremes {
    double min = 1000.0;
    double max = 0.0;

    void add(double d) {
        if (!(d >= min)) min = d;
        if (d > max) max = d;
    }
};

struct DistanceSummary {
    bool any = false;
    bool anyNaN = false;
    DistanceExtremes fold{std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};

    void add(double d) {
        any = true;
        if (std::isnan(d)) anyNaN = true;
        fold.add(d);
    }

    // The same as add(abs(v)), but the modulus is taken only where it may
    // move min or max. s = re*re + im*im is within 1 +- 3u (u = 2^-53) of
    // |v|^2 while nothing overflows or underflows, and abs(v) is within an
    // ulp of |v|; so s strictly inside the band (min^2 (1 + 2^-40), max^2
    // (1 - 2^-40)) means min < abs(v) < max, a sample that changes nothing.
    // The band needs min and max between 2^-500 and 2^500 (then s inside it
    // is a normal number far from overflow, and an underflowed product
    // cannot move it across an edge); otherwise it is NaN, which no s lies
    // inside, and every sample takes the exact path, as do NaN and infinite
    // parts (s is then NaN or infinite).
    void addModulusOf(Complex v) {
        const double s = v.re * v.re + v.im * v.im;
        if (s > bandLow_ && s < bandHigh_) return;
        add(abs(v));
        constexpr double smallest = 0x1p-500;
        constexpr double largest = 0x1p500;
        if (fold.min >= smallest && fold.max <= largest && fold.min <= fold.max) {
            bandLow_ = fold.min * fold.min * (1.0 + 0x1p-40);
            bandHigh_ = fold.max * fold.max * (1.0 - 0x1p-40);
        } else {
            bandLow_ = std::numeric_limits<double>::quiet_NaN();
            bandHigh_ = std::numeric_limits<double>::quiet_NaN();
        }
    }

private:
    double bandLow_ = std::numeric_limits<double>::quiet_NaN();
    double bandHigh_ = std::numeric_limits<double>::quiet_NaN();
};

// The running extremes after the samples that summary stands for.
inline void applySummary(DistanceExtremes& running, const DistanceSummary& summary) {
    if (!summary.any) return;
    if (summary.anyNaN || !(summary.fold.min >= running.min)) {
        running.min = summary.fold.min;
    }
    if (summary.fold.max > running.max) running.max = summary.fold.max;
}

}  // namespace corvane
