#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/image_circle_analysis.hpp"
#include "analysis/trace_derivative_analysis.hpp"
#include "boundary/slice_computation.hpp"
#include "output/result_writers.hpp"
#include "slice/slice_family.hpp"
#include "test_support.hpp"

inline const corvane::MaskitFamily& maskitFamily() {
    static const corvane::MaskitFamily family;
    return family;
}

// A run with rays for 1/2 only: the cusp of 0/1 is 2i, that of 1/2 is
// 1 + 1.5i with the positive ray 1 + 2i, 1 + 3.5i and the negative ray 1 + i,
// 1 + 0.5i; the viewport is 0, 1, 2, 3.
inline corvane::SliceComputation smallComputation() {
    corvane::SliceComputation computation(&maskitFamily());
    computation.points = {{{0, 1}, {0, 2}}, {{1, 2}, {1, 1.5}}};
    computation.positiveRays.assign(1, {{1, 2}, {1, 3.5}});
    computation.negativeRays.assign(1, {{1, 1}, {1, 0.5}});
    computation.rayCount = 1;
    computation.viewport = {0, 1, 2, 3};
    return computation;
}

// The five result writers, in the run's order, for the checks that hold for
// every one of them alike.
struct ResultWriter {
    const char* name;
    std::function<corvane::WriteStatus(const corvane::SliceComputation&, const std::string&)>
        write;
};

inline const std::vector<ResultWriter>& resultWriters() {
    using corvane::SliceComputation;
    static const std::vector<ResultWriter> writers = {
        {"Mathematica",
         [](const SliceComputation& c, const std::string& f) { return writeMathematica(c, f); }},
        {"text", [](const SliceComputation& c, const std::string& f) { return writeText(c, f); }},
        {"PostScript",
         [](const SliceComputation& c, const std::string& f) { return writePostScript(c, f); }},
        {"trace derivative analysis",
         [](const SliceComputation& c, const std::string& f) {
             return traceDerivativeAnalysis(c, f);
         }},
        {"image circle analysis",
         [](const SliceComputation& c, const std::string& f) {
             return imageCircleAnalysis(c, 1.0, 8, f).status;
         }},
    };
    return writers;
}

// The bytes that one of the computation's writers writes, by way of a scratch
// file; a failed write fails the test.
using WriterOperation = corvane::WriteStatus (*)(const corvane::SliceComputation&, const std::string&);

inline std::string writtenFile(const corvane::SliceComputation& computation,
                               WriterOperation writer) {
    ScratchDirectory scratch;
    const std::string name = scratch.file("out");
    const corvane::WriteStatus status = writer(computation, name);
    EXPECT_TRUE(status.ok) << status.error;
    return readFile(name);
}
