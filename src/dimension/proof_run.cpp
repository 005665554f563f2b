/*
 * Runs the proof at the requested number of digits and turns its outcome into an exit status: 2
 * when the ball arithmetic is not built in, 3 when nothing was proven, 1 when writing the result
 * fails, 0 otherwise.
 */
#include "dimension/proof_run.hpp"

#include "dimension/dimension_bounds.hpp"
#include "dimension/enclosure_line.hpp"

namespace corvane::dimension {

int runProof(const DimensionOptions& options, std::ostream& out, std::ostream& err) {
    if (!proofAvailable()) {
        err << "corvane-dimension: -prove needs the ball arithmetic of the Arb library, and this"
               " corvane-dimension was built without it (cmake -DCORVANE_CERTIFY=ON with Arb"
               " installed); nothing was computed\n";
        return 2;
    }
    ProofRequest request = proofRequestForDigits(options.digits);
    request.threads = options.threads;
    return reportProof(proveGasketDimension(request), out, err);
}

int reportProof(const ProvenEnclosure& enclosure, std::ostream& out, std::ostream& err) {
    // The comparison is negated so that a NaN bound is refused along with reversed ones.
    if (!enclosure.proven || !(enclosure.lower <= enclosure.upper)) {
        err << "corvane-dimension: no enclosure was proven on " << enclosure.pieces
            << " pieces: " << enclosure.why << "; nothing was printed\n";
        return 3;
    }
    out << enclosureLine(enclosure.lower, enclosure.upper) << "\n" << std::flush;
    return out ? 0 : 1;
}

}  // namespace corvane::dimension
