#pragma once

namespace corvane {

class SliceComputation;

// Replaces the computation's viewport (the tracing region until then) by the
// smallest rectangle of width / height aspectRatio with the centre of the
// cusps' bounding box that contains them; ray points do not count. Non-finite
// coordinates are left out of the box.
void computeViewport(SliceComputation& computation, double aspectRatio);

}  // namespace corvane
