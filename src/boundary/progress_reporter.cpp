#include "boundary/progress_reporter.hpp"

#include <cstdint>

namespace corvane {

namespace {

// total * k / steps with the product in 64 bits, so that a large total cannot
// overflow it; the result lies between 0 and total for 0 <= k <= steps.
int markValue(int total, int k, int steps) {
    return static_cast<int>(std::int64_t{total} * k / steps);
}

}  // namespace

int ProgressReporter::set(int value) {
    if (value == 0) {
        current = 0;
        marks = 0;
        nextMark = total / steps;
        show();
        return current;
    }
    current = value;
    while (current >= nextMark && current < total) {
        ++marks;
        show();
        nextMark = markValue(total, marks + 1, steps);
    }
    return current;
}

void ProgressReporter::show() {
    if (out == nullptr) return;
    if (marks == 0) *out << title << '\n' << std::flush;
    *out << marks * 100 / steps << "% " << std::flush;
}

void ProgressReporter::finish() {
    if (out == nullptr) return;
    *out << "finished.\n" << std::flush;
}

}  // namespace corvane
