// Which records a run gives up on (record_proportion.hpp states the bound
// and why).

#include "certify/record_proportion.hpp"

#include "certify/point_proof.hpp"
#include "certify/root_proof.hpp"
#include "slice/stern_brocot_path.hpp"

namespace corvane::certify {

std::vector<ProofOutcome> recordsToGiveUp(const DataFile& file) {
    std::vector<std::int64_t> steps(file.points.size(), 0);
    // The two longest lengths of path, so that each record is held to the
    // longest path of another length: the cusp of a fraction and the points
    // of its rays share one path and are one record here.
    std::int64_t longest = 0, second = 0;
    for (std::size_t i = 0; i < file.points.size(); ++i) {
        if (!isSliceFraction(file.points[i].fraction)) continue;
        steps[i] = SternBrocotPath(file.points[i].fraction).depth();
        if (steps[i] > longest) {
            second = longest;
            longest = steps[i];
        } else if (steps[i] > second && steps[i] < longest) {
            second = steps[i];
        }
    }
    std::vector<ProofOutcome> givenUp(file.points.size(), ProofOutcome::proved);
    for (std::size_t i = 0; i < file.points.size(); ++i) {
        const std::int64_t others = steps[i] == longest ? second : longest;
        if (steps[i] > maxPathSteps) {
            givenUp[i] = ProofOutcome::wordTooLong;
        } else if (others > 0 && steps[i] > pathFloor && steps[i] > pathRatio * others) {
            givenUp[i] = ProofOutcome::outOfProportion;
        }
    }
    return givenUp;
}

}  // namespace corvane::certify
