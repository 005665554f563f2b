#pragma once

// Ball evaluation of tr W_{p/q} and its derivative in the Maskit slice.
//
// The base traces are tr W_{0/1} = -i mu, tr W_{1/0} = 2 and
// tr W_{1/1} = -i mu + 2i, with derivatives -i, 0 and -i. Each step down the
// Stern-Brocot tree forms t = tA*tB - tC from two neighbours and the word they
// replace, so the derivative follows the product rule, d = dA*tB + tA*dB - dC,
// and value and derivative are carried together along the path.
//
// Every operation is Arb ball arithmetic, so the results enclose the true
// value and derivative at every point of the input ball. The enclosures are
// pessimistic: along n steps the radius grows like (1 + sqrt 2)^n, about 1.27
// bits a step, although the true values grow only polynomially. A ball of
// width w around mu therefore comes back about w * 2^(1.27 n) wide, and the
// working precision must leave room for that loss (see root_proof.hpp).

#include <acb.h>

#include "slice/stern_brocot_path.hpp"

namespace corvane::certify {

// value and derivative enclose tr W_{p/q} and its derivative over mu, at prec
// bits. The path must be usable (p >= 0, q >= 1). A null derivative is not
// computed, which saves two of the three products a step.
void traceBall(const SternBrocotPath& path, acb_srcptr mu, slong prec, acb_ptr value,
               acb_ptr derivative);

}  // namespace corvane::certify
