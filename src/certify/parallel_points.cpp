#include "certify/parallel_points.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <flint/flint.h>

namespace corvane::certify {

void forEachPoint(std::size_t count, int threads, const std::function<void(std::size_t)>& work,
                  std::size_t progressFrom, const std::function<void(const std::string&)>& progress,
                  std::size_t piece) {
    // Small pieces keep the threads busy to the end: the cost of a point
    // grows with its denominator, so equal shares would not be equal work.
    if (piece == 0) piece = 1;
    std::atomic<std::size_t> next{0};
    std::mutex progressLock;
    // Counted under the lock: a count taken before it could be overtaken by
    // a later one, and its tenth would never be shown.
    std::size_t finished = 0;
    std::size_t tenthsShown = 0;
    const bool showProgress = count > progressFrom;

    auto share = [&] {
        while (true) {
            const std::size_t begin = next.fetch_add(piece);
            if (begin >= count) break;
            const std::size_t end = std::min(count, begin + piece);
            for (std::size_t i = begin; i < end; ++i) work(i);
            if (!showProgress) continue;
            const std::lock_guard<std::mutex> lock(progressLock);
            finished += end - begin;
            const std::size_t tenths = finished * 10 / count;
            if (tenths > tenthsShown && tenths < 10) {
                tenthsShown = tenths;
                progress("checked " + std::to_string(finished) + " of " + std::to_string(count) +
                         " points (" + std::to_string(tenths * 10) + "%)");
            }
        }
    };
    // No more threads than pieces: a small file starts no idle threads.
    const std::size_t pieces = std::max<std::size_t>(1, (count + piece - 1) / piece);
    const auto wanted = static_cast<std::size_t>(std::max(1, threads));
    const int helpers = static_cast<int>(std::min(wanted, pieces)) - 1;
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(helpers));
    // A system that refuses more threads (a process limit, a batch
    // scheduler's cap) leaves the points to the threads already started and
    // to the calling thread, which alone can finish them.
    try {
        for (int t = 0; t < helpers; ++t) {
            pool.emplace_back([&] {
                share();
                // Arb keeps caches per thread; give them back before it ends.
                flint_cleanup();
            });
        }
    } catch (const std::system_error&) {
    }
    // The calling thread takes a share too, so one thread starts no thread.
    share();
    for (auto& thread : pool) thread.join();
}

}  // namespace corvane::certify
