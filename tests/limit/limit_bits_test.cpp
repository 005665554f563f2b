// The search's vertices, pieces and stated bound held to the bits of a run of
// the search as it was before its per-node arithmetic was made cheaper
// (commit b4acf91): a 64-bit FNV-1a hash of every vertex's two doubles, the
// piece starts and the bound's double, at points and cusps whose runs take
// every path of the rounding bounds: the entry bounds alone, the chains in
// closed form, the left-relative bound where the entry bounds overflow (3/10,
// 3/7), no bound at all (7/16), and the depth guard outside the slice.
//
// The hashes were printed by this test built against b4acf91's search. A
// change to the vertices on purpose changes them here, with the reason.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "group/cusp_parameter.hpp"
#include "limit/limit_options.hpp"
#include "limit/limit_search.hpp"

using namespace corvane;

namespace {

struct Fnv {
    std::uint64_t h = 14695981039346656037ull;
    void add(std::uint64_t x) {
        for (int i = 0; i < 8; ++i) {
            h ^= (x >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    }
    void add(double x) { add(std::bit_cast<std::uint64_t>(x)); }
};

struct Pinned {
    const char* name;
    Complex mu;
    std::optional<Fraction> cusp;
    double epsilon;
    int levmax;  // 0: the default
    std::size_t vertices;
    std::uint64_t vertexHash;
    std::uint64_t boundBits;
};

}  // namespace

TEST(LimitBits, VerticesPiecesAndBoundAsBefore) {
    auto at = [](Fraction f) { return limit::cuspByFareyWalk(f); };
    const Pinned cases[] = {
        {"1+1.9i", {1.0, 1.9}, std::nullopt, 2e-3, 0,
         120185, 0x8e03725f3e807dbdull, 0x3dfc303120af4247ull},
        {"0.3+2.2i", {0.3, 2.2}, std::nullopt, 5e-3, 0,
         26707, 0xcf9847205fca7188ull, 0x3dccd0091ec51d25ull},
        {"cusp 1/2", at({1, 2}), Fraction{1, 2}, 4e-3, 0,
         94526, 0x21efe60bb2f40d92ull, 0x3e07965d2f0ce192ull},
        {"cusp 1/3", at({1, 3}), Fraction{1, 3}, 5e-3, 0,
         96079, 0x7272da88c87469a1ull, 0x3e308948603184daull},
        {"cusp 2/5", at({2, 5}), Fraction{2, 5}, 5e-3, 0,
         163971, 0x204b2693454b2bdcull, 0x3e710d62dc8e1d63ull},
        {"cusp 3/10", at({3, 10}), Fraction{3, 10}, 1e-2, 0,
         98578, 0x6c97f81d992bc195ull, 0x3ed5f92e2a6379cdull},
        {"cusp 3/7", at({3, 7}), Fraction{3, 7}, 5e-3, 0,
         228786, 0x26572175322ec5b0ull, 0x3ecaf17a6bd5f649ull},
        {"cusp 7/16", at({7, 16}), Fraction{7, 16}, 1e-2, 0,
         161329, 0x9e036569a45267f6ull, 0x3f998f2a5cfc5acbull},
        {"cusp 7/16 unbounded", at({7, 16}), Fraction{7, 16}, 3e-3, 0,
         1235265, 0x58c3af3ffb08214bull, 0x7ff0000000000000ull},
        {"1+1i guarded", {1.0, 1.0}, std::nullopt, 1e-3, 10,
         147586, 0x2afb593316e063aeull, 0x3de4c10e6222f3d2ull},
    };
    for (const Pinned& c : cases) {
        limit::LimitSetRequest r;
        r.mu = c.mu;
        r.cusp = c.cusp;
        r.epsilon = c.epsilon;
        r.window = limit::defaultWindow(c.mu);
        r.levmax = c.levmax ? c.levmax
                            : limit::defaultLevmax(c.epsilon, c.cusp ? c.cusp->p + c.cusp->q : 0);
        r.threads = 2;
        const limit::LimitSet set = limit::computeLimitSet(r);
        Fnv h;
        for (const Complex& v : set.vertices) {
            h.add(v.re);
            h.add(v.im);
        }
        for (std::size_t s : set.pieceStarts) h.add(static_cast<std::uint64_t>(s));
        const std::uint64_t bound = std::bit_cast<std::uint64_t>(set.errorBound);
        if (set.vertices.size() == c.vertices && h.h == c.vertexHash && bound == c.boundBits) continue;
        std::printf("%s: %zu vertices, hash 0x%016llx, bound 0x%016llx (%.3g)\n", c.name,
                    set.vertices.size(), static_cast<unsigned long long>(h.h),
                    static_cast<unsigned long long>(bound), set.errorBound);
        EXPECT_EQ(set.vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(h.h, c.vertexHash) << c.name;
        EXPECT_EQ(bound, c.boundBits) << c.name;
    }
}
