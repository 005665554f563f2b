#pragma once

// A text file whose first line counts what follows it (a header known only
// once the body is whole), written with the body held on disk, not in
// memory: the body goes to a scratch file beside the target (or in $TMPDIR
// where the target is written directly), and commit writes the header to the
// file first and the body after it, copied by the kernel, each copied block
// of the scratch freed as it goes. The file is then put in place as every
// OutputFile is: replaced whole, or left as it was, with no scratch behind
// (a signal removes both temporaries).

#include <string>
#include <string_view>

#include "files/output_file.hpp"

namespace corvane {

class LateHeaderFile {
public:
    // Opens the file and its scratch; false with error() where either fails.
    bool open(const std::string& target);
    void writeBody(std::string_view text) { scratch_.write(text); }
    long long bodySize() const { return scratch_.size(); }
    // The header, the body, then OutputFile::commit; the scratch is removed
    // either way. False with error() set.
    bool commit(std::string_view header);
    void abandon();

    const std::string& error() const { return error_.empty() ? file_.error() : error_; }
    // The directories the two files are written in ("" where written
    // directly), for the room they may take.
    std::string directory() const { return file_.directory(); }
    std::string scratchDirectory() const { return scratch_.directory(); }

private:
    OutputFile file_;
    OutputFile scratch_;
    std::string error_;
};

}  // namespace corvane
