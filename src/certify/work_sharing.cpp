// One process's share of work: see work_sharing.hpp.

#include "certify/work_sharing.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

#include "certify/parallel_points.hpp"

namespace corvane::certify {

// Each cost is computed once, before the sort, not at every comparison. Costs 2, 5, 5, 1 give the
// order 1, 2, 0, 3: the stable sort keeps the equal items 1 and 2 in index order.
std::vector<std::size_t> handingOrder(const SharedWork& work) {
    std::vector<std::size_t> order(work.count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (work.cost) {
        std::vector<double> cost(work.count);
        for (std::size_t i = 0; i < work.count; ++i) cost[i] = work.cost(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });
    }
    return order;
}

void ThreadSharing::forEach(const SharedWork& work) {
    const std::vector<std::size_t> order = handingOrder(work);
    // k is a place in the order, and order[k] the item done there. An empty progress function is
    // replaced by one that does nothing.
    forEachPoint(
        work.count, work.threads, [&](std::size_t k) { work.work(order[k]); }, work.progressFrom,
        work.progress ? work.progress : [](const std::string&) {}, work.piece);
}

}  // namespace corvane::certify
