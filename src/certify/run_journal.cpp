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

#include "certify/proof_records.hpp"

namespace corvane::certify {

namespace {

constexpr std::size_t recordsPerSync = 256;
constexpr std::int64_t millisecondsPerSync = 1000;

// The steady clock never goes back, so a change of the system time cannot stall or hasten the
// syncs. Its values only mean something as differences.
std::int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Takes digits alone, so a sign, a space or an empty field fails. At most 18 digits keep x below
// 10^18, which fits 64 bits. "42" gives 4, then 4 * 10 + 2 = 42.
bool readIndex(const std::string& text, std::size_t& x) {
    if (text.empty() || text.size() > 18) return false;
    x = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        x = x * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

// Keeps the low 32 bits of the hash, zero-padded to 8 hex digits, so that open can compare it as
// text.
std::string hashText(const std::string& body) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(fnv1a64(body) & 0xffffffffu));
    return text;
}

std::string fractionField(const Fraction& f) { return std::to_string(f.p) + "/" + std::to_string(f.q); }

// open compares this line byte for byte with the stored one, so any change to its wording makes
// existing journals unusable.
std::string header(const std::string& dataBytes, bool identify, int digits) {
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(dataBytes)));
    return std::string("corvane-certify journal 1 fnv1a64=") + hash +
           " identify=" + (identify ? "1" : "0") + " digits=" + std::to_string(digits) + "\n";
}

// The order of the tests matters: the field count is checked before any field is read, and index
// before it reaches file.points. The fraction must match too, so a record cannot land on another
// point.
bool parseProof(const std::vector<std::string>& f, const DataFile& file, std::size_t& index,
                PointProof& proof) {
    // P index p/q outcome claim distance trace loneRe loneIm failure
    return f.size() == 10 && f[0] == "P" && readIndex(f[1], index) && index < file.points.size() &&
           f[2] == fractionField(file.points[index].fraction) && readProofText(f, 3, proof);
}

// index is held below cuspCount, not points.size(), so a digits record that names any later point
// is rejected.
bool parseDigits(const std::vector<std::string>& f, const DataFile& file, std::size_t& index,
                 CuspDigits& d) {
    // D index p/q outcome re im radius reMath imMath radiusMath reason
    return f.size() == 11 && f[0] == "D" && readIndex(f[1], index) && index < file.cuspCount &&
           f[2] == fractionField(file.points[index].fraction) && readDigitsText(f, 3, d);
}

}  // namespace

// Bytes are taken as unsigned char, as a negative char would sign-extend and flip the high bits of
// h. The product wraps modulo 2^64, as the hash requires.
std::uint64_t fnv1a64(const std::string& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// The result of this last flush is dropped, so a caller that must know whether the records were
// kept calls flush itself first.
RunJournal::~RunJournal() {
    flush();
    if (fd_ >= 0) ::close(fd_);
}

// Call this before recordProof or recordDigits, which read the points through file_. Only the
// pointer is kept, so file must outlive the recording.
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
    // A file that holds only the beginning of the expected header, without a newline, is what a
    // kill during the first write leaves. It counts as new and is started over.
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
            // Splits the header before " identify=" to tell which half differs. The substr bounds
            // drop the leading space and the final newline, giving for example "identify=0
            // digits=30, this run has identify=1 digits=30".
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
        // good moves on only after a whole line has been accepted, so at every break it is the
        // length of the prefix to keep.
        while (good < content.size()) {
            const std::size_t newline = content.find('\n', good);
            if (newline == std::string::npos) break;  // torn last line
            const std::string line = content.substr(good, newline - good);
            // Searches from the right, because the hash mark is the last one on the line even if
            // the body holds the same two characters.
            const std::size_t mark = line.rfind("\t#");
            if (mark == std::string::npos || line.substr(mark + 2) != hashText(line.substr(0, mark))) break;
            const std::vector<std::string> f = recordFields(line.substr(0, mark));
            std::size_t index = 0;
            if (!f.empty() && f[0] == "P") {
                PointProof proof;
                if (!parseProof(f, file, index, proof)) break;
                // A later record for the same index replaces the earlier one.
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
    // Reached only after the header was accepted, so a refused journal keeps its bytes. Without
    // O_TRUNC the good records survive the opening.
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
    // Starts the interval now, otherwise the first append would measure from zero.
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
    append("P\t" + std::to_string(index) + "\t" + fractionField(file_->points[index].fraction) + "\t" +
           proofText(proof));
}

void RunJournal::recordDigits(std::size_t index, const CuspDigits& d) {
    append("D\t" + std::to_string(index) + "\t" + fractionField(file_->points[index].fraction) + "\t" +
           digitsText(d));
}

// Any thread may call this, and the line is built before the lock is taken to keep the lock short.
// The age of the buffer is looked at only when a record arrives, as no timer runs, so the last
// records wait for flush.
void RunJournal::append(const std::string& body) {
    const std::string line = body + "\t#" + hashText(body) + "\n";
    std::lock_guard<std::mutex> lock(mutex_);
    buffer_ += line;
    ++buffered_;
    if (buffered_ >= recordsPerSync || nowMilliseconds() - lastSync_ >= millisecondsPerSync) {
        // A failure is not lost here: failed_ stays set and the next flush returns false.
        writeLocked();
    }
}

bool RunJournal::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writeLocked();
}

// The caller holds mutex_. After one failure nothing more is written, since part of the buffer may
// already be in the file and writing it again would repeat it.
bool RunJournal::writeLocked() {
    if (failed_) return false;
    // With no journal open there is nothing to write to, and flush succeeds.
    if (fd_ < 0) return true;
    std::size_t done = 0;
    // write may take fewer bytes than asked, so done carries the position forward; a call
    // interrupted by a signal is simply repeated.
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
    // Cleared only after the sync, so records leave memory once they are on disk.
    buffer_.clear();
    buffered_ = 0;
    lastSync_ = nowMilliseconds();
    return true;
}

}  // namespace corvane::certify
