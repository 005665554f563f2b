#include "dimension/partition_tree.hpp"

#include <algorithm>

namespace corvane::dimension {

namespace {

struct Pending {
    int node;
    Matrix matrix;
};

}  // namespace

PartitionTree buildPartitionTree(const ChartGroup& group, double epsilon, int depthGuard,
                                 std::size_t maxLeaves) {
    PartitionTree tree;
    std::size_t longest = 1;
    for (const std::string& p : group.patterns) longest = std::max(longest, p.size());
    for (const std::string& p : group.patterns) {
        // Whole periods, at least 12 of them and at least twice the longest
        // pattern (no two patterns share a beginning that long).
        const std::size_t periods = std::max<std::size_t>(12, (2 * longest + 2 + p.size() - 1) / p.size());
        tree.chainLength.push_back(static_cast<int>(periods * p.size()));
    }
    const int longestChain = *std::max_element(tree.chainLength.begin(), tree.chainLength.end());
    tree.nodes.emplace_back();
    std::vector<Pending> stack;
    std::vector<Letter> word;  // the word of the node on top of the stack
    for (int k = 3; k >= 0; --k) {
        TreeNode node;
        node.parent = 0;
        node.letter = k;
        node.depth = 1;
        tree.nodes.push_back(node);
        tree.nodes[0].child[k] = static_cast<int>(tree.nodes.size() - 1);
        stack.push_back({static_cast<int>(tree.nodes.size() - 1), group.generators[k]});
    }
    // For each pattern, whether the current word so far agrees with P P P ...
    while (!stack.empty()) {
        const Pending item = stack.back();
        stack.pop_back();
        const TreeNode node = tree.nodes[item.node];
        const Letter last = node.letter;
        word.resize(node.depth);
        word[node.depth - 1] = last;
        // The ancestors' letters are in `word` already: the search is depth
        // first, so the path to this node was written before it.
        bool onChain = false;
        int chain = -1;
        for (std::size_t i = 0; i < group.patterns.size() && node.depth <= longestChain; ++i) {
            const std::string& p = group.patterns[i];
            bool agrees = true;
            for (int t = 0; t < node.depth && agrees; ++t) {
                agrees = word[t] == letterOf(p[t % p.size()]);
            }
            if (!agrees) continue;
            if (node.depth >= tree.chainLength[i]) {
                chain = static_cast<int>(i);
            } else {
                onChain = true;
            }
        }
        if (chain >= 0) {
            tree.nodes[item.node].chain = chain;
            continue;
        }
        double size = 0.0;
        const auto& marks = group.markers[last];
        Point images[64];
        const std::size_t count = std::min<std::size_t>(marks.size(), 64);
        for (std::size_t m = 0; m < count; ++m) images[m] = item.matrix(marks[m]);
        for (std::size_t m = 0; m < count; ++m) {
            for (std::size_t n = m + 1; n < count; ++n) {
                size = std::max(size, std::abs(images[m] - images[n]));
            }
        }
        // The size that matters is the distortion of the maps that act on
        // the piece: log |k'| varies across a piece of diameter r at zeta by
        // about 2 |c| r / |c zeta + d| for k = (a zeta + b) / (c zeta + d).
        double distortion = 0.0;
        for (Letter k = 0; k < 4; ++k) {
            if (k == inverseLetter(word[0])) continue;
            const Matrix& g = group.generators[k];
            distortion = std::max(distortion, 2.0 * std::abs(g.c) / std::abs(g.c * images[0] + g.d));
        }
        size *= distortion;
        const bool guard = node.depth >= depthGuard;
        if (!onChain && (size < epsilon || guard)) {
            if (!(size < epsilon)) ++tree.guarded;
            Leaf leaf;
            leaf.node = item.node;
            leaf.point = item.matrix(group.generatorFixedPoints[last]);
            leaf.first = word[0];
            leaf.last = last;
            tree.nodes[item.node].leaf = static_cast<int>(tree.leaves.size());
            tree.leaves.push_back(leaf);
            if (tree.leaves.size() > maxLeaves) {
                tree.stopped = true;
                return tree;
            }
            continue;
        }
        if (guard) {  // a chain node's prefix at the guard: cannot happen below 2^31
            tree.stopped = true;
            return tree;
        }
        // Children in reverse circular order, so that the first is searched first.
        for (int t = 2; t >= 0; --t) {
            const Letter k = (last + 1 - t) & 3;
            TreeNode child;
            child.parent = item.node;
            child.letter = k;
            child.depth = node.depth + 1;
            tree.nodes.push_back(child);
            const int id = static_cast<int>(tree.nodes.size() - 1);
            tree.nodes[item.node].child[k] = id;
            stack.push_back({id, item.matrix * group.generators[k]});
        }
    }
    return tree;
}

std::vector<Letter> leafWord(const PartitionTree& tree, int leaf) {
    std::vector<Letter> word;
    for (int x = tree.leaves[leaf].node; x != 0; x = tree.nodes[x].parent) {
        word.push_back(tree.nodes[x].letter);
    }
    std::reverse(word.begin(), word.end());
    return word;
}

int descend(const PartitionTree& tree, const std::vector<Letter>& prefix, Letter tail) {
    int x = 0;
    for (std::size_t pos = 0;; ++pos) {
        const Letter letter = pos < prefix.size() ? prefix[pos] : tail;
        x = tree.nodes[x].child[letter];
        const TreeNode& node = tree.nodes[x];
        if (node.leaf >= 0 || node.chain >= 0) return x;
    }
}

}  // namespace corvane::dimension
