#pragma once

#include <cmath>
#include <limits>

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
