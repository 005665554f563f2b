/*
 * Walks the tree of words depth first, multiplying out one matrix a node, and collects the images
 * of the special points as vertices. plainLimitSet first runs two coarse searches without pruning
 * to measure where the branches b and B lie, and turns their boxes into regions. The main pass
 * then prunes against the window, if both boxes are finite. For each node ends() decides between
 * pruning, keeping and dividing, while search() holds the stack. The order of topLevel matters,
 * because the open flag joins a branch's vertices to those of the branch before it.
 */
#include "plain_search.hpp"

#include <algorithm>
#include <cmath>

#include "group/mobius.hpp"
#include "limit/special_points.hpp"
#include "limit/window_fit.hpp"

namespace corvane::limit::bench {

namespace {

constexpr double extentEpsilon = 1e-2;
// Widens the measured extents by 0.1 on each side, since vertices found at a cut-off of 0.01 only
// sample the branch.
constexpr double extentMargin = 10 * extentEpsilon;
constexpr Letter topLevel[4] = {letterA, letterBInverse, letterAInverse, letterB};

struct Node {
    Mobius m;
    Letter last = letterA;
    int level = 0;
    // Set once the node's region maps wholly into the window; the children inherit it and skip the
    // fit test.
    bool inside = false;
};

struct Frame {
    Node node;
    int next = 0;
};

struct Regions {
    bool known = false;
    Region discB, discBInverse, rightOfA, leftOfAInverse;
};

struct Plain {
    const SpecialPoints& specials;
    const Regions& regions;
    const Window& window;
    double epsilonSquared;
    Complex nu;
    int levmax;
    bool prune;

    PlainLimitSet* out;
    bool open = false;  // the last event was a branch: the next branch's first vertex is its last
    // Inverted, so the first vertex sets all four sides; without a vertex they stay infinite,
    // which plainLimitSet takes as extents unknown.
    Window box{INFINITY, INFINITY, -INFINITY, -INFINITY};

    const Region& regionOf(Letter last) const {
        switch (last) {
            case letterB: return regions.discB;
            case letterBInverse: return regions.discBInverse;
            case letterA: return regions.rightOfA;
            default: return regions.leftOfAInverse;
        }
    }

    void keep(Complex v) {
        out->vertices.push_back(v);
        box.left = std::min(box.left, v.re);
        box.right = std::max(box.right, v.re);
        box.bottom = std::min(box.bottom, v.im);
        box.top = std::max(box.top, v.im);
    }

    // Pruned, or ended with its vertices kept: true; to be divided: false.
    bool ends(Node& n, const Mobius& parent) {
        const Mobius& m = n.m;
        ++out->nodes;
        if (prune && !n.inside) {
            const bool bLetter = n.last == letterB || n.last == letterBInverse;
            // The discs were measured over words that begin with b or B, so they already include
            // that letter and are mapped by the parent's matrix; the half-planes are mapped by the
            // node's own.
            const Fit fit = fitImage(bLetter ? parent : m, regionOf(n.last), window);
            if (fit == Fit::outside) {
                open = false;
                return true;
            }
            if (fit == Fit::inside) n.inside = true;
        }
        const std::vector<SpecialPoint>& list = specials.afterLetter[n.last];
        const std::size_t count = list.size();
        thread_local std::vector<Complex> images;
        if (images.size() < count) images.resize(count);
        bool close = true;
        for (std::size_t j = 0; j < count; ++j) {
            const SpecialPoint& s = list[j];
            if (s.atInfinity) {
                images[j] = (m.c.re == 0.0 && m.c.im == 0.0) ? Complex{INFINITY, INFINITY}
                                                             : m.atInfinity();
            } else {
                images[j] = m(s.point);
            }
            // Negated so that a NaN distance, as between two infinite images, counts as not close.
            // The loop still computes the remaining images, because a node at levmax keeps them
            // however far apart they are.
            if (j > 0 && close && !(norm2(images[j] - images[j - 1]) < epsilonSquared)) {
                close = false;
            }
        }
        if (!close && n.level < levmax) return false;
        bool first = true;
        Complex previous = images[0];
        for (std::size_t j = 0; j < count; ++j) {
            const Complex v = images[j];
            if (!std::isfinite(v.re) || !std::isfinite(v.im)) continue;
            // A parabolic point within epsilon of the last kept vertex is dropped, except at the
            // end of the list: the next branch omits its own first vertex and relies on this one.
            if (!first && list[j].parabolicWord && j + 1 < count &&
                norm2(v - previous) < epsilonSquared) {
                continue;
            }
            previous = v;
            if (first && !open) out->pieceStarts.push_back(out->vertices.size());
            if (!(first && open)) keep(v);
            first = false;
        }
        open = true;
        return true;
    }

    void search(Letter top) {
        Node start;
        start.m = timesLetter(Mobius{}, top, nu);
        start.last = top;
        start.level = 1;
        if (ends(start, Mobius{})) return;
        std::vector<Frame> stack;
        stack.reserve(4096);
        stack.push_back({start, 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == 3) {
                stack.pop_back();
                continue;
            }
            // f refers into the stack, so it must not be used after the push_back below, which may
            // reallocate.
            const Letter x = childOf(f.node.last, f.next++);
            Node n;
            n.m = timesLetter(f.node.m, x, nu);
            n.last = x;
            n.level = f.node.level + 1;
            n.inside = f.node.inside;
            const Mobius parent = f.node.m;
            if (!ends(n, parent)) stack.push_back({n, 0});
        }
    }
};

Region discAbout(const Window& w) {
    Region r;
    r.kind = Region::disc;
    r.centre = {(w.left + w.right) / 2, (w.bottom + w.top) / 2};
    // Half the diagonal reaches the corners: a box 6 by 8 gives 5, and 5.1 with the margin.
    r.radius = std::hypot(w.right - w.left, w.top - w.bottom) / 2 + extentMargin;
    return r;
}

}  // namespace

PlainLimitSet plainLimitSet(const LimitSetRequest& request) {
    const SpecialPoints specials = specialPoints(request.mu, request.cusp);
    const Complex nu = -request.mu * I;
    Regions regions;
    {
        // The extents of the branches b and B, by the same search, coarse.
        const double coarse = std::max(request.epsilon, extentEpsilon);
        Window boxes[2];
        for (int i = 0; i < 2; ++i) {
            PlainLimitSet scratch;
            Plain p{specials, regions, request.window, coarse * coarse, nu, request.levmax,
                    false, &scratch};
            p.search(i == 0 ? letterB : letterBInverse);
            boxes[i] = p.box;
        }
        // keep() updates all four sides together, so a finite left side shows that the whole box
        // is set.
        regions.known = std::isfinite(boxes[0].left) && std::isfinite(boxes[1].left);
        regions.discB = discAbout(boxes[0]);
        regions.discBInverse = discAbout(boxes[1]);
        regions.rightOfA = {Region::rightOf, {}, 0.0,
                            std::min(boxes[0].left, boxes[1].left) - extentMargin};
        regions.leftOfAInverse = {Region::leftOf, {}, 0.0,
                                  std::max(boxes[0].right, boxes[1].right) + extentMargin};
    }
    PlainLimitSet out;
    // One Plain serves all four branches so that open carries over between them. The coarse
    // searches counted their nodes in scratch, so out.nodes leaves them out although their time is
    // spent here.
    Plain p{specials, regions, request.window, request.epsilon * request.epsilon, nu,
            request.levmax, regions.known, &out};
    for (Letter k : topLevel) p.search(k);
    return out;
}

}  // namespace corvane::limit::bench
