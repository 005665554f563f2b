/*
 * Builds the operator's sparse matrix row by row, one row per leaf, in a form that does not depend
 * on s. A letter whose image lands in a leaf gives one entry; one that lands in a chain region is
 * followed out of it, giving an entry for each early period and then a closed tail. Workers fill
 * separate rows, which are joined in order into flat arrays with row offsets. transferWeights then
 * turns the stored logarithms into weights for a given s, so trying another s needs no new descent
 * of the tree.
 */
#include "dimension/transfer_operator.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

#include "dimension/hurwitz_tail.hpp"

namespace corvane::dimension {

namespace {

// The chain tail is summed in closed form from this many periods on at the
// least, and from where |Im beta| < (m + Re beta) / 2.
constexpr int firstTailPeriod = 8;

struct RowEntries {
    std::vector<int> column;
    std::vector<double> logWeight;
    std::vector<TransferOperator::Tail> tails;
};

// Wraps negative indices too, as % keeps the sign in C++: for length 3, i = -1 gives (-1 + 3) % 3
// = 2, the last letter.
Letter patternLetter(const std::string& p, long long i) {
    const long long n = static_cast<long long>(p.size());
    return letterOf(p[static_cast<std::size_t>(((i % n) + n) % n)]);
}

// The entries of leaf j's row, appended to `out`.
void rowOf(const ChartGroup& group, const PartitionTree& tree, int j, RowEntries& out) {
    const Leaf& leaf = tree.leaves[j];
    const std::vector<Letter> word = leafWord(tree, j);
    const Point z = leaf.point;
    std::vector<Letter> prefix, longer;
    for (Letter k = 0; k < 4; ++k) {
        // That letter would cancel against the word's first one and leave no reduced word.
        if (k == inverseLetter(leaf.first)) continue;
        prefix.assign(1, k);
        prefix.insert(prefix.end(), word.begin(), word.end());
        const int x = descend(tree, prefix, leaf.last);
        if (tree.nodes[x].leaf >= 0) {
            out.column.push_back(tree.nodes[x].leaf);
            out.logWeight.push_back(logDerivative(group.generators[k], z));
            continue;
        }
        // Into the chain region of pattern P: the prefix begins P P P ...
        const std::string& p = group.patterns[tree.nodes[x].chain];
        const int length = static_cast<int>(p.size());
        // x_i, the i-th letter prepended, continues the pattern backwards.
        auto before = [&](long long i) { return patternLetter(p, -i); };
        const Matrix& t = group.generators[k];
        Matrix period;  // X_L ... X_1
        for (int i = 1; i <= length; ++i) period = group.generators[before(i)] * period;
        const Matrix nilpotent = parabolicNilpotent(period);
        Matrix start;  // R_r = X_r ... X_1
        for (int r = 0; r < length; ++r) {
            if (r > 0) start = group.generators[before(r)] * start;
            const Letter next = before(r + 1);
            // With r = 0 the letter in front is the pattern's first, which is k, for every m,
            // because the prefix begins with the pattern.
            const Letter front = r == 0 ? k : before(r);
            for (Letter e = 0; e < 4; ++e) {
                if (e == next || e == inverseLetter(front)) continue;
                const Matrix head = group.generators[e] * start;
                const Matrix m0 = head * t;
                // The m-th power of the period is 1 + m N up to sign, N nilpotent, so the
                // denominator at z is u + m v and one pair u, v serves all m.
                const Matrix m1 = head * nilpotent * t;
                const Point u = m0.c * z + m0.d;
                const Point v = m1.c * z + m1.d;
                const Point beta = u / v;
                for (int m = 0;; ++m) {
                    const long long n = static_cast<long long>(m) * length + r;
                    longer.assign(1, e);
                    for (long long i = n; i >= 1; --i) longer.push_back(before(i));
                    longer.insert(longer.end(), prefix.begin(), prefix.end());
                    const int y = descend(tree, longer, leaf.last);
                    const int target = tree.nodes[y].leaf;
                    // The descent used no more than e and the n chain letters. A larger m repeats
                    // those letters at the front, the pattern being periodic, so it ends in the
                    // same leaf.
                    const bool settled = tree.nodes[y].depth <= 1 + n;
                    if (target >= 0 && settled && m >= firstTailPeriod &&
                        std::fabs(beta.imag()) < 0.5 * (m + beta.real())) {
                        // The tail begins at this m, which gets no entry of its own, so no period
                        // is counted twice.
                        out.tails.push_back({j, target, -std::log(std::norm(v)), beta, m});
                        break;
                    }
                    // A chain node here would mean two patterns sharing a
                    // beginning longer than the tree's chains, which their
                    // length excludes; the leaf is taken as it is.
                    out.column.push_back(target >= 0 ? target : 0);
                    // The branch's derivative is 1 / |u + m v|^2; std::norm is already the square.
                    out.logWeight.push_back(-std::log(std::norm(u + static_cast<double>(m) * v)));
                }
            }
        }
    }
}

}  // namespace

TransferOperator buildTransferOperator(const ChartGroup& group, const PartitionTree& tree,
                                       int threads) {
    const int leaves = static_cast<int>(tree.leaves.size());
    threads = std::max(1, std::min(threads, leaves / 256 + 1));
    // Contiguous blocks of rows, one per thread, joined in row order: the
    // operator is the same for every thread count.
    std::vector<std::vector<RowEntries>> parts(threads);
    std::vector<std::thread> workers;
    auto work = [&](int part) {
        const int begin = static_cast<int>(static_cast<long long>(leaves) * part / threads);
        const int end = static_cast<int>(static_cast<long long>(leaves) * (part + 1) / threads);
        // Each worker resizes and fills its own element of parts, so no lock is needed.
        parts[part].resize(end - begin);
        for (int j = begin; j < end; ++j) rowOf(group, tree, j, parts[part][j - begin]);
    };
    for (int part = 1; part < threads; ++part) workers.emplace_back(work, part);
    work(0);
    for (std::thread& w : workers) w.join();
    TransferOperator op;
    op.rowStart.push_back(0);
    op.tailStart.push_back(0);
    for (const auto& part : parts) {
        for (const RowEntries& row : part) {
            op.column.insert(op.column.end(), row.column.begin(), row.column.end());
            op.logWeight.insert(op.logWeight.end(), row.logWeight.begin(), row.logWeight.end());
            op.tails.insert(op.tails.end(), row.tails.begin(), row.tails.end());
            // Pushed after the row's entries, so row j runs from rowStart[j] up to, not including,
            // rowStart[j + 1], and a row without tails gets an empty range in tailStart.
            op.rowStart.push_back(op.column.size());
            op.tailStart.push_back(op.tails.size());
        }
    }
    return op;
}

TransferWeights transferWeights(const TransferOperator& op, double s, int threads) {
    TransferWeights w;
    w.entry.resize(op.logWeight.size());
    w.tail.resize(op.tails.size());
    const std::size_t n = w.entry.size();
    threads = std::max(1, std::min<int>(threads, static_cast<int>(n / 100000) + 1));
    std::vector<std::thread> workers;
    auto work = [&](int part) {
        const std::size_t begin = n * part / threads, end = n * (part + 1) / threads;
        for (std::size_t i = begin; i < end; ++i) w.entry[i] = std::exp(s * op.logWeight[i]);
    };
    for (int part = 1; part < threads; ++part) workers.emplace_back(work, part);
    work(0);
    for (std::thread& t : workers) t.join();
    for (std::size_t i = 0; i < op.tails.size(); ++i) {
        const auto& t = op.tails[i];
        w.tail[i] = std::exp(s * t.logScale) * chainTail(s, t.beta, t.start);
    }
    return w;
}

}  // namespace corvane::dimension
