#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "files/output_file.hpp"
#include "parallel/ordered_parallel.hpp"

namespace corvane {

// Writes the text of items 0 .. count-1 to out, formatted a chunk of
// `perChunk` items at a time on up to `threads` threads and written in item
// order, so the file is the same whatever the thread count.
// format(text, begin, end) appends the text of items begin .. end-1.
template <typename Format>
void writeChunked(OutputFile& out, int threads, std::size_t count, std::size_t perChunk,
                  Format&& format) {
    perChunk = std::max<std::size_t>(perChunk, 1);
    const std::size_t chunks = (count + perChunk - 1) / perChunk;
    std::vector<std::string> texts(chunks);
    forEachInOrder(
        threads, chunks,
        [&](std::size_t c) {
            // Formatted into a string of this thread's own and moved in whole:
            // the strings of neighbouring chunks share cache lines, and
            // appending to them in place would make the threads fight over
            // those lines at every character.
            std::string text;
            format(text, c * perChunk, std::min(count, (c + 1) * perChunk));
            texts[c] = std::move(text);
        },
        [&](std::size_t c) {
            out.write(texts[c]);
            std::string().swap(texts[c]);
        });
}

}  // namespace corvane
