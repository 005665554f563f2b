#pragma once

#include <ostream>
#include <string>

namespace corvane {

// One line of percentages in steps of 100/steps under a title line, for the
// long loops of a run.
class ProgressReporter {
public:
    virtual void show();
    virtual void finish();

    // 0 starts a new display; any other value advances it to that value.
    int set(int value);

    int total = 100;
    int current = 0;
    int steps = 10;
    int nextMark = 10;
    int marks = 0;
    std::string title;
    std::ostream* out = nullptr;
};

}  // namespace corvane
