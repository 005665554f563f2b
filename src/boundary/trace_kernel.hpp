#pragma once

// The one seam between the two evaluations of the word traces. Both give the
// same bits in every output; the reference is the walk of the trace
// recursion and the root finder as written, kept readable so that the fast
// kernel (lanes along a precomputed path, cycle skipping) can be proved
// against it. Runs use the fast kernel; tests and benchmarks choose.
//
// SliceComputation routes its three kernel operations through it
// (trace_kernel.cpp), each with one meaning on both sides: solve is findRoot
// or findRootFast, derivativeAt is estimateDerivative or
// estimateDerivativeFast, and tracesAt gives the traces minus target at the
// first count of five points (the fast kernel walks all five lanes at once).

namespace corvane {

enum class TraceKernel { reference, fast };

}  // namespace corvane
