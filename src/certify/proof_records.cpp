// The exact text of proofs, digits and points: see proof_records.hpp.

#include "certify/proof_records.hpp"

#include <acb.h>
#include <flint/flint.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace corvane::certify {

namespace {

std::string hexDouble(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

// The whole text must be one number: strtod's end pointer has to reach the end of the string, so
// "1.5x" is refused. x is written even when the result is false.
bool readDouble(const std::string& text, double& x) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    x = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// Plain decimal integers with an optional minus sign; a plus sign, a blank or a lone "-" is
// refused. x is set only on success.
bool readNumber(const std::string& text, long long& x) {
    if (text.empty() || text.size() > 19) return false;
    std::size_t at = text[0] == '-' ? 1 : 0;
    if (at == text.size()) return false;
    long long v = 0;
    for (; at < text.size(); ++at) {
        // The size of v is tested before it is multiplied, so 10 v plus a digit cannot overflow.
        if (text[at] < '0' || text[at] > '9' || v > 99999999999999999ll) return false;
        v = v * 10 + (text[at] - '0');
    }
    x = text[0] == '-' ? -v : v;
    return true;
}

// The range is tested on the long long, before the narrowing, so callers may cast x to an enum
// whose values run from 0 to limit.
bool readSmall(const std::string& text, int limit, int& x) {
    long long v = 0;
    if (!readNumber(text, v) || v < 0 || v > limit) return false;
    x = static_cast<int>(v);
    return true;
}

// Arb's exact text of a ball, its blanks made commas so that it is one field.
std::string ballText(arb_srcptr x) {
    char* text = arb_dump_str(x);
    std::string s(text);
    // The string belongs to the caller and comes from FLINT's allocator, so it is copied first and
    // then released with flint_free.
    flint_free(text);
    for (char& c : s) {
        if (c == ' ') c = ',';
    }
    return s;
}

// Undoes the commas of ballText on its own copy of the text. False when Arb cannot parse it.
bool readBall(std::string text, arb_ptr x) {
    for (char& c : text) {
        if (c == ',') c = ' ';
    }
    return arb_load_str(x, text.c_str()) == 0;
}

// A text field may hold neither a tab nor a line break.
std::string field(const std::string& text) {
    std::string s = text;
    for (char& c : s) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return s;
}

// The readers refuse an outcome above this one, so an enumerator added after traceOutOfRange must
// replace it here.
constexpr int lastOutcome = static_cast<int>(ProofOutcome::traceOutOfRange);

}  // namespace

// Empty fields are kept, as the readers count fields: "a", tab, tab, "b" gives three, and an empty
// line gives one empty field.
std::vector<std::string> recordFields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

std::string proofText(const PointProof& proof) {
    std::string text = std::to_string(static_cast<int>(proof.outcome)) + "\t" +
                       std::to_string(static_cast<int>(proof.claim)) + "\t" +
                       hexDouble(proof.distance) + "\t" + hexDouble(proof.trace) + "\t";
    if (proof.lone) {
        text += ballText(acb_realref(proof.lone->get())) + "\t" +
                ballText(acb_imagref(proof.lone->get()));
    } else {
        // Two placeholders keep the count at seven when there is no ball; readProofText tests the
        // first of them.
        text += "-\t-";
    }
    return text + "\t" + field(proof.identityFailure);
}

bool readProofText(const std::vector<std::string>& f, std::size_t from, PointProof& proof) {
    // The proof must be the last thing on the line; a caller's own fields may stand before from.
    if (f.size() != from + 7) return false;
    int outcome = 0, claim = 0;
    if (!readSmall(f[from], lastOutcome, outcome) || !readSmall(f[from + 1], 1, claim) ||
        !readDouble(f[from + 2], proof.distance) || !readDouble(f[from + 3], proof.trace)) {
        return false;
    }
    proof.outcome = static_cast<ProofOutcome>(outcome);
    proof.claim = static_cast<Claim>(claim);
    // A proof object used again must not keep the ball of an earlier record. On a false return,
    // though, other members may already be overwritten.
    proof.lone.reset();
    if (f[from + 4] != "-") {
        auto lone = std::make_shared<Acb>();
        if (!readBall(f[from + 4], acb_realref(lone->get())) ||
            !readBall(f[from + 5], acb_imagref(lone->get()))) {
            return false;
        }
        proof.lone = std::move(lone);
    }
    proof.identityFailure = f[from + 6];
    return true;
}

std::string digitsText(const CuspDigits& d) {
    return std::to_string(static_cast<int>(d.outcome)) + "\t" + field(d.re) + "\t" + field(d.im) +
           "\t" + field(d.radius) + "\t" + field(d.reMath) + "\t" + field(d.imMath) + "\t" +
           field(d.radiusMath) + "\t" + field(d.reason);
}

// Both checks come before the first assignment, so d is unchanged when the result is false.
bool readDigitsText(const std::vector<std::string>& f, std::size_t from, CuspDigits& d) {
    if (f.size() != from + 8) return false;
    int outcome = 0;
    if (!readSmall(f[from], lastOutcome, outcome)) return false;
    d.outcome = static_cast<ProofOutcome>(outcome);
    d.re = f[from + 1];
    d.im = f[from + 2];
    d.radius = f[from + 3];
    d.reMath = f[from + 4];
    d.imMath = f[from + 5];
    d.radiusMath = f[from + 6];
    d.reason = f[from + 7];
    return true;
}

// The first line is the cusp count, not the number of points, which the reader finds by reading to
// the end. Each point carries both its doubles and their decimal texts.
std::string dataFileText(const DataFile& file) {
    std::string text = std::to_string(file.cuspCount) + "\n";
    for (const DataPoint& p : file.points) {
        text += std::to_string(static_cast<int>(p.kind)) + "\t" + std::to_string(p.fraction.p) +
                "\t" + std::to_string(p.fraction.q) + "\t" + std::to_string(p.index) + "\t" +
                std::to_string(p.line) + "\t" + hexDouble(p.re) + "\t" + hexDouble(p.im) + "\t" +
                field(p.reText) + "\t" + field(p.imText) + "\n";
    }
    return text;
}

bool readDataFileText(const std::string& text, DataFile& file) {
    file = DataFile{};
    std::size_t at = text.find('\n');
    long long cusps = 0;
    if (at == std::string::npos || !readNumber(text.substr(0, at), cusps) || cusps < 0) return false;
    ++at;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // Each line must end in a line break, so a text cut off inside a line is refused.
        if (end == std::string::npos) return false;
        const std::vector<std::string> f = recordFields(text.substr(at, end - at));
        at = end + 1;
        long long kind = 0, p = 0, q = 0, index = 0, line = 0;
        DataPoint point;
        // The field count is tested first, since the later tests index f up to 6 and the strings
        // are taken from 7 and 8.
        if (f.size() != 9 || !readNumber(f[0], kind) || kind < 0 || kind > 2 ||
            !readNumber(f[1], p) || !readNumber(f[2], q) || !readNumber(f[3], index) ||
            !readNumber(f[4], line) || !readDouble(f[5], point.re) || !readDouble(f[6], point.im)) {
            return false;
        }
        point.kind = static_cast<PointKind>(kind);
        point.fraction = Fraction{static_cast<int>(p), static_cast<int>(q)};
        point.index = static_cast<int>(index);
        point.line = line;
        point.reText = f[7];
        point.imText = f[8];
        file.points.push_back(std::move(point));
    }
    // This can be tested only once the points are counted: "2" followed by a single point is
    // refused. On false, file may hold the points read so far, with cuspCount not yet set from the
    // text.
    if (static_cast<std::size_t>(cusps) > file.points.size()) return false;
    file.cuspCount = static_cast<std::size_t>(cusps);
    return true;
}

}  // namespace corvane::certify
