/*
 * Checks the exact text a ProgressReporter writes to its stream. A set(0) opens a display with the
 * title and 0%, later calls add the marks that have come due, and finish ends the line. The
 * display helper drives one such sequence; the last test reuses a single reporter for two.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "boundary/progress_reporter.hpp"

using corvane::ProgressReporter;

namespace {

// With finish false the line stays open and shows just the marks printed so far.
std::string display(int total, int steps, const std::vector<int>& values, bool finish = true) {
    std::ostringstream out;
    ProgressReporter reporter;
    reporter.out = &out;
    reporter.title = "Title";
    reporter.total = total;
    reporter.steps = steps;
    for (const int value : values) reporter.set(value);
    if (finish) reporter.finish();
    return out.str();
}

std::vector<int> upTo(int last) {
    std::vector<int> values{0};
    for (int v = 1; v <= last; ++v) values.push_back(v);
    return values;
}

TEST(ProgressReporter, Displays) {
    struct Case {
        int total, steps;
        std::vector<int> values;
        const char* expected;
    };
    // Mark k falls due at total * k / steps, rounded down: with total 5, value 1 reaches k = 1, 2
    // and 3 (at 0, 1 and 1), hence 30%. A jump to 35 of 100 prints the three passed marks at once,
    // but a jump to the total or beyond prints none. For total 2147483647 the product outgrows 32
    // bits.
    const Case cases[] = {
        {100, 10, upTo(100), "Title\n0% 10% 20% 30% 40% 50% 60% 70% 80% 90% finished.\n"},
        {0, 10, upTo(5), "Title\n0% finished.\n"},
        {5, 10, {0, 1}, "Title\n0% 10% 20% 30% finished.\n"},
        {5, 10, upTo(5), "Title\n0% 10% 20% 30% 40% 50% 60% 70% 80% 90% finished.\n"},
        {100, 10, {0, 5, 100, 250}, "Title\n0% finished.\n"},
        {100, 10, {0, 35}, "Title\n0% 10% 20% 30% finished.\n"},
        {1945, 10, upTo(1965), "Title\n0% 10% 20% 30% 40% 50% 60% 70% 80% 90% finished.\n"},
        {31, 10, upTo(32), "Title\n0% 10% 20% 30% 40% 50% 60% 70% 80% 90% finished.\n"},
        {-7, 10, upTo(3), "Title\n0% finished.\n"},
        {2147483647, 10, {0, 2147483646}, "Title\n0% 10% 20% 30% 40% 50% 60% 70% 80% 90% finished.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display(c.total, c.steps, c.values), c.expected) << c.total;
    }
}

TEST(ProgressReporter, MarksAreDueAtTotalTimesKOverSteps) {
    // total 25: marks at 2, 5, 7, 10, 12, 15, 17, 20, 22.
    EXPECT_EQ(display(25, 10, {0, 1}, false), "Title\n0% ");
    EXPECT_EQ(display(25, 10, {0, 1, 2}, false), "Title\n0% 10% ");
    EXPECT_EQ(display(25, 10, {0, 1, 2, 3, 4}, false), "Title\n0% 10% ");
    EXPECT_EQ(display(25, 10, {0, 1, 2, 3, 4, 5}, false), "Title\n0% 10% 20% ");
}

TEST(ProgressReporter, TwoDisplaysInARow) {
    std::ostringstream out;
    ProgressReporter reporter;
    reporter.out = &out;
    reporter.title = "First";
    reporter.total = 2;
    EXPECT_EQ(reporter.set(0), 0);
    // With total 2 the ninth mark is due at 18 / 10 = 1, so this step prints all nine.
    EXPECT_EQ(reporter.set(reporter.current + 1), 1);
    reporter.set(reporter.current + 1);
    reporter.finish();
    reporter.title = "Second";
    // Returning to 0 starts a new display under the new title; the total of 2 carries over.
    reporter.set(0);
    reporter.finish();
    EXPECT_EQ(out.str(),
              "First\n0% 10% 20% 30% 40% 50% 60% 70% 80% 90% finished.\nSecond\n0% finished.\n");
}

}  // namespace
