#pragma once

// Text formatted in parallel and written in order, in bounded memory.
//
// A writer cuts its items into chunks; each chunk's text is formatted on any
// thread and written as soon as every chunk before it is written. At most
// chunksInFlight(threads) finished chunks wait for the file at any time (a
// slow disk holds up the formatting, not the other way round), and each
// chunk's text stays below chunkTextLimit, so a writer's buffers do not grow
// with the file: the memory check counts them with writerBufferBound.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "files/output_file.hpp"
#include "parallel/ordered_parallel.hpp"
#include "parallel/small_work.hpp"

namespace corvane {

// How many formatted chunks may wait for the file: two a thread keep every
// thread busy while the one before is written.
inline std::size_t chunksInFlight(int threads) {
    return 2 * static_cast<std::size_t>(threads > 1 ? threads : 1);
}

// Every writer's chunk text stays below this: at most 4096 lines of at most
// about 80 characters, or 4095 image circle samples of at most about 56,
// held in a string that grows by doubling.
inline constexpr std::size_t chunkTextLimit = std::size_t{1} << 20;

// The most memory a writer on `threads` threads holds in text at once: the
// waiting chunks, one being formatted on each thread, and the file's own
// buffers.
inline std::uint64_t writerBufferBound(int threads) {
    const auto count = static_cast<std::uint64_t>(threads > 1 ? threads : 1);
    return (chunksInFlight(threads) + count) * chunkTextLimit + OutputFile::bufferBound;
}

// Writes the text of items 0 .. count-1 to out, formatted a chunk of
// `perChunk` items at a time on up to `threads` threads and written in item
// order, so the file is the same whatever the thread count.
// format(text, begin, end) appends the text of items begin .. end-1.
// chunkBytes bounds a chunk's text (with its string's growth) where it is
// well below chunkTextLimit: proportionally more such chunks may wait, within
// the same memory, so that chunks of uneven work (a derivative along a long
// word beside one along a short word) keep every thread busy.
// itemSeconds is an item's time on one thread, for the choice of threads
// (small_work.hpp); a line of numbers takes 140 to 220 ns to format
// (measured on the boundary's text, PostScript and Mathematica lines).
inline constexpr double formattedLineSeconds = 140e-9;
template <typename Format>
void writeChunked(OutputFile& out, int threads, std::size_t count, std::size_t perChunk,
                  Format&& format, std::size_t chunkBytes = chunkTextLimit,
                  double itemSeconds = formattedLineSeconds) {
    threads = threadsForWork(threads, static_cast<double>(count) * itemSeconds);
    perChunk = std::max<std::size_t>(perChunk, 1);
    const std::size_t chunks = (count + perChunk - 1) / perChunk;
    // Chunk c waits in slot c % window; the window keeps waiting chunks' slots
    // apart.
    const std::size_t window =
        chunksInFlight(threads) *
        std::max<std::size_t>(1, chunkTextLimit / std::max<std::size_t>(chunkBytes, 1));
    std::vector<std::string> texts(std::min(chunks, window));
    forEachInOrderWithin(
        threads, chunks, window,
        [&](std::size_t c) {
            // Formatted into a string of this thread's own and moved in whole:
            // the strings of neighbouring chunks share cache lines, and
            // appending to them in place would make the threads fight over
            // those lines at every character.
            std::string text;
            format(text, c * perChunk, std::min(count, (c + 1) * perChunk));
            texts[c % window] = std::move(text);
        },
        [&](std::size_t c) {
            out.write(texts[c % window]);
            std::string().swap(texts[c % window]);
        });
}

}  // namespace corvane
