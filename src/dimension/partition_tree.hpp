#pragma once

// The limit set cut into small pieces by the tree of reduced words.
//
// An infinite reduced word x1 x2 x3 ... ends at the limit point
// lim x1 ... xn (zeta0); the points whose words begin with a finite word w
// form the piece w(L_k), L_k the points whose words may follow w's last
// letter k. The tree is cut depth first: a word is a leaf when the spread of
// the images under w of its last letter's markers (chart_group.hpp), as the
// limit-set search measures its branches, times the distortion of the
// generators that act on the piece, max_k 2 |c_k| / |c_k zeta + d_k| (log |k'|
// varies across a piece of diameter r by about that times r), is below
// epsilon. The distortion, not the size in the chart, is what the
// piecewise-constant operator's error follows, and it resolves the parts of
// the limit set near Im z = 0 and near Im z = Im mu alike however large
// Im mu is (the chart squeezes the latter by 1 / |mu|^2).
//
// Two kinds of word are not cut by size:
// - a word that begins the periodic word P P P ... of a parabolic pattern P
//   is always divided until it is `chainLength(P)` letters long (a whole
//   number of periods, at least twice the longest pattern, so that two
//   patterns never share such a beginning); that word itself is a chain node:
//   the region about P's fixed point, which the transfer operator reaches only
//   through the closed-form sums of its chain (transfer_operator.hpp);
// - a word deeper than `depthGuard` is ended and counted: the pieces do not
//   shrink, so the group is not discrete there, or so nearly parabolic that
//   the cut cannot follow it.
//
// Each leaf has a node, the image under its word of its last letter's
// fixed point: the limit point whose word is w k k k ... . A node is never
// a parabolic fixed point of a pattern (those lie in chain regions), and
// prepending a letter to a node gives the node of the longer word, so that
// the transfer operator's images of nodes are nodes wherever the tree is
// at least as fine at the image.

#include <cstdint>
#include <string>
#include <vector>

#include "dimension/chart_group.hpp"

namespace corvane::dimension {

struct TreeNode {
    int parent = -1;
    Letter letter = -1;
    int depth = 0;
    int child[4] = {-1, -1, -1, -1};
    int leaf = -1;   // index of the leaf, when a leaf
    int chain = -1;  // index of the pattern, when a chain node
};

struct Leaf {
    int node = 0;
    Point point;  // the node in the zeta-chart
    Letter first = 0, last = 0;
};

struct PartitionTree {
    std::vector<TreeNode> nodes;  // nodes[0] is the root, the empty word
    std::vector<Leaf> leaves;
    std::vector<int> chainLength;  // per pattern
    long long guarded = 0;         // leaves ended by the depth guard
    bool stopped = false;          // more than maxLeaves leaves: not finished
};

PartitionTree buildPartitionTree(const ChartGroup& group, double epsilon, int depthGuard,
                                 std::size_t maxLeaves);

// The leaf's word, first letter first.
std::vector<Letter> leafWord(const PartitionTree& tree, int leaf);

// The node of the tree where the infinite word `prefix` followed by
// `tail tail tail ...` leaves the tree: a leaf or a chain node.
int descend(const PartitionTree& tree, const std::vector<Letter>& prefix, Letter tail);

}  // namespace corvane::dimension
