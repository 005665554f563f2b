/*
 * Checks that forEachPoint calls its work once for each index on 1 to 16 threads, and that its
 * progress lines come in order for a large count and not at all for a small one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "certify/parallel_points.hpp"

namespace {

using corvane::certify::forEachPoint;

class ForEachPoint : public ::testing::TestWithParam<int> {};

TEST_P(ForEachPoint, DoesEveryPointOnceAndShowsEachTenth) {
    // 1003 is not a multiple of ten, so the tenths do not fall on whole counts.
    constexpr std::size_t count = 1003;
    // Atomic, because the work may run on several threads at once.
    std::vector<std::atomic<int>> calls(count);
    std::mutex lock;
    std::vector<std::string> lines;
    forEachPoint(
        count, GetParam(), [&](std::size_t i) { ++calls[i]; }, 100,
        [&](const std::string& line) {
            const std::lock_guard<std::mutex> guard(lock);
            lines.push_back(line);
        });
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(calls[i].load(), 1) << i;
    // Tenths 1 to 9, each once and in order, whatever the threads.
    ASSERT_EQ(lines.size(), 9u);
    // The first line ends in 10% and the last in 90%; there is none for 100%.
    for (std::size_t t = 0; t < lines.size(); ++t) {
        const std::string tail = " of 1003 points (" + std::to_string((t + 1) * 10) + "%)";
        EXPECT_EQ(lines[t].rfind("checked ", 0), 0u) << lines[t];
        EXPECT_EQ(lines[t].substr(lines[t].size() - tail.size()), tail) << lines[t];
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ForEachPoint, ::testing::Values(1, 2, 5, 16),
                         [](const auto& info) { return "On" + std::to_string(info.param); });

// A count equal to the fourth argument is still silent.
TEST(ForEachPointProgress, IsSilentForSmallCounts) {
    int done = 0;
    int shown = 0;
    forEachPoint(
        100, 1, [&](std::size_t) { ++done; }, 100, [&](const std::string&) { ++shown; });
    EXPECT_EQ(done, 100);
    EXPECT_EQ(shown, 0);
}

}  // namespace
