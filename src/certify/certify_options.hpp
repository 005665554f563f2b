#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "slice/fraction.hpp"

namespace corvane::certify {

struct CertifyOptions {
    std::string dataFile;
    std::string reportFile;       // -report: one line per point
    std::string outFile;          // -out: the cusps to -digits digits
    std::string mathematicaFile;  // -mathematica: the same as a Mathematica list
    std::string journalFile;      // -journal: the finished proofs, for a resumed run
    double tolerance = 1e-12;     // a point proved only farther away fails
    int digits = 0;               // 0: no digits wanted
    int threads = 0;              // 0: every CPU the process may use
    bool identify = true;         // prove which root: the cusp, the ray
    bool help = false;
    bool version = false;
    std::vector<Fraction> cusps;  // -cusp P/Q: cusps from nothing, no data file
    int cuspDigits = 20;          // their digits without -digits
};

inline constexpr int maxDigits = 100000;

// False, after a "corvane-certify: ..." line on err, when the command line is
// not usable.
bool parseOptions(int argc, const char* const* argv, CertifyOptions& options, std::ostream& err);

void printUsage(std::ostream& out);

// "corvane-certify VERSION".
void printVersion(std::ostream& out);

}  // namespace corvane::certify
