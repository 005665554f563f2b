// The image circle analysis: about each cusp, a circle of radius
// epsilon / |T'(cusp)|, which the trace's linear part carries onto the circle
// of radius epsilon about 2; the images of its samples under the trace show
// how far the trace is from linear there. The result is the smallest and the
// largest distance of an image from 2, and optionally the Mathematica list
// of all images.
//
// Why it is built so: the circles are independent, so chunks of them are
// sampled and formatted on any thread and delivered in cusp order, with a
// bounded number waiting (files/chunked_text.hpp), and a circle of more
// samples than a chunk holds is cut into stretches, so the text in memory
// does not grow with the file; the
// extremes are folded by DistanceExtremes (distance_extremes.hpp), whose
// summaries of stretches give the very result of the sequential fold, NaN
// rules included. The sample angles are held once for every circle up to
// 2^20 samples, and worked out one by one beyond.
//
// Failure modes: a file that cannot be opened ends the analysis at once with
// the starting values 1000 and 0; a failure while writing is reported in the
// status, with the extremes computed all the same. A zero derivative gives
// an infinite radius, whose samples and images are not finite; the fold
// takes a NaN distance by its rules.

#include "analysis/image_circle_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "analysis/distance_extremes.hpp"
#include "boundary/slice_computation.hpp"
#include "files/chunked_text.hpp"
#include "files/number_format.hpp"
#include "files/output_file.hpp"
#include "output/mathematica_format.hpp"
#include "resources/available_cpus.hpp"
#include "parallel/ordered_parallel.hpp"
#include "slice/farey_word_trace.hpp"

namespace corvane {

namespace {

// The most samples a chunk of the analysis holds: about 180 KB of text, and
// a whole number of lane batches, so that a circle cut into stretches is
// evaluated in the same batches as a whole one.
constexpr std::size_t circleChunkSamples = 4095;
static_assert(circleChunkSamples % newtonLanes == 0);

// The double nearest to 2 pi; the sample angles are k * twoPi / n.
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
    // Two tables of 2^20 doubles are 16 MiB, the most worth holding; beyond
    // that the angles are worked out one by one.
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
ImageCircleResult imageCircleAnalysis(const SliceComputation& computation, double epsilon, int steps,
                                      const std::string& fileName, std::span<Complex> keptImages) {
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

    const Complex two{2.0, 0.0};
    const SampleAngles angles(steps);
    const int threadCount = effectiveThreads(computation.threads);
    const long long sampleCount = std::max(steps, 0);
    // Circles are independent, so a chunk of samples is taken (and its text
    // formatted) on any thread; the text is written and the extremes folded
    // in cusp order, with a bounded number of chunks waiting. A chunk is a few
    // whole circles (at least eight chunks a thread), or, for circles of more
    // samples than a chunk holds, one stretch of a circle, so that no chunk's
    // text grows with icasteps. The stretches are whole batches of lanes.
    const std::size_t samplesPerCircle = static_cast<std::size_t>(std::max(steps, 1));
    const std::size_t piecesPerCircle =
        samplesPerCircle > circleChunkSamples
            ? (samplesPerCircle + circleChunkSamples - 1) / circleChunkSamples
            : 0;
    const std::size_t fairShare = computation.points.size() / (8 * static_cast<std::size_t>(threadCount));
    const std::size_t perChunk =
        std::max<std::size_t>(1, std::min(circleChunkSamples / samplesPerCircle, fairShare));
    const std::size_t chunks = piecesPerCircle > 0
                                   ? computation.points.size() * piecesPerCircle
                                   : (computation.points.size() + perChunk - 1) / perChunk;
    // A chunk's text and summary wait in slot c % window between its work and
    // its delivery; the window keeps the slots of waiting chunks apart.
    // Without a file a chunk leaves only its summary waiting: no bound needed.
    const std::size_t window = saving ? chunksInFlight(threadCount) : chunks;
    std::vector<std::string> texts(saving ? std::min(chunks, window) : 0);
    std::vector<DistanceSummary> summaries(std::min(chunks, window));
    DistanceExtremes extremes;

    // Samples begin .. end-1 of the circle about point i.
    auto sampleCircle = [&](std::size_t i, long long begin, long long end, std::string& line,
                            DistanceSummary& summary) {
        const BoundaryPoint& point = computation.points[i];
        // Target 0, so that the function is the trace itself.
        const FareyWordTrace trace(point.fraction, Complex{0.0, 0.0}, computation.family);
        const Complex derivative = computation.derivativeAt(trace, point.mu);
        if (saving && begin == 0) {
            line += '{';
            appendFraction(line, point.fraction.p, point.fraction.q);
            line += ", {\n";
        }

        const double radius = epsilon / abs(derivative);
        // The samples of one circle share the word, so they are evaluated
        // a handful at a time, then taken in order.
        for (long long first = begin; first < end; first += newtonLanes) {
            const int count = static_cast<int>(std::min<long long>(newtonLanes, end - first));
            NewtonLanes samples;
            for (int j = 0; j < newtonLanes; ++j) {
                const long long k = first + (j < count ? j : 0);
                samples[static_cast<std::size_t>(j)] =
                    Complex{point.mu.re + radius * angles.cosine(k),
                            point.mu.im + radius * angles.sine(k)};
            }
            const NewtonLanes images = computation.tracesAt(trace, samples, count);
            for (int j = 0; j < count; ++j) {
                const Complex w = images[static_cast<std::size_t>(j)];
                if (saving) {
                    appendMathematicaComplex(line, w);
                    if (first + j < steps - 1) line += ',';
                    line += '\n';
                }
                if (!keptImages.empty()) {
                    keptImages[i * samplesPerCircle + static_cast<std::size_t>(first + j)] = w;
                }
                summary.addModulusOf(w - two);
            }
        }
        if (saving && end == sampleCount) line += i + 1 < computation.points.size() ? "}},\n" : "}}\n";
    };
    auto sampleChunk = [&](std::size_t c) {
        throwIfStopped(computation.stop);
        // The chunk's text and summary are this thread's own until it is done:
        // neighbouring chunks' entries share cache lines.
        std::string line;
        DistanceSummary summary;
        if (piecesPerCircle > 0) {
            const long long begin =
                static_cast<long long>((c % piecesPerCircle) * circleChunkSamples);
            const long long end =
                std::min(sampleCount, begin + static_cast<long long>(circleChunkSamples));
            // About 44 characters a sample line: grown once, not by doubling.
            if (saving) line.reserve(static_cast<std::size_t>(end - begin) * 44 + 32);
            sampleCircle(c / piecesPerCircle, begin, end, line, summary);
        } else {
            const std::size_t end = std::min(computation.points.size(), (c + 1) * perChunk);
            if (saving) line.reserve((end - c * perChunk) * (samplesPerCircle * 44 + 32));
            for (std::size_t i = c * perChunk; i < end; ++i) {
                sampleCircle(i, 0, sampleCount, line, summary);
            }
        }
        if (saving) texts[c % window] = std::move(line);
        summaries[c % window] = summary;
    };
    forEachInOrderWithin(threadCount, chunks, window, sampleChunk, [&](std::size_t c) {
        if (saving) {
            out.write(texts[c % window]);
            std::string().swap(texts[c % window]);
        }
        applySummary(extremes, summaries[c % window]);
    });
    result.min = extremes.min;
    result.max = extremes.max;

    if (saving) {
        out.write("};\n");
        if (!out.commit()) result.status = WriteStatus{false, out.error()};
    }
    return result;
}

}  // namespace corvane
