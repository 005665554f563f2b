#pragma once

#include <complex>

// The trace of W_{p/q} at mu, and its derivative in mu, from the matrices of
// the Maskit slice's generators: A = [[1, -2], [0, 1]] is W_{1/0} and
// B = [[-i mu, -i], [-i, 0]] is W_{0/1}, and down the Stern-Brocot tree
// W_{a/b (+) c/d} = W_{a/b} W_{c/d}. Products of matrices (with the product
// rule for the derivative), not the program's trace recursion: the yardstick
// the tests hold the program's numbers against. For p >= 0, q >= 1.
struct MatrixTrace {
    std::complex<double> value;
    std::complex<double> derivative;
};

inline MatrixTrace traceByMatrices(int p, int q, std::complex<double> mu) {
    using C = std::complex<double>;
    struct M {
        C a, b, c, d;
        M operator*(const M& o) const {
            return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d};
        }
        M operator+(const M& o) const { return {a + o.a, b + o.b, c + o.c, d + o.d}; }
    };
    // A matrix of the word and its derivative in mu.
    struct Word {
        M m, dm;
        Word operator*(const Word& o) const { return {m * o.m, dm * o.m + m * o.dm}; }
        MatrixTrace trace() const { return {m.a + m.d, dm.a + dm.d}; }
    };
    const C i{0.0, 1.0};
    Word left{{-i * mu, -i, -i, 0.0}, {-i, 0.0, 0.0, 0.0}};   // 0/1
    Word right{{1.0, -2.0, 0.0, 1.0}, {0.0, 0.0, 0.0, 0.0}};  // 1/0
    if (p == 0) return left.trace();
    long long lp = 0, lq = 1, rp = 1, rq = 0;
    for (;;) {
        const long long mp = lp + rp, mq = lq + rq;
        const Word middle = left * right;
        if (p * mq == mp * q) return middle.trace();
        if (p * mq < mp * q) {
            right = middle;
            rp = mp, rq = mq;
        } else {
            left = middle;
            lp = mp, lq = mq;
        }
    }
}
