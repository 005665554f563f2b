// The Hausdorff dimension of corvane-dimension's library: the arguments read
// by that program's own command-line reader (so every refusal is its
// message), the parameter checked and found as the program finds it, and the
// estimate, or the map, without the interpreter's lock.

#include <pybind11/stl.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dimension/dimension_bounds.hpp"
#include "dimension/dimension_map.hpp"
#include "dimension/dimension_options.hpp"
#include "dimension/dimension_run.hpp"
#include "python/binding.hpp"
#include "python/numpy_arrays.hpp"

namespace corvane::python {

namespace {

using FloatArray = py::array_t<double>;

// "corvane-dimension: WHY (corvane-dimension -h lists the options)" as WHY.
std::string refusal(const std::string& text) {
    // Keeps the first line, or the whole text when there is no newline, since find then gives
    // npos. "corvane-dimension: bad digits (corvane-dimension -h lists the options)" becomes "bad
    // digits".
    std::string why = text.substr(0, text.find('\n'));
    const std::string prefix = "corvane-dimension: ";
    const std::string hint = " (corvane-dimension -h lists the options)";
    // Prefix and hint are removed independently and only where present, so a message without them
    // passes through unchanged.
    if (why.starts_with(prefix)) why.erase(0, prefix.size());
    if (why.ends_with(hint)) why.erase(why.size() - hint.size());
    return why;
}

// Puts the program's name in front, because a command-line reader expects it at argv[0], and turns
// a refusal into invalid_argument, a ValueError in Python. The arguments passed in must not
// contain the name themselves.
dimension::DimensionOptions parsed(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"corvane-dimension"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, so words must be complete before they are
    // taken and must not change until the reader has returned.
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    dimension::DimensionOptions options;
    std::ostringstream err;
    if (!dimension::parseDimensionOptions(static_cast<int>(argv.size()), argv.data(), options,
                                          err)) {
        throw std::invalid_argument(refusal(err.str()));
    }
    return options;
}

// arguments: -mu or -cusp (with -data), -digits, -threads, -method, as text.
py::dict dimensionAt(const std::vector<std::string>& arguments) {
    // Options are read with the lock held; finding the parameter and estimating the dimension
    // share one unlocked block, and the dictionary is built once the lock is back.
    const dimension::DimensionOptions options = parsed(arguments);
    dimension::DimensionRequest request;
    dimension::DimensionResult estimate;
    {
        py::gil_scoped_release unlocked;
        std::string why;
        // Throwing from here is sound because it is a plain C++ exception: unwinding destroys the
        // release guard, which takes the lock again before pybind11 makes the Python error. Python
        // objects must not be touched in this block.
        if (!dimension::requestFromOptions(options, request, why)) {
            throw std::invalid_argument(why);
        }
        estimate = dimension::computeDimension(request, dimension::methodOf(options), options.digits);
    }
    if (estimate.failed) {
        // A failure of collocation, whether it made the estimate or was the method asked for, is
        // reported in its own words. Any other failure gets the sentence about the limit set in
        // front.
        throw std::runtime_error(estimate.collocation ||
                                         dimension::methodOf(options) ==
                                             dimension::DimensionMethod::collocation
                                     ? estimate.why
                                     : "the limit set was not resolved: " + estimate.why);
    }
    py::dict result;
    result["mu"] = request.mu;
    result["delta"] = estimate.delta;
    result["error"] = estimate.error;
    result["method"] = estimate.collocation ? "collocation" : "mcmullen";
    result["fallback"] = estimate.fallback;
    result["reached"] = estimate.reached;
    std::vector<std::size_t> pieces;
    std::vector<double> values;
    // pieces and cut_values stay parallel, one value in each for every cut. They are filled
    // whichever method gave the estimate, and are empty when there were no cuts.
    for (const auto& cut : estimate.byMcMullen.cuts) {
        pieces.push_back(cut.pieces);
        values.push_back(cut.delta);
    }
    result["pieces"] = pieces;
    result["cut_values"] = values;
    std::vector<int> nodes;
    std::vector<double> nodeValues;
    // Without a collocation estimate, nodes and node_values stay empty and discs is 0, so the keys
    // are present in either case.
    if (estimate.collocation) {
        for (const auto& level : estimate.byCollocation.levels) {
            nodes.push_back(level.nodes);
            nodeValues.push_back(level.delta);
        }
    }
    result["discs"] = estimate.collocation ? estimate.byCollocation.pieces : 0;
    result["nodes"] = nodes;
    result["node_values"] = nodeValues;
    return result;
}

// arguments: -window, -grid, -digits, -threads, -method (the map's, without files).
py::dict dimensionMap(const std::vector<std::string>& arguments) {
    // parsed puts the program's name in front of these, so -map becomes the first switch, followed
    // by the caller's and then the output.
    std::vector<std::string> words{"-map"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The reader wants an output named; none is written.
    words.insert(words.end(), {"-text", "unused"});
    const dimension::DimensionOptions options = parsed(words);
    const dimension::MapRequest request = dimension::mapRequestFromOptions(options);
    dimension::DimensionMap map;
    {
        py::gil_scoped_release unlocked;
        map = dimension::computeDimensionMap(request);
    }
    // Lays a flat row-by-row vector out as a (rows, columns) array: with 4 columns, row 2 and
    // column 1 read values[9]. The cast makes the product a std::size_t, so a large grid does not
    // overflow int. It allocates a numpy array, so it must be called with the lock held.
    auto grid = [&](const std::vector<double>& values) {
        FloatArray array({static_cast<py::ssize_t>(request.rows),
                          static_cast<py::ssize_t>(request.columns)});
        auto out = array.mutable_unchecked<2>();
        for (int j = 0; j < request.rows; ++j) {
            for (int i = 0; i < request.columns; ++i) {
                out(j, i) = values[static_cast<std::size_t>(j) * request.columns + i];
            }
        }
        return array;
    };
    py::dict result;
    result["re"] = arrayOf<FloatArray>(map.re.size(), [&](std::size_t i) { return map.re[i]; });
    result["im"] = arrayOf<FloatArray>(map.im.size(), [&](std::size_t i) { return map.im[i]; });
    result["delta"] = grid(map.delta);
    result["error"] = grid(map.error);
    result["outside"] = map.outside;
    result["unresolved"] = map.unresolved;
    return result;
}

// arguments: -prove -cusp 0/1, -digits, -threads: the proven enclosure, or
// a RuntimeError when this build has no proofs or none was proven.
py::dict dimensionProof(const std::vector<std::string>& arguments) {
    const dimension::DimensionOptions options = parsed(arguments);
    // Without this test, arguments for an ordinary estimate would be accepted and a proof run on
    // them that was never asked for.
    if (!options.prove) throw std::invalid_argument("the proof needs -prove");
    if (!dimension::proofAvailable()) {
        throw std::runtime_error(
            "this build has no proofs: it was made without the Arb library that they need");
    }
    dimension::ProvenEnclosure enclosure;
    {
        py::gil_scoped_release unlocked;
        // The request is built from the digits alone, so the thread count has to be set on it
        // afterwards.
        dimension::ProofRequest request = dimension::proofRequestForDigits(options.digits);
        request.threads = options.threads;
        enclosure = dimension::proveGasketDimension(request);
    }
    // Bounds leave this function only when proven is set; otherwise the caller gets a RuntimeError
    // with the number of pieces tried and the reason, never an unproven interval.
    if (!enclosure.proven) {
        throw std::runtime_error("no enclosure was proven on " + std::to_string(enclosure.pieces) +
                                 " pieces: " + enclosure.why);
    }
    py::dict result;
    result["lower"] = enclosure.lower;
    result["upper"] = enclosure.upper;
    result["pieces"] = enclosure.pieces;
    return result;
}

}  // namespace

// All three take a single list of strings, so a new switch understood by the program's reader
// needs no change to these signatures.
void bindDimension(py::module_& module) {
    module.def("_dimension", &dimensionAt, py::arg("arguments"));
    module.def("_dimension_proof", &dimensionProof, py::arg("arguments"));
    module.def("_dimension_map", &dimensionMap, py::arg("arguments"));
}

}  // namespace corvane::python
