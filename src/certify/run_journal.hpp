#pragma once

// The journal of a run (-journal FILE): every finished proof of a point and
// every cusp's digits, appended as it completes, so that a run killed at
// any moment (SIGKILL, a cluster's wall-clock limit) and started again with
// the same journal proves only what is missing and writes the very outputs
// an uninterrupted run writes.
//
// Why the outputs are the same: a record holds everything the report, the
// summary and the digits files take from a proof, exactly (proof_records.hpp:
// doubles as hexadecimal floating point, the lone ball in Arb's exact text
// form, strings as written), and each proof depends only on its point, never on
// the order or the threads. So a proof read back is the proof a fresh run
// would make.
//
// The file. A first line "corvane-certify journal 1 fnv1a64=H identify=I
// digits=N" ties it to the data file's bytes and to the options that change
// what is proved; another data file or other options refuse the run, so a
// journal is never applied to the wrong points. H is the 64-bit FNV-1a hash
// of the data file's bytes: not a defence against a file made to collide,
// but two different data files (another qmax, a damaged copy, a hand edit)
// share it with probability about 2^-64, and the point count and each
// record's fraction are checked as well. Then one line per record, ending
// in its own FNV-1a hash (32 bits of it), so that a torn or damaged line is
// recognised. Reading stops at the first line that is incomplete (no final
// newline), unreadable or whose hash does not match, or that names a point
// beyond the file: that tail is cut off and the run goes on from there.
//
// Appending. Records are buffered and written with one write and an
// fdatasync every 256 records or every second, and at the end of each
// phase; a kill loses at most the records since the last sync, which the
// next run proves again. Where it stops working: a journal that cannot be
// written stops the run with exit status 2, since the work done could not
// be kept.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "certify/cusp_digits.hpp"
#include "certify/data_file.hpp"
#include "certify/point_claims.hpp"

namespace corvane::certify {

// FNV-1a, 64 bits, of the bytes.
std::uint64_t fnv1a64(const std::string& bytes);

class RunJournal {
public:
    RunJournal() = default;
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // Opens (or creates) the journal for the data file's bytes and points
    // and the run's options; reads what an earlier run recorded. False,
    // with a one-line reason in error, when it belongs to another file or
    // other options, or cannot be read or written.
    bool open(const std::string& path, const std::string& dataPath, const std::string& dataBytes,
              const DataFile& file, bool identify, int digits, std::string& error);

    // The proofs and digits recorded, by point index.
    const std::map<std::size_t, PointProof>& proofs() const { return proofs_; }
    const std::map<std::size_t, CuspDigits>& digits() const { return digits_; }

    // Records a finished proof (any thread).
    void recordProof(std::size_t index, const PointProof& proof);
    void recordDigits(std::size_t index, const CuspDigits& digits);

    // Writes and syncs what is buffered; false (with error set) when the
    // journal cannot be written. Any thread.
    bool flush();
    const std::string& error() const { return error_; }

private:
    void append(const std::string& line);
    bool writeLocked();

    int fd_ = -1;
    std::string path_;
    const DataFile* file_ = nullptr;
    std::map<std::size_t, PointProof> proofs_;
    std::map<std::size_t, CuspDigits> digits_;
    std::mutex mutex_;
    std::string buffer_;
    std::size_t buffered_ = 0;
    std::int64_t lastSync_ = 0;  // steady clock, milliseconds
    bool failed_ = false;
    std::string error_;
};

}  // namespace corvane::certify
