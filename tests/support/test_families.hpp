#pragma once

#include <vector>

#include "slice/slice_family.hpp"

// The Maskit family, counting the evaluations of a word trace (each calls
// trace01 exactly once) and, when asked, recording the points evaluated.
class CountingFamily final : public corvane::SliceFamily {
public:
    corvane::Complex trace01(corvane::Complex mu) const override {
        ++calls;
        if (recording) seen.push_back(mu);
        return maskit_.trace01(mu);
    }
    corvane::Complex trace10(corvane::Complex mu) const override { return maskit_.trace10(mu); }
    corvane::Complex trace11(corvane::Complex mu) const override { return maskit_.trace11(mu); }
    corvane::Complex startValue() const override { return maskit_.startValue(); }

    mutable int calls = 0;
    bool recording = false;
    mutable std::vector<corvane::Complex> seen;

private:
    corvane::MaskitFamily maskit_;
};

// Base traces that do not depend on mu, so every word trace is constant.
class ConstantFamily final : public corvane::SliceFamily {
public:
    corvane::Complex trace01(corvane::Complex) const override { return {1, 0}; }
    corvane::Complex trace10(corvane::Complex) const override { return {2, 0}; }
    corvane::Complex trace11(corvane::Complex) const override { return {3, 0}; }
    corvane::Complex startValue() const override { return {0, 0}; }
};
