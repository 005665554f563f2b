#pragma once

// The core's clock as it runs now, measured: a chain of dependent integer
// additions takes one cycle an addition on every x86-64 and AArch64 core
// (the add's latency), so the chain's length over its time is the clock the
// core runs at, turbo and power states included. The nominal frequency in
// /proc/cpuinfo is not that clock: on the machine of these benchmarks it
// reads 2,596 MHz while the core runs near 3.7 GHz, which made every cycle
// figure 30 % too small.
//
// Each addition is followed by an empty asm statement that claims to change
// its operand, so the compiler can neither fold the chain into one multiply
// nor interleave it: one register-register add instruction a link. The loop's counter and
// branch run beside the chain on other ports. The best of several timings is
// taken (an interruption only lengthens one).
//
// Where it stops working: a core whose add takes more than a cycle, or that
// fuses dependent adds (none known), and a clock that changes between the
// measurement and the timed work; measure next to the work, on its thread.

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace corvane::bench {

// Cycles a second of the calling thread's core, measured now.
inline double measuredClockHz() {
    constexpr int linksPerRound = 64;
    constexpr std::int64_t rounds = 2'000'000;  // 128 M links, about 35 ms at 3.7 GHz
    double best = 0.0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::uint64_t x = static_cast<std::uint64_t>(attempt);
        // Added from a register the compiler cannot see into: an immediate
        // operand would let a renamer that folds small constants (some cores
        // do) run the chain faster than one add a cycle.
        std::uint64_t one = 1;
        __asm__ volatile("" : "+r"(one));
        const auto start = std::chrono::steady_clock::now();
        for (std::int64_t r = 0; r < rounds; ++r) {
#pragma GCC unroll 64
            for (int k = 0; k < linksPerRound; ++k) {
                x += one;
                __asm__ volatile("" : "+r"(x));
            }
        }
        const auto stop = std::chrono::steady_clock::now();
        __asm__ volatile("" ::"r"(x));
        const double seconds = std::chrono::duration<double>(stop - start).count();
        best = std::max(best, static_cast<double>(rounds) * linksPerRound / seconds);
    }
    return best;
}

}  // namespace corvane::bench
