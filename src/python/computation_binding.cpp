// The computations of the module: the boundary with its rays and viewport,
// and the two analyses of the cusps. Each call makes its own family, device
// and SliceComputation, so calls share nothing, also when several run at once
// from threads of the interpreter; the computing itself runs without the
// interpreter's lock, on a thread of its own that the calling thread watches
// for interrupts and progress (watched_run.hpp).

#include <pybind11/complex.h>
#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis/image_circle_analysis.hpp"
#include "analysis/trace_derivative_analysis.hpp"
#include "boundary/run_setup.hpp"
#include "boundary/slice_computation.hpp"
#include "graphics/graphics_device.hpp"
#include "output/viewport_fit.hpp"
#include "python/binding.hpp"
#include "python/numpy_arrays.hpp"
#include "python/walk_request.hpp"
#include "python/watched_run.hpp"
#include "slice/slice_family.hpp"

namespace corvane::python {

namespace {

// What one computation needs, made afresh for every call.
struct Computation {
    // Default settings serve the two analyses, which bring their own points and set the thread
    // count afterwards; compute passes its settings in full. The device is attached after the run
    // setup, so a device set by applyRunSetup would be replaced here.
    explicit Computation(const SliceSettings& settings = {}) : computation(&family, settings) {
        applyRunSetup(computation);
        computation.device = &device;
    }
    // computation holds the addresses of family and device in this same object, so a copied or
    // assigned Computation would go on pointing into the one it came from.
    Computation(const Computation&) = delete;
    Computation& operator=(const Computation&) = delete;

    // family is declared before computation because the constructor hands its address on. Members
    // are destroyed in reverse order, so family and device both outlive the computation that
    // points at them.
    MaskitFamily family;
    NullDevice device;
    SliceComputation computation;
};

// Passes 0 through unchanged for the computation to interpret; a negative count raises
// invalid_argument, which pybind11 turns into a ValueError.
int checkedThreads(int threads) {
    if (threads < 0) throw std::invalid_argument("threads must be 0 (every CPU) or more");
    return threads;
}

// An absent pair (None in Python) stays absent rather than becoming a fraction such as 0/1. The
// two numbers are copied as they stand, without reduction or a range check.
std::optional<Fraction> fractionArgument(const std::optional<std::pair<int, int>>& value) {
    if (!value) return std::nullopt;
    return Fraction{value->first, value->second};
}

// Three parallel arrays in walk order: index i in p, q and mu is the same boundary point. The
// lambdas read plain C++ data, as arrayOf needs, since it may fill a large array without the
// interpreter's lock.
py::dict boundaryRecords(const std::vector<BoundaryPoint>& points) {
    py::dict records;
    records["p"] = arrayOf<IntArray>(points.size(), [&](std::size_t i) { return points[i].fraction.p; });
    records["q"] = arrayOf<IntArray>(points.size(), [&](std::size_t i) { return points[i].fraction.q; });
    records["mu"] =
        arrayOf<ComplexArray>(points.size(), [&](std::size_t i) { return toStd(points[i].mu); });
    return records;
}

// The rays of one sign as (p, q, cusp, points) in walk order, every traced
// ray that holds a point (as the data files list them); the points do not
// include the cusp.
py::list rayList(const std::vector<BoundaryPoint>& points, const RayStore& store) {
    // An entry does not carry its own fraction or cusp: entry.record is an index into points, so
    // the store must come from the same computation as the points, and points must not be
    // reordered in between.
    py::list rays;
    for (const RayStore::Entry& entry : store) {
        const BoundaryPoint& point = points[entry.record];
        rays.append(py::make_tuple(point.fraction.p, point.fraction.q, toStd(point.mu),
                                   complexArray(entry.ray)));
    }
    return rays;
}

// Checks the arguments and settles the walk with the interpreter's lock held, computes inside the
// watched run, and then builds the dictionary from what the run left in the computation. A refusal
// therefore reaches Python before any computing starts.
py::dict compute(int qmax, int rayqmax, std::optional<std::pair<int, int>> start,
                 std::optional<std::pair<int, int>> end, std::optional<std::complex<double>> startCusp,
                 std::optional<std::string> zoomFile, double maxacc, double minacc, double initstep,
                 bool positive, bool negative, double ar, int threads, py::object progress) {
    // Written as a negated test so that NaN is refused too: every comparison with NaN is false.
    // isfinite then refuses infinity, which would pass the first half.
    if (!(ar > 0.0 && std::isfinite(ar))) {
        throw std::invalid_argument("Aspect ratio (-ar) must be a positive number.");
    }
    if (rayqmax < 0) throw std::invalid_argument("rayqmax must be 0 or more");
    WalkArguments arguments;
    arguments.qmax = qmax;
    arguments.start = fractionArgument(start);
    arguments.end = fractionArgument(end);
    if (startCusp) arguments.startCusp = fromStd(*startCusp);
    arguments.zoomFile = std::move(zoomFile);
    const Walk walk = resolveWalk(arguments);

    SliceSettings settings;
    settings.qmax = qmax;
    settings.rayqmax = rayqmax;
    settings.maxacc = maxacc;
    settings.minacc = minacc;
    settings.initstep = initstep;
    settings.pray = positive;
    settings.nray = negative;
    settings.threads = checkedThreads(threads);
    Computation run(settings);
    SliceComputation& computation = run.computation;
    // One stage for the boundary and one for each sign of rays asked for: both signs give 3,
    // neither gives 1. The count must agree with the calls in the lambda below.
    WatchedRun watched(std::move(progress), 1 + int{positive} + int{negative});
    computation.stop = watched.stop();
    computation.progress = watched.reporter();
    // The boundary must come first, since the stored rays refer to its points by index, and the
    // viewport last, once the points and rays are there. The lambda captures by reference, which
    // holds because run returns before these locals go out of scope.
    watched.run([&] {
        computation.computeBoundary(walk.start, walk.end, walk.startCusp);
        if (positive) computation.computePositiveRays();
        if (negative) computation.computeNegativeRays();
        computeViewport(computation, ar);
    });

    py::dict result = boundaryRecords(computation.points);
    const Viewport& v = computation.viewport;
    result["viewport"] = py::make_tuple(v.left, v.bottom, v.right, v.top);
    result["ray_count"] = computation.rayCount;
    // None means that this sign was not asked for; an empty list means that it was asked for but
    // no ray was stored.
    result["positive"] = positive ? py::object(rayList(computation.points, computation.positiveRays))
                                  : py::object(py::none());
    result["negative"] = negative ? py::object(rayList(computation.points, computation.negativeRays))
                                  : py::object(py::none());
    result["warnings"] = walk.warnings;
    return result;
}

// The records of a boundary given as arrays (from this module or a data
// file), checked so that every word can be walked.
std::vector<BoundaryPoint> recordsOf(const IntArray& p, const IntArray& q, const ComplexArray& mu) {
    // Lengths are compared here because the unchecked accessors below do no bounds checking: a
    // shorter q or mu would be read past its end.
    if (p.ndim() != 1 || q.ndim() != 1 || mu.ndim() != 1 || p.shape(0) != q.shape(0) ||
        p.shape(0) != mu.shape(0)) {
        throw std::invalid_argument("p, q and mu must be one-dimensional arrays of one length");
    }
    const auto ps = p.unchecked<1>();
    const auto qs = q.unchecked<1>();
    const auto mus = mu.unchecked<1>();
    std::vector<BoundaryPoint> points(static_cast<std::size_t>(p.shape(0)));
    for (py::ssize_t i = 0; i < p.shape(0); ++i) {
        // The trace walk of a fraction with p < 0 or q < 1 never ends.
        if (ps(i) < 0 || qs(i) < 1 || ps(i) > INT32_MAX || qs(i) > INT32_MAX) {
            throw std::invalid_argument("record " + std::to_string(i) + ": the fraction " +
                                        std::to_string(ps(i)) + "/" + std::to_string(qs(i)) +
                                        " cannot be walked (p >= 0 and q >= 1 are needed)");
        }
        BoundaryPoint& point = points[static_cast<std::size_t>(i)];
        point.fraction = Fraction{static_cast<int>(ps(i)), static_cast<int>(qs(i))};
        point.mu = fromStd(mus(i));
    }
    return points;
}

// Takes a boundary back from Python instead of computing it: the records are checked and copied
// into a fresh computation, so the analysis does not touch the caller's arrays while other Python
// threads run. Value i of the result belongs to record i.
ComplexArray traceDerivatives(const IntArray& p, const IntArray& q, const ComplexArray& mu,
                              int threads, py::object progress) {
    Computation run;
    run.computation.points = recordsOf(p, q, mu);
    run.computation.threads = checkedThreads(threads);
    WatchedRun watched(std::move(progress), 1);
    run.computation.stop = watched.stop();
    std::vector<Complex> derivatives;
    watched.run([&] { derivatives = traceDerivatives(run.computation); });
    return ownedComplexArray(std::move(derivatives));
}

// Returns (min, max, samples), where samples is None unless keepSamples is set. The analysis takes
// the buffer by reference, so its size tells whether there is room for the samples.
py::tuple imageCircles(const IntArray& p, const IntArray& q, const ComplexArray& mu,
                       double epsilon, int steps, bool keepSamples, int threads,
                       py::object progress) {
    Computation run;
    run.computation.points = recordsOf(p, q, mu);
    run.computation.threads = checkedThreads(threads);
    const std::size_t records = run.computation.points.size();
    // A negative steps counts as 0 here; cast directly, -1 would become the largest std::size_t
    // and the allocation below would fail. The analysis itself still receives steps as given.
    const std::size_t perCircle = static_cast<std::size_t>(std::max(steps, 0));
    // One block for all circles: 3 records at 4 steps make 12 values. It is allocated before the
    // run and stays empty when the samples are not wanted.
    std::vector<Complex> buffer(keepSamples ? records * perCircle : 0);
    WatchedRun watched(std::move(progress), 1);
    run.computation.stop = watched.stop();
    ImageCircleResult result;
    watched.run([&] { result = imageCircleAnalysis(run.computation, epsilon, steps, "", buffer); });
    py::object samples = py::none();
    if (keepSamples) {
        // The shape is (records, steps), whose product is the buffer's size, as ownedComplexArray
        // requires. The buffer moves into the array, so the samples are not held twice.
        samples = ownedComplexArray(std::move(buffer), {static_cast<py::ssize_t>(records),
                                                        static_cast<py::ssize_t>(perCircle)});
    }
    return py::make_tuple(result.min, result.max, samples);
}

}  // namespace

void bindComputation(py::module_& module) {
    // pybind11 matches these names to the C++ parameters by position, so the list must follow the
    // order of the function's parameters; a swap between two of one type, such as maxacc and
    // minacc, would still compile.
    module.def("_compute", &compute, py::arg("qmax"), py::arg("rayqmax"), py::arg("start"),
               py::arg("end"), py::arg("start_cusp"), py::arg("zoom"), py::arg("maxacc"),
               py::arg("minacc"), py::arg("initstep"), py::arg("positive"), py::arg("negative"),
               py::arg("ar"), py::arg("threads"), py::arg("progress"));
    module.def("_trace_derivatives", &traceDerivatives, py::arg("p"), py::arg("q"), py::arg("mu"),
               py::arg("threads"), py::arg("progress"));
    module.def("_image_circles", &imageCircles, py::arg("p"), py::arg("q"), py::arg("mu"),
               py::arg("epsilon"), py::arg("steps"), py::arg("samples"), py::arg("threads"),
               py::arg("progress"));
}

}  // namespace corvane::python
