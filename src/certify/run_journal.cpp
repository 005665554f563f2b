// The journal of a run: see run_journal.hpp for what it holds, why a
// resumed run writes the same bytes, and how a damaged tail is found.

#include "certify/run_journal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <flint/flint.h>
#include <fstream>
#include <sstream>

namespace corvane::certify {

namespace {

constexpr std::size_t recordsPerSync = 256;
constexpr std::int64_t millisecondsPerSync = 1000;

std::int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string hexDouble(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

bool readDouble(const std::string& text, double& x) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    x = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

bool readIndex(const std::string& text, std::size_t& x) {
    if (text.empty() || text.size() > 18) return false;
    x = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        x = x * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

bool readSmall(const std::string& text, int limit, int& x) {
    std::size_t v = 0;
    if (!readIndex(text, v) || v > static_cast<std::size_t>(limit)) return false;
    x = static_cast<int>(v);
    return true;
}

// Arb's exact text of a ball, its blanks made commas so that it is one field.
std::string ballText(arb_srcptr x) {
    char* text = arb_dump_str(x);
    std::string s(text);
    flint_free(text);
    for (char& c : s) {
        if (c == ' ') c = ',';
    }
    return s;
}

bool readBall(std::string text, arb_ptr x) {
    for (char& c : text) {
        if (c == ',') c = ' ';
    }
    return arb_load_str(x, text.c_str()) == 0;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

std::string hashText(const std::string& body) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(fnv1a64(body) & 0xffffffffu));
    return text;
}

// A text field may hold neither a tab nor a line break.
std::string field(const std::string& text) {
    std::string s = text;
    for (char& c : s) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return s;
}

std::string fractionField(const Fraction& f) { return std::to_string(f.p) + "/" + std::to_string(f.q); }

std::string header(const std::string& dataBytes, bool identify, int digits) {
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(dataBytes)));
    return std::string("corvane-certify journal 1 fnv1a64=") + hash +
           " identify=" + (identify ? "1" : "0") + " digits=" + std::to_string(digits) + "\n";
}

bool parseProof(const std::vector<std::string>& f, const DataFile& file, std::size_t& index,
                PointProof& proof) {
    // P index p/q outcome claim distance trace loneRe loneIm failure
    if (f.size() != 10 || f[0] != "P" || !readIndex(f[1], index) || index >= file.points.size() ||
        f[2] != fractionField(file.points[index].fraction)) {
        return false;
    }
    int outcome = 0, claim = 0;
    if (!readSmall(f[3], static_cast<int>(ProofOutcome::traceOutOfRange), outcome) ||
        !readSmall(f[4], 1, claim) || !readDouble(f[5], proof.distance) ||
        !readDouble(f[6], proof.trace)) {
        return false;
    }
    proof.outcome = static_cast<ProofOutcome>(outcome);
    proof.claim = static_cast<Claim>(claim);
    if (f[7] != "-") {
        auto lone = std::make_shared<Acb>();
        if (!readBall(f[7], acb_realref(lone->get())) || !readBall(f[8], acb_imagref(lone->get()))) {
            return false;
        }
        proof.lone = std::move(lone);
    }
    proof.identityFailure = f[9];
    return true;
}

bool parseDigits(const std::vector<std::string>& f, const DataFile& file, std::size_t& index,
                 CuspDigits& d) {
    // D index p/q outcome re im radius reMath imMath radiusMath reason
    if (f.size() != 11 || f[0] != "D" || !readIndex(f[1], index) || index >= file.cuspCount ||
        f[2] != fractionField(file.points[index].fraction)) {
        return false;
    }
    int outcome = 0;
    if (!readSmall(f[3], static_cast<int>(ProofOutcome::traceOutOfRange), outcome)) return false;
    d.outcome = static_cast<ProofOutcome>(outcome);
    d.re = f[4];
    d.im = f[5];
    d.radius = f[6];
    d.reMath = f[7];
    d.imMath = f[8];
    d.radiusMath = f[9];
    d.reason = f[10];
    return true;
}

}  // namespace

std::uint64_t fnv1a64(const std::string& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

RunJournal::~RunJournal() {
    flush();
    if (fd_ >= 0) ::close(fd_);
}

bool RunJournal::open(const std::string& path, const std::string& dataPath,
                      const std::string& dataBytes, const DataFile& file, bool identify, int digits,
                      std::string& error) {
    path_ = path;
    file_ = &file;
    const std::string expected = header(dataBytes, identify, digits);
    std::string content;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream all;
            all << in.rdbuf();
            content = all.str();
        }
    }
    std::size_t good = 0;  // bytes kept
    bool fresh = content.empty() ||
                 (content.find('\n') == std::string::npos && expected.compare(0, content.size(), content) == 0);
    if (!fresh) {
        const std::size_t end = content.find('\n');
        const std::string first = content.substr(0, end == std::string::npos ? content.size() : end + 1);
        if (first.rfind("corvane-certify journal 1 ", 0) != 0) {
            error = path + " is not a corvane-certify journal";
            return false;
        }
        if (first != expected) {
            const std::string hashPart = expected.substr(0, expected.find(" identify="));
            if (first.rfind(hashPart, 0) != 0) {
                error = "the journal " + path + " belongs to another data file than " + dataPath;
            } else {
                error = "the journal " + path + " was written with other options (" +
                        first.substr(hashPart.size() + 1, first.size() - hashPart.size() - 2) +
                        ", this run has " +
                        expected.substr(hashPart.size() + 1, expected.size() - hashPart.size() - 2) +
                        ")";
            }
            return false;
        }
        good = first.size();
        while (good < content.size()) {
            const std::size_t newline = content.find('\n', good);
            if (newline == std::string::npos) break;  // torn last line
            const std::string line = content.substr(good, newline - good);
            const std::size_t mark = line.rfind("\t#");
            if (mark == std::string::npos || line.substr(mark + 2) != hashText(line.substr(0, mark))) break;
            const std::vector<std::string> f = fields(line.substr(0, mark));
            std::size_t index = 0;
            if (!f.empty() && f[0] == "P") {
                PointProof proof;
                if (!parseProof(f, file, index, proof)) break;
                proofs_[index] = std::move(proof);
            } else if (!f.empty() && f[0] == "D") {
                CuspDigits d;
                if (!parseDigits(f, file, index, d)) break;
                digits_[index] = std::move(d);
            } else {
                break;
            }
            good = newline + 1;
        }
    }
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error = "cannot write the journal " + path + ": " + std::strerror(errno);
        return false;
    }
    // The damaged tail goes; appends continue after the last good record.
    if (::ftruncate(fd_, static_cast<off_t>(fresh ? 0 : good)) != 0 ||
        ::lseek(fd_, 0, SEEK_END) < 0) {
        error = "cannot write the journal " + path + ": " + std::strerror(errno);
        return false;
    }
    lastSync_ = nowMilliseconds();
    if (fresh) {
        buffer_ = expected;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!writeLocked()) {
            error = error_;
            return false;
        }
    }
    return true;
}

void RunJournal::recordProof(std::size_t index, const PointProof& proof) {
    std::string body = "P\t" + std::to_string(index) + "\t" +
                       fractionField(file_->points[index].fraction) + "\t" +
                       std::to_string(static_cast<int>(proof.outcome)) + "\t" +
                       std::to_string(static_cast<int>(proof.claim)) + "\t" + hexDouble(proof.distance) +
                       "\t" + hexDouble(proof.trace) + "\t";
    if (proof.lone) {
        body += ballText(acb_realref(proof.lone->get())) + "\t" + ballText(acb_imagref(proof.lone->get()));
    } else {
        body += "-\t-";
    }
    body += "\t" + field(proof.identityFailure);
    append(body);
}

void RunJournal::recordDigits(std::size_t index, const CuspDigits& d) {
    const std::string body = "D\t" + std::to_string(index) + "\t" +
                             fractionField(file_->points[index].fraction) + "\t" +
                             std::to_string(static_cast<int>(d.outcome)) + "\t" + field(d.re) + "\t" +
                             field(d.im) + "\t" + field(d.radius) + "\t" + field(d.reMath) + "\t" +
                             field(d.imMath) + "\t" + field(d.radiusMath) + "\t" + field(d.reason);
    append(body);
}

void RunJournal::append(const std::string& body) {
    const std::string line = body + "\t#" + hashText(body) + "\n";
    std::lock_guard<std::mutex> lock(mutex_);
    buffer_ += line;
    ++buffered_;
    if (buffered_ >= recordsPerSync || nowMilliseconds() - lastSync_ >= millisecondsPerSync) {
        writeLocked();
    }
}

bool RunJournal::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writeLocked();
}

bool RunJournal::writeLocked() {
    if (failed_) return false;
    if (fd_ < 0) return true;
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            error_ = "cannot write the journal " + path_ + ": " + std::strerror(errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (!buffer_.empty() && ::fdatasync(fd_) != 0) {
        failed_ = true;
        error_ = "cannot write the journal " + path_ + ": " + std::strerror(errno);
        return false;
    }
    buffer_.clear();
    buffered_ = 0;
    lastSync_ = nowMilliseconds();
    return true;
}

}  // namespace corvane::certify
