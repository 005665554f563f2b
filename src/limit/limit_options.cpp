/*
 * Turns the command line into a LimitOptions and then, once mu is known, into the settings of a
 * search. The two steps are apart because -cusp only names the parameter, whose value is found
 * after parsing. parseLimitOptions checks each value by itself and then the combinations;
 * settleSearch keeps what was given and fills in the rest, each default resting on the one before:
 * window, epsilon, depth guard. Both report a refusal by returning false with a message, the first
 * on err, the second in why.
 */
#include "limit/limit_options.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <vector>

#include "files/number_format.hpp"
#include "files/number_text.hpp"

namespace corvane::limit {

namespace {

// "x1,x2,...": exactly `count` finite numbers separated by commas.
bool numberList(const std::string& text, std::size_t count, std::vector<double>& values) {
    // The caller uses one vector for -mu and -window, so numbers of an earlier switch must go.
    // After a false return it may hold part of a list.
    values.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        double x = 0.0;
        // At the last field comma is npos, and the huge count comma - start is cut by substr to
        // the end of the text. start is at most text.size(), so substr does not throw, even after
        // a trailing comma.
        if (!readFiniteDouble(std::string_view(text).substr(start, comma - start), x)) return false;
        values.push_back(x);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The count is tested last: "1,2,3" for two numbers is read whole and then refused.
    return values.size() == count;
}

}  // namespace

Window defaultWindow(Complex mu) {
    // At mu = 1 + 1.9i the margin is 0.19 and the window runs from -0.19 to 2.09. The min and max
    // with 0 keep bottom below top for a negative Im mu too: -1.9 gives -2.09 to 0.19. Im mu = 0
    // gives height 0, which settleSearch refuses.
    const double margin = 0.1 * std::fabs(mu.im);
    return {0.0, std::min(0.0, mu.im) - margin, 2.0, std::max(0.0, mu.im) + margin};
}

double defaultEpsilon(const Window& window) {
    // For the default window at 1 + 1.9i, 2 wide and 2.28 high, this is 0.00114.
    return std::max(window.right - window.left, window.top - window.bottom) / 2000.0;
}

int defaultLevmax(double epsilon, int cuspWordLength) {
    // Kept as a double because it can exceed an int: length 99 at epsilon 1e-6 gives 1.03e9. The
    // cap is therefore tested before the cast, which would be undefined for such a value. Without
    // a cusp, epsilon 0.00114 gives 40 / 0.00114, rounded up to 35088.
    const double depth = std::ceil(10.0 * (cuspWordLength + 4) / epsilon);
    return depth > 1e8 ? 100000000 : std::max(10000, static_cast<int>(depth));
}

namespace {

std::string parameterText(Complex mu) {
    // The sign is written apart from the modulus, so that -1.9 gives " - " and 1.9, not "+ -1.9".
    // signbit also tells -0 from 0.
    return formatDefault(mu.re) + (std::signbit(mu.im) ? " - " : " + ") +
           formatDefault(std::fabs(mu.im)) + "i";
}

// The hint for a large real part: a and b generate the group at mu + 2k as
// well (its b is a^k b), so the limit set is the same there.
std::string realPartHint(Complex mu) {
    // The reduced real part is at most 1 in modulus, so hypot(1, Im mu) bounds the suggested
    // parameter. Where that bound is too large the hint could lead to a second refusal, and none
    // is given.
    if (!(std::fabs(mu.re) > 1.0) || !(std::hypot(1.0, mu.im) < largestParameter)) return "";
    // Subtracts the nearest even integer: 100000001.5 halves to 50000000.75, rounds to 50000001,
    // and leaves -0.5.
    const double reduced = mu.re - 2.0 * std::round(mu.re / 2.0);
    return "; the group at mu - 2k is the same group, with the same limit set: try -mu " +
           formatGeneral(reduced, 17) + "," + formatGeneral(mu.im, 17);
}

bool windowIsUsable(const Window& w) {
    // Finite edges are not enough: from -1e308 to 1e308 the width is infinite, and the default
    // epsilon would be as well.
    return w.left < w.right && w.bottom < w.top && std::isfinite(w.right - w.left) &&
           std::isfinite(w.top - w.bottom);
}

}  // namespace

// Takes mu as an argument and does not read options.mu, which is unset when a cusp was named. On
// false, window may already have been written, while epsilon and levmax are untouched.
bool settleSearch(const LimitOptions& options, Complex mu, Window& window, double& epsilon,
                  int& levmax, std::string& why) {
    if (!std::isfinite(mu.re) || !std::isfinite(mu.im)) {
        why = "the parameter is not a finite number";
        return false;
    }
    // hypot does not overflow on the way as a sum of squares would at 1e200; if the modulus itself
    // overflows, infinity fails the test too.
    if (!(std::hypot(mu.re, mu.im) < largestParameter)) {
        why = "|mu| of mu = " + parameterText(mu) + " is not below 2^26.5 = 9.49e+07, where " +
              "double arithmetic loses the -1 of mu^2 - 1 in the matrix of b^2, and every " +
              "smaller part of the search's matrices with it; nothing was computed" +
              realPartHint(mu);
        return false;
    }
    window = options.window ? *options.window : defaultWindow(mu);
    // A window stored by parseLimitOptions has passed these same tests. With |mu| bounded above,
    // the default one can fail only by having no height.
    if (!windowIsUsable(window)) {
        why = options.window
                  ? "-window's width or height overflows a double; nothing was computed"
                  : "the default window at mu = " + parameterText(mu) +
                        " is empty (Im mu = 0): give -window L,B,R,T; nothing was computed";
        return false;
    }
    // The floor matters only for a small -window, since the default window is 2 wide and gives at
    // least 0.001. A side of 0.001 would give 5e-7 and is raised to 1e-6.
    epsilon = options.epsilon ? *options.epsilon
                              : std::max(defaultEpsilon(window), smallestEpsilon);
    const int cuspWordLength = options.cusp ? options.cusp->p + options.cusp->q : 0;
    // Uses the epsilon just settled, so a finer -eps also deepens the default guard.
    levmax = options.levmax ? *options.levmax : defaultLevmax(epsilon, cuspWordLength);
    return true;
}

// Only the largest denominator is inserted from its constant. The other limits and defaults are
// plain text here and must be changed together with smallestEpsilon and the default functions.
void printLimitUsage(std::ostream& out) {
    out << "usage: corvane-limit (-mu RE,IM | -cusp P/Q [-data FILE]) [options]\n"
           "draws the limit set of the Maskit group at mu, in circular order\n"
           "  -mu RE,IM          the parameter mu = RE + IM i\n"
           "  -cusp P/Q          the cusp of P/Q (0 <= P <= Q <= "
        << largestCuspDenominator
        << " in lowest terms; 2/4 is 1/2), found by\n"
           "                     corvane's Farey walk of order Q; W_{P/Q} is parabolic there\n"
           "  -data FILE         with -cusp: take the cusp from a corvane text data file\n"
           "  -eps E             a branch ends when its special points lie within E of\n"
           "                     each other (default: the window's larger side / 2000,\n"
           "                     at least 1e-06)\n"
           "  -window L,B,R,T    the region drawn (default: 0 <= Re z <= 2, from\n"
           "                     -Im(mu)/10 to 11 Im(mu)/10)\n"
           "  -levmax N          the depth guard: a branch this deep is ended and counted\n"
           "                     (default: 10 (4 + P + Q) / E with a cusp, 40 / E without,\n"
           "                     at least 10000)\n"
           "  -text FILE         the vertices, one 're im' a line, a blank line between pieces\n"
           "  -ps FILE           a PostScript picture\n"
           "  -svg FILE          an SVG picture with axes\n"
           "  -threads N         threads to use (default: every CPU the process may use)\n"
           "  -h, --help         this listing;  --version  the version\n"
           "exit status: 0 done, 1 a file or standard output could not be written,\n"
           "2 unusable input (nothing is written), 3 the curve would outgrow the room\n"
           "its files may take or the memory the run may use (nothing is written)\n";
}

// Fills options as it reads, so after a false return they may be partly set. A switch given twice
// keeps its last value.
bool parseLimitOptions(int argc, const char* const* argv, LimitOptions& options,
                       std::ostream& err) {
    auto refuse = [&err](const std::string& why) {
        err << "corvane-limit: " << why << " (corvane-limit -h lists the options)\n";
        return false;
    };
    std::vector<double> values;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Returns before the checks after the loop, so help and version need neither a parameter
        // nor an output. A bad argument standing earlier is still refused first.
        if (arg == "-h" || arg == "-help" || arg == "--help") {
            options.help = true;
            return true;
        }
        if (arg == "--version") {
            options.version = true;
            return true;
        }
        if (arg.size() < 2 || arg[0] != '-') return refuse("unexpected argument '" + arg + "'");
        // An unknown option is named as such, also where nothing follows it.
        static const char* const known[] = {"-mu",   "-cusp", "-data", "-eps", "-window",
                                            "-levmax", "-text", "-ps",  "-svg", "-threads"};
        // A new switch must be entered in this list as well as in the chain below, or it is
        // refused before the chain is reached.
        if (std::none_of(std::begin(known), std::end(known),
                         [&arg](const char* k) { return arg == k; })) {
            return refuse("unknown option " + arg);
        }
        if (i + 1 >= argc) return refuse(arg + " needs a value");
        // The next argument is taken whatever it begins with, which lets -mu accept a negative
        // real part such as -1,2.
        const std::string value = argv[++i];
        if (arg == "-mu") {
            if (!numberList(value, 2, values)) {
                return refuse("-mu needs RE,IM, two numbers, not '" + value + "'");
            }
            options.mu = Complex{values[0], values[1]};
        } else if (arg == "-cusp") {
            Fraction written;
            if (!readFractionText(value, 0, 1000000, 1, 1000000, written)) {
                return refuse("-cusp needs P/Q, two whole numbers, not '" + value + "'");
            }
            // 2/4 is the cusp of 1/2, as in every program.
            const Fraction f = lowestTerms(written);
            // Tested after reduction, so 60/120 passes as 1/2 although 120 is over the limit.
            if (f.p > f.q || f.q > largestCuspDenominator) {
                return refuse("-cusp needs 0 <= P <= Q with Q <= " +
                              std::to_string(largestCuspDenominator) +
                              " in lowest terms, not " + value);
            }
            options.cusp = f;
        } else if (arg == "-data") {
            // An empty dataFile means that -data was not given, so an empty name would pass
            // unnoticed.
            if (value.empty()) return refuse("-data needs a file name, not an empty one");
            options.dataFile = value;
        } else if (arg == "-eps") {
            double e = 0.0;
            if (!readFiniteDouble(value, e) || !(e >= smallestEpsilon)) {
                return refuse("-eps needs a number of at least 1e-06, not '" + value + "'");
            }
            options.epsilon = e;
        } else if (arg == "-window") {
            // numberList comes first: only its success guarantees the four values indexed after
            // it.
            if (!numberList(value, 4, values) || !(values[0] < values[2]) ||
                !(values[1] < values[3])) {
                return refuse("-window needs L,B,R,T with L < R and B < T, not '" + value + "'");
            }
            if (!std::isfinite(values[2] - values[0]) || !std::isfinite(values[3] - values[1])) {
                return refuse("-window's width or height overflows a double: '" + value + "'");
            }
            options.window = Window{values[0], values[1], values[2], values[3]};
        } else if (arg == "-levmax") {
            int n = 0;
            if (!readWholeNumber(value, 1, 100000000, n)) {
                return refuse("-levmax needs a whole number from 1 to 100000000, not '" + value +
                              "'");
            }
            options.levmax = n;
        } else if (arg == "-text") {
            options.textFile = value;
        } else if (arg == "-ps") {
            options.psFile = value;
        } else if (arg == "-svg") {
            options.svgFile = value;
        } else if (arg == "-threads") {
            // Zero is refused because it is the field's initial value and stands for no count
            // given.
            if (!readWholeNumber(value, 1, 4096, options.threads)) {
                return refuse("-threads needs a whole number from 1 to 4096, not '" + value + "'");
            }
        } else {
            return refuse("unknown option " + arg);
        }
    }
    // The combinations wait until all switches are read, so that -data may stand before -cusp.
    if (options.mu && options.cusp) return refuse("-mu and -cusp both name the parameter");
    if (!options.mu && !options.cusp) return refuse("no parameter: give -mu RE,IM or -cusp P/Q");
    if (!options.dataFile.empty() && !options.cusp) return refuse("-data needs -cusp P/Q");
    if (options.textFile.empty() && options.psFile.empty() && options.svgFile.empty()) {
        return refuse("no output: name -text, -ps or -svg");
    }
    return true;
}

}  // namespace corvane::limit
