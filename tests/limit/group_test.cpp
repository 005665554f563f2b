// The generators and the Farey words: every Farey word's matrix, built from
// the generators here in long double, has the trace that the slice
// arithmetic's trace recursion gives; the words have q letters b and p
// letters A; the library's own double products agree with the long double
// ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "group/mobius.hpp"
#include "group/words.hpp"
#include "limit_matrices.hpp"
#include "slice/farey_word_trace.hpp"
#include "slice/slice_family.hpp"

using namespace corvane;
using limit_test::LC;

namespace {

const Complex parameters[] = {{1.0, 1.9}, {0.3, 2.2}, {1.7, 1.65}, {0.0, 2.0}, {-0.4, 2.7}};

}  // namespace

TEST(LimitGroup, FareyWordMatricesHaveTheTracesOfTheRecursion) {
    const MaskitFamily family;
    for (const Complex mu : parameters) {
        for (int q = 1; q <= 12; ++q) {
            for (int p = 0; p <= q; ++p) {
                if (std::gcd(p, q) != 1) continue;
                const std::string word = limit::fareyWord({p, q});
                const limit_test::LMatrix m = limit_test::wordMatrixLong(word, LC(mu.re, mu.im));
                const LC matrixTrace = m.a + m.d;
                const Complex t = traceOfFareyWord({p, q}, family.trace01(mu), family.trace10(mu),
                                                   family.trace11(mu));
                const long double scale = std::max<long double>(1, std::abs(matrixTrace));
                EXPECT_LT(std::abs(matrixTrace - LC(t.re, t.im)) / scale, 1e-11L)
                    << p << "/" << q << " at " << mu.re << "+" << mu.im << "i: " << word;
            }
        }
    }
}

TEST(LimitGroup, FareyWordsHaveQLettersBAndPLettersA) {
    const struct {
        int p, q;
        const char* word;
    } known[] = {{0, 1, "b"}, {1, 0, "A"}, {1, 1, "bA"}, {1, 2, "bbA"}, {1, 3, "bbbA"},
                 {2, 3, "bbAbA"}, {2, 5, "bbbAbbA"}};
    for (const auto& k : known) EXPECT_EQ(limit::fareyWord({k.p, k.q}), k.word);
    for (int q = 1; q <= 30; ++q) {
        for (int p = 0; p <= q; ++p) {
            if (std::gcd(p, q) != 1) continue;
            const std::string w = limit::fareyWord({p, q});
            EXPECT_EQ(std::count(w.begin(), w.end(), 'b'), q) << w;
            EXPECT_EQ(std::count(w.begin(), w.end(), 'A'), p) << w;
        }
    }
}

TEST(LimitGroup, DoubleProductsAgreeWithLongDouble) {
    const std::string words[] = {"a", "b", "A", "B", "abAB", "bbAbaBBa", "BAbaBAbaBAba",
                                 "aaaabbbbAAAABBBBab"};
    for (const Complex mu : parameters) {
        for (const std::string& w : words) {
            const limit::Mobius m = limit::wordMatrix(w, mu);
            const limit_test::LMatrix l = limit_test::wordMatrixLong(w, LC(mu.re, mu.im));
            const LC got[] = {LC(m.a.re, m.a.im), LC(m.b.re, m.b.im), LC(m.c.re, m.c.im),
                              LC(m.d.re, m.d.im)};
            const LC want[] = {l.a, l.b, l.c, l.d};
            long double size = 0;
            for (const LC& x : want) size = std::max(size, std::abs(x));
            for (int e = 0; e < 4; ++e) EXPECT_LT(std::abs(got[e] - want[e]), 1e-13L * size) << w;
        }
    }
}

TEST(LimitGroup, TheCommutatorIsParabolicForEveryParameter) {
    // tr [a, b] = -2, an identity in mu: the curve's branches join because of it.
    for (const Complex mu : parameters) {
        const limit_test::LMatrix k = limit_test::wordMatrixLong("abAB", LC(mu.re, mu.im));
        EXPECT_LT(std::abs(k.a + k.d + LC(2)), 1e-15L);
    }
}
