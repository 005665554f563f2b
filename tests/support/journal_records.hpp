#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <sstream>
#include <string>

// The records of a corvane-certify journal by kind and point: each point's
// proof (P) and each cusp's digits (D) must appear exactly once, so that
// nothing proved before an interruption was proved again.
inline void expectEachPointOnce(const std::string& journal, std::size_t points, std::size_t cusps) {
    std::istringstream in(journal);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line.rfind("corvane-certify journal 1 fnv1a64=", 0), 0u) << line;
    std::multiset<std::string> proofs, digits;
    while (std::getline(in, line)) {
        const std::string key = line.substr(0, line.find('\t', 2));
        (line[0] == 'P' ? proofs : digits).insert(key);
    }
    EXPECT_EQ(proofs.size(), points);
    EXPECT_EQ(digits.size(), cusps);
    EXPECT_EQ(std::set<std::string>(proofs.begin(), proofs.end()).size(), proofs.size());
    EXPECT_EQ(std::set<std::string>(digits.begin(), digits.end()).size(), digits.size());
}
