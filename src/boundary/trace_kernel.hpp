#pragma once

namespace corvane {

// The one seam between the two evaluations of the word traces. Both give the
// same bits in every output; the reference is the walk of the trace
// recursion and the root finder as written, kept readable so that the fast
// kernel (lanes along a precomputed path, cycle skipping) can be proved
// against it. Runs use the fast kernel.
enum class TraceKernel { reference, fast };

}  // namespace corvane
