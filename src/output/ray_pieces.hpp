#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace corvane {

// The lines of a section of rays, numbered through the whole section, so
// that a writer can cut it into chunks of equal length whatever the rays'
// lengths: ray k has lines(k) lines, and a chunk of lines begin .. end-1 is
// handed out ray by ray as (k, first line of k, end line of k), each counted
// from the ray's own start. A ray of millions of points is then formatted a
// chunk at a time like any other text, not held whole.
class RayPieces {
public:
    template <typename LinesOf>
    RayPieces(std::size_t rays, LinesOf&& lines) : start_(rays + 1, 0) {
        for (std::size_t k = 0; k < rays; ++k) start_[k + 1] = start_[k] + lines(k);
    }

    std::size_t totalLines() const { return start_.back(); }

    template <typename Piece>
    void forEachPiece(std::size_t begin, std::size_t end, Piece&& piece) const {
        // The last ray starting at or before begin.
        std::size_t k = static_cast<std::size_t>(
            std::upper_bound(start_.begin(), start_.end(), begin) - start_.begin() - 1);
        for (; k + 1 < start_.size() && start_[k] < end; ++k) {
            const std::size_t from = std::max(begin, start_[k]) - start_[k];
            const std::size_t to = std::min(end, start_[k + 1]) - start_[k];
            if (from < to) piece(k, from, to);
        }
    }

private:
    std::vector<std::size_t> start_;  // first line of each ray, then the total
};

}  // namespace corvane
