#pragma once

// The command line of corvane-limit.

#include <optional>
#include <ostream>
#include <string>

#include "limit/limit_search.hpp"
#include "slice/complex.hpp"
#include "slice/fraction.hpp"

namespace corvane::limit {

struct LimitOptions {
    std::optional<Complex> mu;        // -mu RE,IM
    std::optional<Fraction> cusp;     // -cusp P/Q
    std::string dataFile;             // -data FILE: the cusp as a corvane text file has it
    std::optional<double> epsilon;    // -eps; by default from the window
    std::optional<Window> window;     // -window L,B,R,T; by default one period
    std::optional<int> levmax;        // -levmax; by default from epsilon
    std::string textFile, psFile, svgFile;
    int threads = 0;
    bool help = false;
    bool version = false;
};

inline constexpr int largestCuspDenominator = 50;
inline constexpr double smallestEpsilon = 1e-6;

// False, after one "corvane-limit: ..." line on err, when the command line is
// not usable.
bool parseLimitOptions(int argc, const char* const* argv, LimitOptions& options,
                       std::ostream& err);

void printLimitUsage(std::ostream& out);

// The defaults that depend on the parameter: one period of the curve, 0 to 2
// across, from a tenth of Im mu below the real axis to a tenth above Im mu
// (the limit set lies between the lines Im z = 0 and Im z = Im mu, both in it);
// epsilon 1/2000 of the window's larger side (a segment then spans at most
// 0.0035 inch on the 7-inch picture, under two line widths); a depth guard
// of 10 (L + 4) / epsilon with L the length of the cusp's word W_{p/q} (0
// without a cusp), at least 10000: the chains to the commutator's fixed
// points in the top branches reach about 2 / epsilon, and those of a
// parabolic word of length L about L / (2 epsilon).
Window defaultWindow(Complex mu);
double defaultEpsilon(const Window& window);
int defaultLevmax(double epsilon, int cuspWordLength);

// The search's settings at mu, the window, epsilon and the depth guard as the
// options give them or by default, every one held to the limits the switches
// are held to (a default epsilon is at least smallestEpsilon; a default
// window must not be empty; no window's width or height may overflow). mu
// itself must be finite and |mu| below largestParameter. False, with why (a
// message without the program's name), when the search is not usable.
bool settleSearch(const LimitOptions& options, Complex mu, Window& window, double& epsilon,
                  int& levmax, std::string& why);

// The search multiplies the generators' matrices, whose entries are of the
// size of |mu|: already b^2 holds nu^2 - 1 (nu = -i mu), and once |mu|^2
// reaches 2^53 a double's spacing there exceeds 1, so that the -1, and with
// it every smaller part of every word's matrix, is lost to rounding. Below
// this bound the search still states its own rounding bound.
inline constexpr double largestParameter = 94906265.62425156;  // 2^26.5



}  // namespace corvane::limit
