#pragma once

#include <string>
#include <vector>

#include "analysis/image_circle_result.hpp"
#include "boundary/run_setup.hpp"
#include "boundary/trace_kernel.hpp"
#include "output/viewport.hpp"
#include "output/write_status.hpp"
#include "slice/complex.hpp"
#include "slice/fraction.hpp"
#include "slice/root_finder.hpp"
#include "slice/slice_family.hpp"

namespace corvane {

class GraphicsDevice;
class ProgressReporter;

// The points of one pleating ray in tracing order; the cusp is not included.
using PleatingRay = std::vector<Complex>;

struct BoundaryPoint {
    Fraction fraction;
    Complex mu;
    PleatingRay positiveRay;
    PleatingRay negativeRay;
};

// The central object of a run: the cusps with their rays, and the operations
// that compute and write them. The family, device and reporter are not owned.
class SliceComputation {
public:
    explicit SliceComputation(const SliceFamily* family) : family(family) {}

    // Boundary cusps along the Farey walk from start to end; startValue is
    // the cusp of start and is stored unchanged.
    void computeBoundary(const Fraction& start, const Fraction& end, Complex startValue);
    void computePositiveRays();
    void computeNegativeRays();

    void computeViewport(double aspectRatio);

    WriteStatus writeMathematica(const std::string& fileName) const;
    WriteStatus writeText(const std::string& fileName) const;
    WriteStatus writePostScript(const std::string& fileName) const;
    WriteStatus traceDerivativeAnalysis(const std::string& fileName) const;
    // An empty file name computes without writing a file.
    ImageCircleResult imageCircleAnalysis(double epsilon, int steps,
                                          const std::string& fileName) const;

    std::vector<BoundaryPoint> points;
    GraphicsDevice* device = nullptr;
    ProgressReporter* progress = nullptr;
    int rayCount = 0;
    const SliceFamily* family;
    Viewport viewport;
    int qmax = 80;
    int rayqmax = 10;
    double lengthParameter = 0.0;
    RootFinderSettings rootSettings = runRootSettings;
    double maxacc = 0.1;
    double minacc = 0.1;
    double initstep = 0.1;
    bool pray = true;
    bool nray = true;
    TraceKernel kernel = TraceKernel::fast;
    // Threads for the work that is independent per cusp (rays, analyses,
    // the writers' formatting): 0 for every CPU the process may use. Every
    // count gives the same bytes in every output.
    int threads = 0;

private:
    Complex solve(const FareyWordTrace& trace, Complex start) const;
    Complex derivativeAt(const FareyWordTrace& trace, Complex z) const;
    // The first count lanes are wanted; the fast kernel walks all lanes at once.
    NewtonLanes tracesAt(const FareyWordTrace& trace, const NewtonLanes& z, int count) const;
    void traceRays(bool positive);
    // One ray of the point, into ray (which the caller has emptied).
    void traceRay(const BoundaryPoint& point, bool positive, PleatingRay& ray) const;
};

// The progress total of a boundary walk from start to end in order qmax.
int expectedBoundaryTotal(const Fraction& start, const Fraction& end, int qmax);

}  // namespace corvane
