/*
 * Turns the command line into a DimensionOptions and prints the usage listing. Parsing has two
 * stages: a loop reads each option and checks its value by itself, then the checks after it judge
 * the combination, which has to wait because options may come in any order. The three modes,
 * proof, map and single parameter, are settled in that order, and each of the first two returns
 * before the rules of the next. The first problem found writes one line to the error stream and
 * ends the parse with false.
 */
#include "dimension/dimension_options.hpp"

#include <string_view>
#include <vector>

#include "dimension/dimension_method.hpp"
#include "files/number_text.hpp"

namespace corvane::dimension {

namespace {

// "x1,x2,...": exactly `count` numbers, each read whole by the strict reader.
bool numberList(const std::string& text, std::size_t count, std::vector<double>& values) {
    // The caller's vector is overwritten even when the text is refused, so its contents count only
    // after a true return.
    values.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        double x = 0.0;
        // The last number has no comma after it and runs to the end of the text. For "1,25" the
        // first pass reads "1" and moves start to 2, the second reads "25" and leaves the loop.
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        if (!readFiniteDouble(std::string_view(text).substr(start, end - start), x)) return false;
        values.push_back(x);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The count is compared only after the whole text is read, so three numbers where two are
    // wanted are refused rather than cut short.
    return values.size() == count;
}

bool wholeInt(const std::string& text, long low, long high, int& value) {
    return readWholeNumber(text, low, high, value);
}

}  // namespace

// The largest denominator and the general digit range are streamed from the constants the parser
// checks against. The other limits and defaults, such as 12, 4 and 6 digits, 2 to 13 for the proof
// and 400 for the grid, are written into the text and have to be changed by hand along with the
// code.
void printDimensionUsage(std::ostream& out) {
    out << "usage: corvane-dimension (-mu RE,IM | -cusp P/Q [-data FILE]) [options]\n"
           "       corvane-dimension -map -window L,B,R,T -grid NX,NY (-text | -ps | -svg FILE) "
           "[options]\n"
           "       corvane-dimension -prove -cusp 0/1 [-digits N] [-threads N]\n"
           "estimates the Hausdorff dimension delta of the limit set of the Maskit group at mu\n"
           "  -mu RE,IM          the parameter mu = RE + IM i (inside the slice, above its\n"
           "                     boundary)\n"
           "  -cusp P/Q          the cusp of P/Q (0 <= P <= Q <= "
        << largestCuspDenominator
        << ", lowest terms), found by\n"
           "                     corvane's Farey walk of order Q; W_{P/Q} is parabolic there\n"
           "  -data FILE         with -cusp: take the cusp from a corvane text data file\n"
           "  -digits N          about N correct digits ("
        << fewestDigits << " to " << mostDigits
        << "; default 12 by collocation, 4 by\n"
           "                     McMullen's method, which reaches at most 6)\n"
           "  -method M          auto (the default: collocation, McMullen's method where\n"
           "                     the collocation cannot be applied), collocation or\n"
           "                     mcmullen\n"
           "  -prove             with -cusp 0/1: a proven enclosure of delta, checked in\n"
           "                     ball arithmetic (builds with the Arb library only);\n"
           "                     -digits 2 to 13 (default 3) sets its width\n"
           "  -map               delta on a grid of parameters, points outside the slice\n"
           "                     left out; with -window, -grid and -text, -ps or -svg\n"
           "  -window L,B,R,T    the region of the map in the mu-plane\n"
           "  -grid NX,NY        the map's points across and up (2 to 400 each)\n"
           "  -text FILE         the map as text, one 're im delta error' a line\n"
           "  -ps FILE           the map as a PostScript picture\n"
           "  -svg FILE          the map as an SVG picture\n"
           "  -threads N         threads to use (default: every CPU the process may use)\n"
           "  -h, --help         this listing;  --version  the version\n"
           "exit status: 0 done, 1 a file or standard output could not be written,\n"
           "2 unusable input or a parameter outside the slice (nothing is computed),\n"
           "3 the computation could not finish (the limit set not resolved)\n";
}

// Expects options in its default state, since the checks after the loop take an empty string, an
// unset optional or a zero grid to mean that the option was not given. An option given twice keeps
// its last value. After a false return options may be partly filled.
bool parseDimensionOptions(int argc, const char* const* argv, DimensionOptions& options,
                           std::ostream& err) {
    // Returns false so that a caller can report and leave in one statement.
    auto refuse = [&err](const std::string& why) {
        err << "corvane-dimension: " << why << " (corvane-dimension -h lists the options)\n";
        return false;
    };
    std::vector<double> values;
    // The fields alone cannot tell a default from the same value typed by the user. The proof
    // needs the difference: it puts in its own default digits and refuses even an explicit
    // "-method auto".
    bool digitsGiven = false, methodGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help and version end the parse at once, so later arguments are not read and the
        // combination checks are skipped. A bad argument before them is still refused first.
        if (arg == "-h" || arg == "-help" || arg == "--help") {
            options.help = true;
            return true;
        }
        if (arg == "--version") {
            options.version = true;
            return true;
        }
        // The two mode switches take no value, so they must be handled before the code below,
        // which consumes the next argument.
        if (arg == "-map") {
            options.map = true;
            continue;
        }
        if (arg == "-prove") {
            options.prove = true;
            continue;
        }
        if (arg.size() < 2 || arg[0] != '-') return refuse("unexpected argument '" + arg + "'");
        // This list and the chain of branches below must agree: a name only here would swallow its
        // value without effect, and a branch whose name is not here would never be reached.
        static const char* const known[] = {"-mu",   "-cusp", "-data", "-digits", "-window",
                                            "-grid", "-text", "-ps",   "-svg",    "-threads", "-method"};
        bool isKnown = false;
        for (const char* k : known) isKnown = isKnown || arg == k;
        if (!isKnown) return refuse("unknown option " + arg);
        if (i + 1 >= argc) return refuse(arg + " needs a value");
        // The value is taken whatever it starts with, so a negative real part as in "-mu -1,2" is
        // not mistaken for an option. Advancing i keeps the loop from reading it again.
        const std::string value = argv[++i];
        if (arg == "-mu") {
            if (!numberList(value, 2, values)) {
                return refuse("-mu needs RE,IM, two numbers, not '" + value + "'");
            }
            options.muRe = values[0];
            options.muIm = values[1];
        } else if (arg == "-cusp") {
            Fraction written;
            if (!readFractionText(value, 0, 1000000, 1, 1000000, written)) {
                return refuse("-cusp needs P/Q, two whole numbers, not '" + value + "'");
            }
            // 2/4 is the cusp of 1/2, as in every program.
            const Fraction f = lowestTerms(written);
            // The limits are tested on the reduced fraction, so an unreduced one with a large
            // denominator is judged by what it reduces to. The error message quotes the text as
            // typed.
            if (f.p > f.q || f.q > largestCuspDenominator) {
                return refuse("-cusp needs 0 <= P <= Q with Q <= " +
                              std::to_string(largestCuspDenominator) +
                              " in lowest terms, not " + value);
            }
            options.cusp = f;
        } else if (arg == "-data") {
            // An empty name would look the same as no -data at all in the checks after the loop.
            if (value.empty()) return refuse("-data needs a file name, not an empty one");
            options.dataFile = value;
        } else if (arg == "-digits") {
            digitsGiven = true;
            // Only the overall range is tested here; the tighter limits of McMullen's method and
            // of the proof wait until the loop is done, because -method or -prove may follow.
            if (!wholeInt(value, fewestDigits, mostDigits, options.digits)) {
                return refuse("-digits needs a whole number from " + std::to_string(fewestDigits) +
                              " to " + std::to_string(mostDigits) + ", not '" + value + "'");
            }
        } else if (arg == "-method") {
            if (value != "auto" && value != "collocation" && value != "mcmullen") {
                return refuse("-method needs auto, collocation or mcmullen, not '" + value + "'");
            }
            options.method = value;
            methodGiven = true;
        } else if (arg == "-window") {
            // The order of the tests matters: values is indexed only once numberList has confirmed
            // that it holds four numbers. Equal edges are refused too, so the window has a width
            // and a height.
            if (!numberList(value, 4, values) || !(values[0] < values[2]) ||
                !(values[1] < values[3])) {
                return refuse("-window needs L,B,R,T with L < R and B < T, not '" + value + "'");
            }
            options.window = MapWindow{values[0], values[1], values[2], values[3]};
        } else if (arg == "-grid") {
            const std::size_t comma = value.find(',');
            // The lower limit of 2 leaves 0 free to mean that no grid was given, and the map's
            // spacing divides by the count less one.
            if (comma == std::string::npos ||
                !wholeInt(value.substr(0, comma), 2, 400, options.gridX) ||
                !wholeInt(value.substr(comma + 1), 2, 400, options.gridY)) {
                return refuse("-grid needs NX,NY, two whole numbers from 2 to 400, not '" + value +
                              "'");
            }
        } else if (arg == "-text") {
            options.textFile = value;
        } else if (arg == "-ps") {
            options.psFile = value;
        } else if (arg == "-svg") {
            options.svgFile = value;
        } else if (arg == "-threads") {
            if (!wholeInt(value, 1, 4096, options.threads)) {
                return refuse("-threads needs a whole number from 1 to 4096, not '" + value + "'");
            }
        }
    }
    // Only an explicit mcmullen is refused here. With auto, 8 digits pass, since collocation may
    // reach them; if it cannot be applied, computeDimension caps the cut at 6 digits and marks the
    // result as not reached.
    if (options.method == "mcmullen" && options.digits > mcmullenMostDigits) {
        return refuse("-method mcmullen reaches at most " + std::to_string(mcmullenMostDigits) +
                      " digits, not " +
                      std::to_string(options.digits));
    }
    const bool hasMu = options.muRe.has_value();
    // In lowest terms a numerator of 0 leaves only 0/1, so testing p is enough to pin the cusp.
    if (options.prove) {
        // The proof is made on the Apollonian gasket, the limit set at the
        // exact cusp of 0/1; no other parameter has one yet.
        if (options.map || hasMu || !options.cusp || options.cusp->p != 0 ||
            !options.dataFile.empty() || methodGiven || options.window || options.gridX != 0 ||
            !options.textFile.empty() || !options.psFile.empty() || !options.svgFile.empty()) {
            return refuse("-prove is made at -cusp 0/1 alone (the Apollonian gasket), without"
                          " -mu, -data, -method or -map and its files");
        }
        // The default has to be set before the upper limit is tested, so that the test sees the
        // digits the proof will use. The lower limit was already applied to a typed value in the
        // loop.
        if (!digitsGiven) options.digits = defaultProofDigits;
        if (options.digits > mostProofDigits) {
            return refuse("-prove reaches " + std::to_string(fewestDigits) + " to " +
                          std::to_string(mostProofDigits) + " digits, not " +
                          std::to_string(options.digits));
        }
        return true;
    }
    // The window, the grid and at least one output are all required, and several outputs may be
    // given together.
    if (options.map) {
        if (hasMu || options.cusp) return refuse("-map takes no -mu or -cusp: the grid names them");
        if (!options.window) return refuse("-map needs -window L,B,R,T");
        if (options.gridX == 0) return refuse("-map needs -grid NX,NY");
        if (options.textFile.empty() && options.psFile.empty() && options.svgFile.empty()) {
            return refuse("-map needs an output: -text, -ps or -svg");
        }
        return true;
    }
    // Reached only without -map and -prove, so a map option here means that -map was left out; it
    // is refused rather than ignored.
    if (options.window || options.gridX != 0 || !options.textFile.empty() ||
        !options.psFile.empty() || !options.svgFile.empty()) {
        return refuse("-window, -grid, -text, -ps and -svg belong to -map");
    }
    // Together these two tests leave exactly one source for the parameter, so a caller may rely on
    // either mu or the cusp being set, not both.
    if (hasMu && options.cusp) return refuse("-mu and -cusp both name the parameter");
    if (!hasMu && !options.cusp) return refuse("no parameter: give -mu RE,IM or -cusp P/Q");
    if (!options.dataFile.empty() && !options.cusp) return refuse("-data needs -cusp P/Q");
    return true;
}

}  // namespace corvane::dimension
