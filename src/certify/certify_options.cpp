// corvane-certify's command line. Unlike corvane's, which ignores what it
// cannot use, it refuses anything it cannot read whole (a number with
// trailing text, a value out of range, an unknown option, a missing data
// file) with one line on standard error, since a proof run on input it
// misread would prove the wrong thing.

#include "certify/certify_options.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "files/number_text.hpp"

#ifndef CORVANE_VERSION
#error "CORVANE_VERSION must be defined by the build"
#endif
#ifndef CORVANE_LICENSE_LINE
#error "CORVANE_LICENSE_LINE must be defined by the build"
#endif

namespace corvane::certify {

// The text is split around maxDigits, the same constant that bounds -digits in parseOptions, so
// the help and the parser name one limit. The other ranges and defaults are written out by hand
// here and have to be changed together with the parser's.
void printUsage(std::ostream& out) {
    out << "usage: corvane-certify [options] FILE.txt\n"
           "proves every cusp and ray point of a text data file written by corvane\n"
           "  -report FILE      one line per cusp and ray point: kind p q index distance\n"
           "  -tolerance D      a point proved only at a larger distance fails (default 1e-12)\n"
           "  -digits N         the cusps to N proven significant digits (1 to "
        << maxDigits
        << ")\n"
           "  -out FILE         with -digits: one line per cusp, p q re im radius\n"
           "  -mathematica FILE with -digits or -cusp: the cusps as a Mathematica list\n"
           "  -threads N        threads to use, 1 to 4096 (default: every CPU the process may use)\n"
           "  -journal FILE     record every finished proof in FILE; started again with it,\n"
           "                    a run proves only what is missing\n"
           "  -cusp P/Q         the cusp of P/Q from nothing (no data file), to 20 proven\n"
           "                    digits or -digits N; may be given several times\n"
           "  -identify         prove also that each cusp is the cusp and each ray point\n"
           "                    on its cusp's ray (the default)\n"
           "  -noidentify       prove only that a root lies near each point\n"
           "  --version         print the version\n"
           "exit status: 0 every point proved within the tolerance (and identified),\n"
           "1 otherwise, 2 unusable input, or a result file or standard output that\n"
           "cannot be written; -h and --version exit 0\n";
}

void printVersion(std::ostream& out) {
    // Both macros come from the build, and the #error checks above stop the compile when either is
    // undefined.
    out << "corvane-certify " << CORVANE_VERSION << "\n" << CORVANE_LICENSE_LINE << "\n";
}

// Fills options in one pass over argv and judges combinations only after the loop, so the order of
// options and data file does not matter: "f.txt -digits 30 -out c.txt" and "-out c.txt -digits 30
// f.txt" give the same result. On false, one line has gone to err and options may be partly
// filled. A repeated option keeps its last value, except -cusp, which adds to a list.
bool parseOptions(int argc, const char* const* argv, CertifyOptions& options, std::ostream& err) {
    // Returns false in every case, so "return refuse(...)" both prints the reason and ends the
    // parse.
    auto refuse = [&err](const std::string& why) {
        err << "corvane-certify: " << why << " (corvane-certify -h lists the options)\n";
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help and version end the parse at once, before the combination checks, so true can come
        // back with no data file set; the caller has to look at these two flags first. Arguments
        // further left have already been checked: "-digits 0 -h" is refused, "-h -digits 0" is
        // not.
        if (arg == "-h" || arg == "-help" || arg == "--help") {
            options.help = true;
            return true;
        }
        if (arg == "--version") {
            options.version = true;
            return true;
        }
        if (arg == "-identify" || arg == "-noidentify") {
            options.identify = arg == "-identify";
            continue;
        }
        // A lone "-" has size 1 and is taken as the data file's name below.
        if (arg.size() > 1 && arg[0] == '-') {
            // An unknown option is named as such, also where nothing follows it.
            static const char* const known[] = {"-report", "-out",    "-mathematica", "-journal",
                                                "-tolerance", "-digits", "-cusp",     "-threads"};
            // An option that takes a value needs an entry in known as well as a branch below; with
            // the branch alone it would be refused here. The whole argument is compared, so
            // "-digits=30" is unknown.
            if (std::none_of(std::begin(known), std::end(known),
                             [&arg](const char* k) { return arg == k; })) {
                return refuse("unknown option " + arg);
            }
            if (i + 1 >= argc) return refuse(arg + " needs a value");
            // The value is taken whatever it begins with, which lets "-cusp -1/2" through to the
            // fraction reader. The increment keeps the loop from reading the value again as an
            // argument.
            const std::string value = argv[++i];
            if (arg == "-report") {
                options.reportFile = value;
            } else if (arg == "-out") {
                options.outFile = value;
            } else if (arg == "-mathematica") {
                options.mathematicaFile = value;
            } else if (arg == "-journal") {
                options.journalFile = value;
            } else if (arg == "-tolerance") {
                // Written as !(x > 0) so that zero and negative numbers are both refused.
                if (!readFiniteDouble(value, options.tolerance) || !(options.tolerance > 0.0)) {
                    return refuse("-tolerance needs a positive number, not '" + value + "'");
                }
            } else if (arg == "-digits") {
                if (!readWholeNumber(value, 1, maxDigits, options.digits)) {
                    return refuse("-digits needs a whole number from 1 to " +
                                  std::to_string(maxDigits) + ", not '" + value + "'");
                }
            } else if (arg == "-cusp") {
                // Any sign: the proof refuses what is no slice fraction, with
                // its reason.
                Fraction f;
                // The bounds are symmetric and leave out -2147483648, whose negation does not fit
                // in a 32-bit int.
                if (!readFractionText(value, -2147483647LL, 2147483647LL, -2147483647LL,
                                      2147483647LL, f)) {
                    return refuse("-cusp needs a fraction P/Q, not '" + value + "'");
                }
                options.cusps.push_back(f);
            } else if (arg == "-threads") {
                if (!readWholeNumber(value, 1, 4096, options.threads)) {
                    return refuse("-threads needs a whole number from 1 to 4096, not '" + value +
                                  "'");
                }
            } else {
                return refuse("unknown option " + arg);
            }
            continue;
        }
        if (!options.dataFile.empty()) return refuse("more than one data file: " + arg);
        options.dataFile = arg;
    }
    // Cusps given on the command line make a separate mode. It returns before the data file checks
    // below, so -mathematica is accepted here without -digits.
    if (!options.cusps.empty()) {
        if (!options.dataFile.empty()) {
            return refuse("-cusp takes no data file: " + options.dataFile);
        }
        if (!options.reportFile.empty() || !options.outFile.empty()) {
            return refuse("-cusp writes its cusps to standard output (and with -mathematica FILE "
                          "as a Mathematica list), without -report or -out");
        }
        if (!options.journalFile.empty()) {
            return refuse("-cusp keeps no journal: -journal is for a data file's run");
        }
        // Zero stands for -digits not given, as the parser accepts nothing below 1; cuspDigits
        // then keeps the value it came with.
        if (options.digits > 0) options.cuspDigits = options.digits;
        return true;
    }
    if (options.dataFile.empty()) return refuse("no data file given");
    if (options.digits > 0 && options.outFile.empty() && options.mathematicaFile.empty()) {
        return refuse("-digits needs -out FILE or -mathematica FILE");
    }
    // With the check before it, this ties -digits to an output file: both are given or neither is.
    if (options.digits == 0 && !(options.outFile.empty() && options.mathematicaFile.empty())) {
        return refuse("-out and -mathematica need -digits N");
    }
    return true;
}

}  // namespace corvane::certify
