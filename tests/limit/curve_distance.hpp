#pragma once

// The distance from a point to a limit set curve (its pieces of segments),
// through a grid of cells over the segments, so that thousands of points can
// be measured against hundreds of thousands of segments.

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "limit/limit_search.hpp"

namespace limit_test {

class CurveDistance {
public:
    CurveDistance(const corvane::limit::LimitSet& set, double cell) : set_(set), cell_(cell) {
        for (std::size_t p = 0; p < set.pieceStarts.size(); ++p) {
            const std::size_t begin = set.pieceStarts[p];
            const std::size_t end =
                p + 1 < set.pieceStarts.size() ? set.pieceStarts[p + 1] : set.vertices.size();
            if (end - begin == 1) add(begin, begin);
            for (std::size_t i = begin; i + 1 < end; ++i) add(i, i + 1);
        }
    }

    // The distance to the nearest segment, or a value above `within` when no
    // segment lies that close.
    double operator()(double x, double y, double within) const {
        double best = INFINITY;
        const long reach = static_cast<long>(std::ceil(within / cell_)) + 1;
        const long cx = key1(x), cy = key1(y);
        for (long i = cx - reach; i <= cx + reach; ++i) {
            for (long j = cy - reach; j <= cy + reach; ++j) {
                const auto found = cells_.find(key(i, j));
                if (found == cells_.end()) continue;
                for (const auto& [a, b] : found->second) best = std::min(best, segment(x, y, a, b));
            }
        }
        return best;
    }

private:
    long key1(double v) const { return static_cast<long>(std::floor(v / cell_)); }
    static long long key(long i, long j) { return (static_cast<long long>(i) << 32) ^ (j & 0xffffffffLL); }
    void add(std::size_t a, std::size_t b) {
        const auto& v = set_.vertices;
        const long i0 = key1(std::min(v[a].re, v[b].re)), i1 = key1(std::max(v[a].re, v[b].re));
        const long j0 = key1(std::min(v[a].im, v[b].im)), j1 = key1(std::max(v[a].im, v[b].im));
        for (long i = i0; i <= i1; ++i) {
            for (long j = j0; j <= j1; ++j) cells_[key(i, j)].push_back({a, b});
        }
    }
    double segment(double x, double y, std::size_t a, std::size_t b) const {
        const auto& p = set_.vertices[a];
        const auto& q = set_.vertices[b];
        const double dx = q.re - p.re, dy = q.im - p.im;
        const double length2 = dx * dx + dy * dy;
        double t = length2 > 0 ? ((x - p.re) * dx + (y - p.im) * dy) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(x - (p.re + t * dx), y - (p.im + t * dy));
    }

    const corvane::limit::LimitSet& set_;
    double cell_;
    std::unordered_map<long long, std::vector<std::pair<std::size_t, std::size_t>>> cells_;
};

}  // namespace limit_test
