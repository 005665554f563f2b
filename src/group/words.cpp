/*
 * Works on words as strings of letters: inverts them, tests them for cyclic reduction, builds the
 * Farey word of a fraction and multiplies a word out to its matrix. Letters pass through their
 * cyclic numbering, where the inverse is two steps on.
 */
#include "group/words.hpp"

#include <algorithm>

namespace corvane::limit {

Letter letterFromName(char name) {
    switch (name) {
        case 'a': return letterA;
        case 'b': return letterB;
        case 'A': return letterAInverse;
        default: return letterBInverse;
    }
}

std::string inverseWord(const std::string& word) {
    std::string inverse(word.rbegin(), word.rend());
    for (char& c : inverse) c = letterName(inverseOf(letterFromName(c)));
    return inverse;
}

bool cyclicallyReduced(const std::string& word) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        const Letter here = letterFromName(word[i]);
        // The index wraps round, so the last letter is tested against the first; an empty word
        // counts as reduced.
        const Letter next = letterFromName(word[(i + 1) % word.size()]);
        if (word.size() > 1 && next == inverseOf(here)) return false;
    }
    return true;
}

std::string fareyWord(const Fraction& fraction) {
    std::string left = "b", right = "A";  // W_{0/1}, W_{1/0}
    long long lp = 0, lq = 1, rp = 1, rq = 0;
    const long long p = fraction.p, q = fraction.q;
    if (p == 0) return left;
    if (q == 0) return right;
    for (;;) {
        const long long mp = lp + rp, mq = lq + rq;
        std::string middle = left + right;
        // Negative where p/q lies below the mediant, which then becomes the right end. For 1/2 the
        // first mediant 1/1 gives 1*1 - 1*2 = -1, so right becomes bA; the next, 1/2, gives 0 and
        // returns b + bA = bbA.
        const long long side = p * mq - mp * q;
        if (side == 0) return middle;
        if (side < 0) {
            right = std::move(middle);
            rp = mp, rq = mq;
        } else {
            left = std::move(middle);
            lp = mp, lq = mq;
        }
    }
}

Mobius wordMatrix(const std::string& word, Complex mu) {
    Mobius product;
    const Complex nu = -mu * I;
    for (char c : word) product = timesLetter(product, letterFromName(c), nu);
    return product;
}

}  // namespace corvane::limit
