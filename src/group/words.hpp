#pragma once

// Words in the letters a, b, A, B (mobius.hpp) as text, and the Farey words.
//
// The Farey word W_{p/q} is built down the Stern-Brocot tree from
// W_{0/1} = b and W_{1/0} = A (the inverse of the translation a): for Farey
// neighbours r < s the word of their mediant is W_r W_s. So W_{1/1} = bA,
// of trace -i(mu - 2), and W_{1/2} = bbA. The traces of these products are
// the trace polynomials of the slice arithmetic (farey_word_trace.hpp); the
// tests hold the two against each other. W_{p/q} holds q letters b and p
// letters A.

#include <string>

#include "group/mobius.hpp"
#include "slice/fraction.hpp"

namespace corvane::limit {

// Letters are written "abAB"; the empty word is the identity.
Letter letterFromName(char name);
// The inverse word: reversed, each letter inverted.
std::string inverseWord(const std::string& word);
// Whether no letter is followed by its inverse, the last and first included.
bool cyclicallyReduced(const std::string& word);

// W_{p/q} for p >= 0, q >= 0, p/q in lowest terms, not 0/0.
std::string fareyWord(const Fraction& fraction);

// The matrix of the word at mu, the product of its generators left to right.
Mobius wordMatrix(const std::string& word, Complex mu);

}  // namespace corvane::limit
