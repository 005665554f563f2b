#pragma once

#include "boundary/slice_computation.hpp"
#include "slice/slice_family.hpp"
#include "test_support.hpp"

inline const corvane::MaskitFamily& maskitFamily() {
    static const corvane::MaskitFamily family;
    return family;
}

// A run with rays for 1/2 only: the cusp of 0/1 is 2i, that of 1/2 is
// 1 + 1.5i with the positive ray 1 + 2i, 1 + 3.5i and the negative ray 1 + i,
// 1 + 0.5i; the viewport is 0, 1, 2, 3.
inline corvane::SliceComputation smallComputation() {
    corvane::SliceComputation computation(&maskitFamily());
    computation.points = {
        {{0, 1}, {0, 2}, {}, {}},
        {{1, 2}, {1, 1.5}, {{1, 2}, {1, 3.5}}, {{1, 1}, {1, 0.5}}},
    };
    computation.rayCount = 1;
    computation.viewport = {0, 1, 2, 3};
    return computation;
}
