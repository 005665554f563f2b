#pragma once

// SliceComputation: the one central object of a run, its records and its
// operations.
//
// What a run computes. The boundary of the Maskit slice is represented by its
// cusps: for each fraction p/q of the Farey walk of order qmax (0/1 up to the
// last fraction below 1/1), the mu at which tr W_{p/q} = 2, each found by
// Newton's method from the cusp before it, so the walk is a continuation along
// the boundary (neighbouring fractions have neighbouring cusps). From each cusp
// with q <= rayqmax (not 0/1, not 1/1) two pleating rays are traced: curves
// along which tr W_{p/q} stays real, found by continuation in the trace value
// t, rising from 2 on the positive ray until it leaves the tracing region and
// falling from 2 to 0 on the negative ray. Each ray point is one solve for
// tr W_{p/q} = t from the previous point; the step in t doubles when the
// points came closer than maxacc and halves when they lay further apart than
// minacc, so the points keep about that spacing in the plane.
//
// The order of a run (run_driver.cpp): applyRunSetup (run_setup.hpp), the
// settings filled in, computeBoundary, computePositiveRays (pray),
// computeNegativeRays (nray), then, on the floors above, which read the
// computed records through a const SliceComputation: computeViewport
// (output/viewport_fit.hpp, which sets viewport), the writers in the fixed
// order Mathematica, text, PostScript (output/), the trace derivative
// analysis and the image circle analysis (analysis/).
//
// Where each operation lives:
//   computeBoundary, expectedBoundaryTotal     boundary/boundary_computation.cpp
//   computePositiveRays, computeNegativeRays,
//     traceRays, traceRay                      boundary/pleating_rays.cpp
//   solve, derivativeAt, tracesAt (the seam
//     between the kernels, trace_kernel.hpp)   boundary/trace_kernel.cpp
//
// The two roles of viewport: until the rays are traced it is the tracing
// region (rayTracingRegion, 0 < Re mu < 2, 1 < Im mu < 3), which bounds every
// ray; computeViewport then replaces it by the rectangle of aspect ratio ar
// about the cusps, which the picture shows and the text and Mathematica files
// record. In a run, a ray therefore never sees the fitted viewport and a
// writer never sees the tracing region.
//
// The rayCount hand-off: computeBoundary counts the fractions it walks with
// q <= rayqmax (the start record is never counted). The ray loops announce
// that number in their progress titles and use it as their progress total, and
// the text file writes it after " rays in total". It is not the number of rays
// traced: in a zoom run from a start fraction with q <= rayqmax that record
// gets rays too, one more than the count.
//
// Records are plain values: points holds every BoundaryPoint by value, in
// walk order, and the two RayStores hold the rays of the few records that
// have them; the family, the live device and the progress reporter are
// pointers that the computation does not own.

#include <cstddef>
#include <string>
#include <vector>

#include "boundary/boundary_segments.hpp"
#include "boundary/ray_store.hpp"
#include "boundary/run_setup.hpp"
#include "boundary/slice_settings.hpp"
#include "boundary/trace_kernel.hpp"
#include "boundary/viewport.hpp"
#include "parallel/stop_signal.hpp"
#include "slice/complex.hpp"
#include "slice/fraction.hpp"
#include "slice/root_finder.hpp"
#include "slice/slice_family.hpp"

namespace corvane {

class GraphicsDevice;
class ProgressReporter;

// One cusp of the boundary: its fraction as the walk produced it and mu. Its
// rays, if any, are in the computation's positiveRays and negativeRays under
// the record's index (ray_store.hpp).
struct BoundaryPoint {
    Fraction fraction;
    Complex mu;
};

// The central object of a run: the cusps with their rays, and the operations
// that compute them. What is made of them (the viewport's fit, the files, the
// analyses) is on the floors above. The family, device and reporter are not
// owned.
// Its settings (slice_settings.hpp) are its fields qmax, rayqmax and the
// rest, set as one value through settings().
class SliceComputation : public SliceSettings {
public:
    explicit SliceComputation(const SliceFamily* family, const SliceSettings& settings = {})
        : SliceSettings(settings), family(family) {}

    SliceSettings& settings() { return *this; }
    const SliceSettings& settings() const { return *this; }

    // Replaces points by the cusps along the Farey walk from start to end in
    // order qmax and sets rayCount. startValue must be the cusp of start; it
    // is stored unchanged as the first record. Every solve's result is stored,
    // converged or not. Needs device; reports on progress when present.
    // On more than one thread the walk is cut into segments computed at once
    // and verified against each other (boundary_segments.hpp), with the
    // bytes, device calls and progress marks of the one-core loop, which runs
    // on one thread and for a start outside the order-qmax sequence.
    void computeBoundary(const Fraction& start, const Fraction& end, Complex startValue);
    // The segments computeBoundary would cut the walk into, with their
    // guesses from a coarse run; empty when it runs the one-core loop.
    std::vector<BoundarySegment> planBoundarySegments(const Fraction& start, const Fraction& end,
                                                      Complex startValue) const;
    // computeBoundary along the given segments on `threads` threads. The start
    // must be a term of the order-qmax sequence, plan[0].first 1, the firsts
    // increasing, and each fraction the walk's term at that record (as the
    // plan above has them); the guesses may be anything. When outcomes is
    // given it gets what verification found, segment by segment.
    void computeBoundaryInSegments(const Fraction& start, const Fraction& end, Complex startValue,
                                   const std::vector<BoundarySegment>& plan,
                                   std::vector<SegmentOutcome>* outcomes = nullptr);
    // Refill the rays of one sign in every record (computeBoundary first);
    // records with q > rayqmax, 0/1 and 1/1 get an empty ray. Read the
    // viewport as the tracing region.
    void computePositiveRays();
    void computeNegativeRays();

    // The seam between the kernels (trace_kernel.hpp), for the analyses too:
    // the derivative of a word trace at z, and its values at the first count
    // of the lanes z (the fast kernel walks all lanes at once).
    Complex derivativeAt(const FareyWordTrace& trace, Complex z) const;
    NewtonLanes tracesAt(const FareyWordTrace& trace, const NewtonLanes& z, int count) const;

    std::vector<BoundaryPoint> points;
    // The rays of each sign, by index into points; computeBoundary empties
    // both, each ray loop refills its own.
    RayStore positiveRays;
    RayStore negativeRays;
    GraphicsDevice* device = nullptr;
    ProgressReporter* progress = nullptr;
    // Seen at every solve and every chunk of an analysis: once a stop is
    // asked for, the operation under way throws Stopped (stop_signal.hpp).
    const StopSignal* stop = nullptr;
    int rayCount = 0;
    const SliceFamily* family;
    Viewport viewport;

private:
    Complex solve(const FareyWordTrace& trace, Complex start) const;
    // The boundary solve of one fraction: its word trace with the target
    // 2 cosh(q L / 2), from start.
    Complex solveCusp(const Fraction& fraction, Complex start) const;
    // That word trace, with its target.
    FareyWordTrace cuspTrace(const Fraction& fraction) const;
    // The segments' chains a thread walks together: interleavedChainCount
    // with the fast kernel where the vector kernel runs, otherwise 1.
    int chainsPerThread() const;
    // computeBoundary's first steps: the start record, the progress title,
    // total and first mark, rayCount 0 and the colour of the live drawing;
    // returns the number of records the walk gives, the start's included.
    std::size_t beginBoundary(const Fraction& start, const Fraction& end, Complex startValue);
    // After beginBoundary: the rest of the one-core loop, or the segments.
    void runOneChain(const Fraction& start, const Fraction& end, Complex startValue);
    void runSegments(const Fraction& start, const Fraction& end, Complex startValue,
                     std::size_t records, const std::vector<BoundarySegment>& plan,
                     std::vector<SegmentOutcome>* outcomes);
    void traceRays(bool positive);
    // One ray of the point, into ray (which the caller has emptied).
    void traceRay(const BoundaryPoint& point, bool positive, PleatingRay& ray) const;
};

// What the records of a run hold in memory, for the memory check: the
// boundary's records (reserved whole, so exactly this), and the rays' store
// for `rays` rays of at most `pointsPerRay` points each, with what tracing
// `threads` rays at once holds while their lists grow. The one place where
// the records' layout meets the memory check.
// Both in bytes, as reals: a boundary too large for any memory is still
// counted, for the message that refuses it.
long double boundaryRecordBytes(long double records);
long double rayStoreBytes(long double rays, long double pointsPerRay, int threads);

// How many points a pleating ray may take under the step control with
// spacings maxacc and minacc: consecutive points lie about that far apart
// once the step has grown, and a ray inside the tracing region is rarely
// longer than 1.5 (the longest of order 100 is 1.49), so 4 / spacing, plus
// 160 for the doublings near a cusp of large denominator and the halvings
// along the way (the most of order 100 is 154 at spacing 0.1, 1352 at
// 0.001). An estimate from the step rule, not a theorem; 0 where no spacing
// bounds a ray (a spacing of 0 or not a number).
long double pleatingRayPointsEstimate(double maxacc, double minacc);

// The progress total of a boundary walk from start to end in order qmax.
int expectedBoundaryTotal(const Fraction& start, const Fraction& end, int qmax);

}  // namespace corvane
