#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace corvane::certify {

// Calls work(i) for every i below count on the given number of threads (the
// caller's among them). Unlike forEachInOrder there is nothing to deliver in
// order: points are claimed in pieces, and each thread gives Arb's caches back
// when it ends. Each
// i is done exactly once and results go to slots the caller indexes by i, so
// what is computed does not depend on the number of threads. When count is
// above progressFrom, a line goes to progress at every tenth of the way.
// Points are claimed piece points at a time (16 unless given): expensive
// points, such as whole ray tubes, go one at a time.
void forEachPoint(std::size_t count, int threads, const std::function<void(std::size_t)>& work,
                  std::size_t progressFrom, const std::function<void(const std::string&)>& progress,
                  std::size_t piece = 16);

}  // namespace corvane::certify
