#include <algorithm>
#include <cmath>
#include <new>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "boundary/farey_sequence.hpp"
#include "boundary/progress_reporter.hpp"
#include "boundary/slice_computation.hpp"
#include "graphics/graphics_device.hpp"
#include "parallel/small_work.hpp"
#include "resources/available_cpus.hpp"
#include "slice/interleaved_solves.hpp"

namespace corvane {

namespace {

// Truncation toward zero that stays defined for every double: values beyond
// the int range clamp to its limits and NaN gives 0.
int truncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

}  // namespace

long double boundaryRecordBytes(long double records) {
    return records * static_cast<long double>(sizeof(BoundaryPoint));
}

int expectedBoundaryTotal(const Fraction& start, const Fraction& end, int qmax) {
    // The Farey sequence of order n has about 3 n^2 / pi^2 terms per unit
    // interval; 0.10132118364233778 is 1/pi^2. Evaluated left to right: the
    // order of the products decides the truncated total that is displayed.
    const double span = fractionValue(end) - fractionValue(start);
    return truncateToInt(span * qmax * qmax * 3.0 * 0.10132118364233778);
}

FareyWordTrace SliceComputation::cuspTrace(const Fraction& fraction) const {
    throwIfStopped(stop);
    const Complex target{2.0 * std::cosh(fraction.q * lengthParameter * 0.5), 0.0};
    return FareyWordTrace(fraction, target, family);
}

Complex SliceComputation::solveCusp(const Fraction& fraction, Complex start) const {
    return solve(cuspTrace(fraction), start);
}

int SliceComputation::chainsPerThread() const {
    return kernel == TraceKernel::fast && interleavedSolvesAvailable() ? interleavedChainCount : 1;
}

std::size_t SliceComputation::beginBoundary(const Fraction& start, const Fraction& end,
                                            Complex startValue) {
    points.clear();
    positiveRays.clear();
    negativeRays.clear();
    // Reserved whole: growing by doubling would hold the old and the new
    // buffer at once at the end, twice the data. A reservation that fails
    // is out of memory like any other (growing would need more still).
    const auto records = static_cast<std::size_t>(1 + fareyWalkLength(start, end, qmax));
    points.reserve(records);
    points.push_back(BoundaryPoint{start, startValue});
    if (progress != nullptr) {
        progress->title = "Computing boundary using the order " + std::to_string(qmax) +
                          " farey sequence";
        progress->total = expectedBoundaryTotal(start, end, qmax);
        progress->set(0);
    }
    rayCount = 0;
    device->setColor(0, 0, 0);
    return records;
}

void SliceComputation::computeBoundary(const Fraction& start, const Fraction& end,
                                       Complex startValue) {
    // The records are reserved first: a walk too long for memory fails
    // there, before any planning.
    const std::size_t records = beginBoundary(start, end, startValue);
    std::vector<BoundarySegment> plan;
    // About a microsecond a record on one core (1.0 at order 80, 1.3 at
    // 1000, measured): a walk of a few thousand records is one chain.
    constexpr double secondsPerRecord = 1e-6;
    const double work = static_cast<double>(records) * secondsPerRecord;
    // Segments for several threads, or for the chains one thread walks
    // together.
    const int chains = effectiveThreads(threads) * chainsPerThread();
    if (threadsForWork(chains, work) > 1 && startsInSequence(start, qmax)) {
        // The records are laid out (the first write to each of their
        // pages, 70 ms at order 4000, 0.3 s at 8000) on another thread while
        // the segments are planned; the planner reads only the settings.
        // Within the reserved capacity nothing is allocated.
        // It is laid out in steps, so that a stop asked for during the
        // planning does not wait for the whole of it; runSegments lays out
        // whatever it left. The thread is joined however the planning ends.
        struct Joined {
            std::thread thread;
            ~Joined() {
                if (thread.joinable()) thread.join();
            }
        } layout;
        if (effectiveThreads(threads) > 1) {
            try {
                layout.thread = std::thread([&] {
                    constexpr std::size_t step = std::size_t{1} << 16;
                    while (points.size() < records && !(stop != nullptr && stop->requested())) {
                        points.resize(std::min(records, points.size() + step));
                    }
                });
            } catch (const std::system_error&) {
            } catch (const std::bad_alloc&) {
            }
        }
        plan = planBoundarySegments(start, end, startValue);
        if (layout.thread.joinable()) layout.thread.join();
        throwIfStopped(stop);  // before runSegments lays out what is left
    }
    if (plan.size() > 1) {
        runSegments(start, end, startValue, records, plan, nullptr);
    } else {
        points.resize(1);
        runOneChain(start, end, startValue);
    }
}

void SliceComputation::computeBoundaryInSegments(const Fraction& start, const Fraction& end,
                                                 Complex startValue,
                                                 const std::vector<BoundarySegment>& plan,
                                                 std::vector<SegmentOutcome>* outcomes) {
    const std::size_t records = beginBoundary(start, end, startValue);
    if (outcomes != nullptr) outcomes->clear();
    if (plan.empty()) {
        runOneChain(start, end, startValue);
    } else {
        runSegments(start, end, startValue, records, plan, outcomes);
    }
}

// The one-core loop: each cusp solved from the one before, as it is walked.
void SliceComputation::runOneChain(const Fraction& start, const Fraction& end,
                                   Complex startValue) {
    Complex previous = startValue;
    FareyWalk walk(start, end, qmax);
    Fraction fraction;
    while (walk.next(fraction)) {
        if (fraction.q <= rayqmax) ++rayCount;
        const Complex cusp = solveCusp(fraction, previous);
        device->line(previous.re, previous.im, cusp.re, cusp.im);
        points.push_back(BoundaryPoint{fraction, cusp});
        if (progress != nullptr) progress->set(progress->current + 1);
        previous = cusp;
    }
    if (progress != nullptr) progress->finish();
}

}  // namespace corvane
