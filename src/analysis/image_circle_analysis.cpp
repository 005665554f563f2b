#include <algorithm>
#include <cmath>
#include <vector>

#include "boundary/slice_computation.hpp"
#include "output/mathematica_format.hpp"
#include "output/number_format.hpp"
#include "output/output_file.hpp"
#include "slice/farey_word_trace.hpp"

namespace corvane {

namespace {

constexpr double twoPi = 6.283185307179586;

// cos and sin of the sample angles k * 2pi / n. They are the same about every
// cusp, so they are worked out once; beyond a million samples per circle they
// are worked out as needed rather than held.
class SampleAngles {
public:
    explicit SampleAngles(int steps) : steps_(steps) {
        if (steps <= 0 || steps > maxCached) return;
        cos_.resize(static_cast<std::size_t>(steps));
        sin_.resize(static_cast<std::size_t>(steps));
        for (int k = 0; k < steps; ++k) {
            const double theta = angle(k);
            cos_[static_cast<std::size_t>(k)] = std::cos(theta);
            sin_[static_cast<std::size_t>(k)] = std::sin(theta);
        }
    }
    double cosine(long long k) const {
        return cos_.empty() ? std::cos(angle(k)) : cos_[static_cast<std::size_t>(k)];
    }
    double sine(long long k) const {
        return sin_.empty() ? std::sin(angle(k)) : sin_[static_cast<std::size_t>(k)];
    }

private:
    static constexpr int maxCached = 1 << 20;
    double angle(long long k) const {
        return static_cast<double>(k) * twoPi / static_cast<double>(steps_);
    }
    int steps_;
    std::vector<double> cos_;
    std::vector<double> sin_;
};

}  // namespace

// About every cusp, a circle that the trace's linear part would carry onto the
// circle of radius epsilon about 2; the result is the smallest and the largest
// distance of the image points from 2. With a file name the image points are
// also saved as the Mathematica list imagecircles.
ImageCircleResult SliceComputation::imageCircleAnalysis(double epsilon, int steps,
                                                        const std::string& fileName) const {
    ImageCircleResult result;

    OutputFile out;
    const bool saving = !fileName.empty();
    if (saving) {
        if (!out.open(fileName)) {
            result.status = WriteStatus{false, out.error()};
            return result;
        }
        out.write("imagecircles = {\n");
    }

    std::string line;
    const Complex two{2.0, 0.0};
    const SampleAngles angles(steps);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const BoundaryPoint& point = points[i];
        // Target 0, so that the function is the trace itself.
        const FareyWordTrace trace(point.fraction, Complex{0.0, 0.0}, family);
        const Complex derivative = derivativeAt(trace, point.mu);
        if (saving) {
            line.clear();
            line += '{';
            appendFraction(line, point.fraction.p, point.fraction.q);
            line += ", {\n";
            out.write(line);
        }

        const double radius = epsilon / abs(derivative);
        // The samples of one circle share the word, so they are evaluated a
        // handful at a time, then taken in order.
        for (long long first = 0; first < steps; first += newtonLanes) {
            const int count = static_cast<int>(std::min<long long>(newtonLanes, steps - first));
            NewtonLanes samples;
            for (int j = 0; j < newtonLanes; ++j) {
                const long long k = first + (j < count ? j : 0);
                samples[static_cast<std::size_t>(j)] =
                    Complex{point.mu.re + radius * angles.cosine(k),
                            point.mu.im + radius * angles.sine(k)};
            }
            const NewtonLanes images = tracesAt(trace, samples, count);
            for (int j = 0; j < count; ++j) {
                const Complex w = images[static_cast<std::size_t>(j)];
                if (saving) {
                    line.clear();
                    appendMathematicaComplex(line, w);
                    if (first + j < steps - 1) line += ',';
                    line += '\n';
                    out.write(line);
                }
                // A NaN distance replaces min (it is not >= min) and never
                // becomes max.
                const double d = abs(w - two);
                if (!(d >= result.min)) result.min = d;
                if (d > result.max) result.max = d;
            }
        }

        if (saving) out.write(i + 1 < points.size() ? "}},\n" : "}}\n");
    }

    if (saving) {
        out.write("};\n");
        if (!out.commit()) result.status = WriteStatus{false, out.error()};
    }
    return result;
}

}  // namespace corvane
