/*
 * Builds a tree of words in the reflections of four discs and turns it into a sparse transfer
 * operator. buildGasketTree divides words until the distortion on their discs is below epsilon;
 * these words are the leaves. Words that only alternate between two letters become chain nodes
 * instead, and addTerms replaces the branches into them by families indexed by a power m, closed
 * by a tail. Leaves are then divided further until each term's target is a leaf. gasketOperator
 * and termMap rebuild the same maps from the stored terms, so the three must agree on how a term
 * is composed.
 */
#include "dimension/gasket_tree.hpp"

#include <algorithm>
#include <cmath>

namespace corvane::dimension {

namespace {

using Map = GasketMap;

Matrix conjugated(const Matrix& m) {
    return {std::conj(m.a), std::conj(m.b), std::conj(m.c), std::conj(m.d)};
}

// With anti set, a map applies its matrix to the conjugate of its argument. Moving that
// conjugation past g conjugates g's matrix, and two conjugations cancel, hence the != on the
// flags.
Map compose(const Map& f, const Map& g) {
    return {f.m * (f.anti ? conjugated(g.m) : g.m), f.anti != g.anti};
}

Map reflection(const GasketDiscs& discs, Letter k) {
    const Point c = discs.centre[k];
    const double r = discs.radius[k];
    // Dividing by i r makes the determinant 1: unscaled it is -r^2, and the scale's square is -1 /
    // r^2. Products keep it at 1, so the modulus of a composed map's derivative is 1 / |c x +
    // d|^2, with x conjugated for an anti map.
    const Point scale = 1.0 / (Point{0.0, 1.0} * r);
    return {{c * scale, (r * r - std::norm(c)) * scale, scale, -std::conj(c) * scale}, true};
}

Point reflectPoint(const GasketDiscs& discs, Letter k, Point x) {
    const Point c = discs.centre[k];
    const double r = discs.radius[k];
    return c + r * r / std::conj(x - c);
}

// The letters of a word's continuation after its last letter l: l+1, l+2, ...
Letter tailLetter(Letter last, std::size_t t) { return static_cast<Letter>((last + 1 + t) & 3); }

// Walks the tree along `word`, and after it (when withTail) along the
// continuation of its last letter; stops at a leaf or a chain node, or at
// the word's end without the tail.
int walk(const GasketTree& tree, const std::vector<Letter>& word, bool withTail) {
    // Node 0 is the root. The word must not have the same letter twice in a row, since no node
    // gets a child for its own letter, and it must not be empty when the tail is asked for.
    int x = 0;
    for (std::size_t pos = 0;; ++pos) {
        if (pos >= word.size() && !withTail) return x;
        const Letter letter = pos < word.size() ? word[pos] : tailLetter(word.back(), pos - word.size());
        x = tree.nodes[x].child[letter];
        const GasketNode& node = tree.nodes[x];
        if (node.leaf >= 0 || node.chain) return x;
    }
}

Disk wordDisk(const GasketDiscs& discs, const std::vector<Letter>& word) {
    // Starts from the last letter's disc and reflects outwards: for the word 0 1 2, disc 2 is
    // reflected in 1 and then in 0. The word needs at least one letter.
    Disk d{discs.centre[word.back()], discs.radius[word.back()]};
    for (std::size_t i = word.size() - 1; i-- > 0;) d = reflectDisk(discs, word[i], d);
    return d;
}

// The point of the infinite word l+1, l+2, l+3, ... (period four).
Point continuationPoint(const GasketDiscs& discs, Letter last) {
    const std::size_t length = 400;
    // The start is the centre of a disc other than the first one reflected in, so no division by
    // zero arises there. The reflections run from the far end of the word back to its first
    // letter.
    Point x = discs.centre[tailLetter(last, length)];
    for (std::size_t t = length; t-- > 0;) x = reflectPoint(discs, tailLetter(last, t), x);
    return x;
}

// The distortion on a chain-entry piece (a word j k j ... whose run is one
// short of a chain) of the induced branches through the chain:
// 4 |c_m| rho / (|c_m p + d_m| - |c_m| rho), their rows linear in m, for the
// first powers and in the limit.
double chainDistortion(const GasketDiscs& discs, const std::vector<Letter>& w, const Disk& d) {
    const Letter j = w[0], k = w[1];
    const Map sk = reflection(discs, k), sj = reflection(discs, j);
    const Map q = compose(sk, sj);
    // Reflections in two tangent discs compose to a parabolic map with trace 2 or -2. Multiplying
    // by tau makes the trace 2, and then the m-th power is I + m N with N^2 = 0. Two maps, for m =
    // 0 and m = 1, therefore fix the whole family, up to a sign that changes neither the map nor a
    // modulus.
    const double tau = (q.m.a + q.m.d).real() > 0.0 ? 1.0 : -1.0;
    double size = 0.0;
    for (Letter e = 0; e < 4; ++e) {
        if (e == j || e == k) continue;
        const Map se = reflection(discs, e);
        for (int r = 0; r < 2; ++r) {
            const Map head = r == 0 ? se : compose(se, sj);
            const Map b0 = compose(head, sk);
            const Map b1 = compose(head, compose(q, sk));
            const Point xi = b0.anti ? std::conj(d.centre) : d.centre;
            const Point vc = tau * b1.m.c - b0.m.c, vd = tau * b1.m.d - b0.m.d;
            auto distortion = [&](Point c, Point dd) {
                const double spread = std::abs(c) * d.radius;
                const double value = std::abs(c * xi + dd) - spread;
                // A pole inside the disc, or one that cannot be excluded, gives infinity, so the
                // piece is divided and not accepted as a leaf.
                return value > 0.0 ? 4.0 * spread / value : INFINITY;
            };
            for (int m = 0; m <= 64; ++m) {
                size = std::max(size, distortion(b0.m.c + static_cast<double>(m) * vc,
                                                 b0.m.d + static_cast<double>(m) * vd));
            }
            // The quotient does not change when c and d are scaled together, so the direction (vc,
            // vd) alone gives its limit as m grows.
            size = std::max(size, distortion(vc, vd));
        }
    }
    return size;
}

void addTerms(const GasketDiscs& discs, GasketTree& tree, int i, int firstTail) {
    const GasketLeaf& leaf = tree.leaves[i];
    const std::vector<Letter> w = gasketWord(tree, leaf.node);
    const Letter j = w[0];
    std::vector<GasketTerm>& terms = tree.terms[i];
    std::vector<Letter> word;
    for (Letter k = 0; k < 4; ++k) {
        if (k == j) continue;
        word.assign(1, k);
        word.insert(word.end(), w.begin(), w.end());
        // The image of leaf w under reflection k is the word k w. If that ends at an inner node,
        // walking on along the continuation finds the leaf that holds the image of the leaf's own
        // point, since that point is defined by the same continuation.
        const int x = walk(tree, word, false);
        if (!tree.nodes[x].chain) {
            GasketTerm term;
            term.k = k;
            term.target = x;
            term.column = tree.nodes[x].leaf >= 0 ? tree.nodes[x].leaf
                                                  : tree.nodes[walk(tree, word, true)].leaf;
            terms.push_back(term);
            continue;
        }
        // k w = k j k j ...: the chain at t_jk; continuation letters j, k, j, ...
        const Map sk = reflection(discs, k), sj = reflection(discs, j);
        const Map q = compose(sk, sj);
        const double tau = (q.m.a + q.m.d).real() > 0.0 ? 1.0 : -1.0;
        for (Letter e = 0; e < 4; ++e) {
            if (e == j || e == k) continue;
            const Map se = reflection(discs, e);
            for (int r = 0; r < 2; ++r) {
                // The branch for r and m is s_e s_j^r (s_k s_j)^m s_k: the word leaves the run of
                // j and k through a third letter e. Both choices of e and both parities of the
                // run, n = 2 m + r, are needed to cover the chain. For m = 1 and r = 0 the word is
                // e k j k w.
                const Map head = r == 0 ? se : compose(se, sj);
                const Map b0 = compose(head, sk);
                const Map b1 = compose(head, compose(q, sk));
                const Point xi = b0.anti ? std::conj(leaf.point) : leaf.point;
                const Point u = b0.m.c * xi + b0.m.d;
                const Point v = (tau * b1.m.c - b0.m.c) * xi + (tau * b1.m.d - b0.m.d);
                // The derivative's modulus is 1 / |u + m v|^2 = 1 / (|v|^2 |m + beta|^2), so v,
                // beta and the starting m are enough to describe a tail.
                const Point beta = u / v;
                for (int m = 0;; ++m) {
                    const int n = 2 * m + r;
                    word.assign(1, e);
                    for (int c = n; c >= 1; --c) word.push_back(c % 2 == 1 ? j : k);
                    word.push_back(k);
                    word.insert(word.end(), w.begin(), w.end());
                    const int y = walk(tree, word, false);
                    GasketTerm term;
                    term.k = k;
                    term.chain = true;
                    term.e = e;
                    term.r = r;
                    term.m = m;
                    term.target = y;
                    // For fixed r, words with a larger m begin with the same 1 + n letters, so a
                    // leaf reached within that depth is the leaf for every later m too. One tail
                    // term then stands for this m and all after it. With firstTail 32 and r = 1
                    // the first candidate is m = 32, n = 65, and the leaf must lie at depth 66 or
                    // less. The test on beta also makes m + Re beta positive.
                    const bool settled =
                        tree.nodes[y].leaf >= 0 && tree.nodes[y].depth <= 1 + n;
                    if (settled && m >= firstTail && std::fabs(beta.imag()) < 0.25 * (m + beta.real())) {
                        term.tail = true;
                        term.column = tree.nodes[y].leaf;
                        terms.push_back(term);
                        break;
                    }
                    term.column = tree.nodes[y].leaf >= 0 ? tree.nodes[y].leaf
                                                          : tree.nodes[walk(tree, word, true)].leaf;
                    terms.push_back(term);
                    if (m > 1000000) {  // cannot happen: the pieces along e(t_jk) shrink
                        tree.stopped = true;
                        return;
                    }
                }
            }
        }
    }
}

}  // namespace

GasketDiscs gasketDiscs() {
    GasketDiscs discs;
    // (2 / sqrt 3) e^{i (pi/2 + 2 pi k / 3)}: i 2/sqrt 3, -1 - i/sqrt 3, 1 - i/sqrt 3.
    const double big = 2.0 / std::sqrt(3.0);
    // The outer centres lie 2 apart, so the three unit discs touch one another, and the radius 2 /
    // sqrt 3 - 1, about 0.155, makes the inner disc touch all three.
    discs.centre = {Point{0.0, big}, Point{-1.0, -0.5 * big}, Point{1.0, -0.5 * big}, Point{0.0, 0.0}};
    for (int k = 0; k < 3; ++k) discs.radius[k] = 1.0;
    discs.radius[3] = big - 1.0;
    return discs;
}

Disk reflectDisk(const GasketDiscs& discs, Letter k, const Disk& disk) {
    const Point c = discs.centre[k];
    const double r2 = discs.radius[k] * discs.radius[k];
    // Positive only while c lies outside the disc, which the formula needs. For c = 0, r = 1 and a
    // disc of centre 2 and radius 1 it is 3, and the image has centre 2/3 and radius 1/3: the span
    // 1 to 3 goes to 1/3 to 1.
    const double denominator = std::norm(disk.centre - c) - disk.radius * disk.radius;
    return {c + r2 * (disk.centre - c) / denominator, r2 * disk.radius / denominator};
}

std::vector<Letter> gasketWord(const GasketTree& tree, int node) {
    std::vector<Letter> word;
    for (int x = node; x != 0; x = tree.nodes[x].parent) word.push_back(tree.nodes[x].letter);
    std::reverse(word.begin(), word.end());
    return word;
}

GasketTree buildGasketTree(double epsilon, int chainLength, std::size_t maxLeaves,
                           int firstTail) {
    const GasketDiscs discs = gasketDiscs();
    GasketTree tree;
    // With 2, each two-letter word would already count as a chain, and the tree would end without
    // a leaf.
    tree.chainLength = std::max(3, chainLength);
    tree.epsilon = epsilon;
    std::array<Point, 4> continuation;
    for (Letter l = 0; l < 4; ++l) continuation[l] = continuationPoint(discs, l);
    tree.nodes.emplace_back();
    std::vector<int> stack;
    // Pushing from 3 down makes the stack visit letter 0 first. The loop ends only because Letter
    // can hold a negative value.
    for (Letter k = 3; k >= 0; --k) {
        GasketNode node;
        node.parent = 0;
        node.letter = k;
        node.depth = 1;
        node.run = 1;
        tree.nodes.push_back(node);
        tree.nodes[0].child[k] = static_cast<int>(tree.nodes.size() - 1);
        stack.push_back(static_cast<int>(tree.nodes.size() - 1));
    }
    std::vector<Letter> word;
    while (!stack.empty()) {
        const int id = stack.back();
        stack.pop_back();
        // A copy, because the push_back calls below can move the nodes and would leave a reference
        // dangling.
        const GasketNode node = tree.nodes[id];
        word = gasketWord(tree, id);
        // run is the length of the alternating prefix, so it equals depth just while the whole
        // word alternates. Such a word is never made a leaf: it is divided, or at chainLength
        // letters it becomes a chain.
        const bool whole = node.run == node.depth;
        if (whole && node.depth >= tree.chainLength) {
            tree.nodes[id].chain = true;
            continue;
        }
        if (!whole) {
            const Disk d = wordDisk(discs, word);
            double size = 0.0;
            for (Letter k = 0; k < 4; ++k) {
                if (k == word[0]) continue;
                size = std::max(size, 4.0 * d.radius / (std::abs(d.centre - discs.centre[k]) - d.radius));
            }
            // Putting word[1] in front of this word completes a chain, so the induced branches act
            // on the piece and their distortion has to be small as well.
            if (node.run == tree.chainLength - 1) {
                size = std::max(size, chainDistortion(discs, word, d));
            }
            if (size < epsilon) {
                GasketLeaf leaf;
                leaf.node = id;
                leaf.disk = d;
                Point x = continuation[word.back()];
                for (std::size_t i = word.size(); i-- > 0;) x = reflectPoint(discs, word[i], x);
                leaf.point = x;
                tree.nodes[id].leaf = static_cast<int>(tree.leaves.size());
                tree.leaves.push_back(leaf);
                if (tree.leaves.size() > maxLeaves) {
                    // The terms have not been built at this point, so callers must look at stopped
                    // before they use the tree.
                    tree.stopped = true;
                    return tree;
                }
                continue;
            }
        }
        for (Letter k = 3; k >= 0; --k) {
            if (k == node.letter) continue;
            GasketNode child;
            child.parent = id;
            child.letter = k;
            child.depth = node.depth + 1;
            // The alternation goes on if the new letter equals the one before the last. After 0 1,
            // the child 0 gets run 3, while the child 2 keeps run 2 at depth 3 and is no longer
            // whole.
            const bool continues = whole && (node.depth == 1 || k == word[node.depth - 2]);
            child.run = continues ? node.run + 1 : node.run;
            tree.nodes.push_back(child);
            const int childId = static_cast<int>(tree.nodes.size() - 1);
            tree.nodes[id].child[k] = childId;
            stack.push_back(childId);
        }
    }
    // Markov closure: a leaf whose image under some branch is a node with
    // leaves below it (the tree finer at the image than the leaf) is divided,
    // until every image lies inside one leaf. Then f constant on the leaves
    // is constant on every image, and the bounds lose nothing to the spread
    // of f over a subtree (near the parabolic points f varies fast).
    for (int round = 0; round < 200; ++round) {
        // Dividing renumbers the leaves, so target and column of the previous round are stale, and
        // the terms are built anew.
        tree.terms.assign(tree.leaves.size(), {});
        for (int i = 0; i < static_cast<int>(tree.leaves.size()) && !tree.stopped; ++i) {
            addTerms(discs, tree, i, firstTail);
        }
        if (tree.stopped) return tree;
        std::vector<int> divide;
        for (std::size_t i = 0; i < tree.leaves.size(); ++i) {
            for (const GasketTerm& term : tree.terms[i]) {
                if (tree.nodes[term.target].leaf < 0) {
                    divide.push_back(tree.leaves[i].node);
                    // One offending term is enough. Listing the leaf twice would give its node two
                    // sets of children.
                    break;
                }
            }
        }
        if (divide.empty()) break;
        for (int id : divide) {
            tree.nodes[id].leaf = -1;
            for (Letter k = 0; k < 4; ++k) {
                if (k == tree.nodes[id].letter) continue;
                GasketNode child;
                child.parent = id;
                child.letter = k;
                child.depth = tree.nodes[id].depth + 1;
                child.run = tree.nodes[id].run;  // a leaf's run is shorter than its word
                // Any value from 0 up marks the node as a leaf for the scan below, which then
                // assigns the real index.
                child.leaf = 0;
                tree.nodes.push_back(child);
                tree.nodes[id].child[k] = static_cast<int>(tree.nodes.size() - 1);
            }
        }
        tree.leaves.clear();
        for (std::size_t x = 1; x < tree.nodes.size(); ++x) {
            if (tree.nodes[x].leaf < 0) continue;
            word = gasketWord(tree, static_cast<int>(x));
            GasketLeaf leaf;
            leaf.node = static_cast<int>(x);
            leaf.disk = wordDisk(discs, word);
            Point p = continuation[word.back()];
            for (std::size_t i = word.size(); i-- > 0;) p = reflectPoint(discs, word[i], p);
            leaf.point = p;
            tree.nodes[x].leaf = static_cast<int>(tree.leaves.size());
            tree.leaves.push_back(leaf);
        }
        if (tree.leaves.size() > maxLeaves) {
            tree.stopped = true;
            return tree;
        }
    }
    return tree;
}

// Gives the map behind one term, which must belong to the given leaf, since j is read from that
// leaf's word. For a tail term the result is the map at its first power, m.
GasketMap termMap(const GasketTree& tree, int leaf, const GasketTerm& term) {
    const GasketDiscs discs = gasketDiscs();
    if (!term.chain) return reflection(discs, term.k);
    const Letter j = gasketWord(tree, tree.leaves[leaf].node)[0];
    const Map sk = reflection(discs, term.k), sj = reflection(discs, j);
    const Map q = compose(sk, sj);
    const double tau = (q.m.a + q.m.d).real() > 0.0 ? 1.0 : -1.0;
    const Map se = reflection(discs, term.e);
    const Map head = term.r == 0 ? se : compose(se, sj);
    const Map b0 = compose(head, sk);
    const Map b1 = compose(head, compose(q, sk));
    const double m = term.m;
    auto at = [&](Point x0, Point x1) { return x0 + m * (tau * x1 - x0); };
    return {{at(b0.m.a, b1.m.a), at(b0.m.b, b1.m.b), at(b0.m.c, b1.m.c), at(b0.m.d, b1.m.d)},
            b0.anti};
}

TransferOperator gasketOperator(const GasketTree& tree) {
    const GasketDiscs discs = gasketDiscs();
    TransferOperator op;
    // Row i covers the entries from rowStart[i] up to rowStart[i + 1], and likewise for tails, so
    // both arrays start at 0 and get one end per leaf, even for a leaf that adds nothing.
    op.rowStart.push_back(0);
    op.tailStart.push_back(0);
    for (std::size_t i = 0; i < tree.leaves.size(); ++i) {
        const Point x = tree.leaves[i].point;
        const Letter j = gasketWord(tree, tree.leaves[i].node)[0];
        for (const GasketTerm& term : tree.terms[i]) {
            if (!term.chain) {
                const double r = discs.radius[term.k];
                op.column.push_back(term.column);
                // The logarithm of the reflection's derivative at the leaf's point; std::norm is
                // the squared modulus. Radius 1 at distance 2 gives log(1/4), about -1.386.
                op.logWeight.push_back(std::log(r * r / std::norm(x - discs.centre[term.k])));
                continue;
            }
            const Map sk = reflection(discs, term.k), sj = reflection(discs, j);
            const Map q = compose(sk, sj);
            const double tau = (q.m.a + q.m.d).real() > 0.0 ? 1.0 : -1.0;
            const Map se = reflection(discs, term.e);
            const Map head = term.r == 0 ? se : compose(se, sj);
            const Map b0 = compose(head, sk);
            const Map b1 = compose(head, compose(q, sk));
            const Point xi = b0.anti ? std::conj(x) : x;
            const Point u = b0.m.c * xi + b0.m.d;
            const Point v = (tau * b1.m.c - b0.m.c) * xi + (tau * b1.m.d - b0.m.d);
            if (term.tail) {
                // The tail includes its own m, so that power gets no separate entry in the row;
                // adding one would count it twice.
                op.tails.push_back({static_cast<int>(i), term.column, -std::log(std::norm(v)),
                                    u / v, term.m});
            } else {
                op.column.push_back(term.column);
                op.logWeight.push_back(-std::log(std::norm(u + static_cast<double>(term.m) * v)));
            }
        }
        op.rowStart.push_back(op.column.size());
        op.tailStart.push_back(op.tails.size());
    }
    return op;
}

}  // namespace corvane::dimension
