/*
 * Computes a Farey word's trace less its target: evaluate takes three base traces from the family
 * at mu, and traceOfFareyWord combines them while descending the Stern-Brocot tree.
 */
#include "slice/farey_word_trace.hpp"

#include <cstdint>

namespace corvane {

Complex traceOfFareyWord(const Fraction& fraction, Complex t01, Complex t10, Complex t11) {
    const std::int64_t p = fraction.p;
    const std::int64_t q = fraction.q;
    // Both ends are answered here because the loop steps before it tests, so it would leave 1/1
    // behind and never reach 0.
    if (p == 0) return t01;
    if (p == q) return t11;

    std::int64_t lNum = 0, lDen = 1;  // L = 0/1
    std::int64_t rNum = 1, rDen = 0;  // R = 1/0
    std::int64_t mNum = 1, mDen = 1;  // M = L (+) R = 1/1
    Complex tL = t01, tR = t10, tM = t11;

    for (;;) {
        // For 2/5 the signs -3, -1, +1 turn left, left, right: M runs 1/1, 1/2, 1/3, 2/5.
        if (p * mDen - q * mNum < 0) {
            const Complex next = tL * tM - tR;
            tR = tM;
            tM = next;
            rNum = mNum;
            rDen = mDen;
            mNum = lNum + mNum;
            mDen = lDen + mDen;
        } else {
            const Complex next = tR * tM - tL;
            tL = tM;
            tM = next;
            lNum = mNum;
            lDen = mDen;
            mNum = mNum + rNum;
            mDen = mDen + rDen;
        }
        if (p * mDen == q * mNum) return tM;
    }
}

Complex FareyWordTrace::evaluate(Complex mu) const {
    const Complex t01 = family_->trace01(mu);
    const Complex t10 = family_->trace10(mu);
    const Complex t11 = family_->trace11(mu);
    return traceOfFareyWord(fraction_, t01, t10, t11) - target_;
}

}  // namespace corvane
