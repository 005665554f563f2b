/*
 * Collects the body in a scratch file until commit can write the header ahead of it; open must
 * succeed first.
 */
#include "files/late_header_file.hpp"

namespace corvane {

bool LateHeaderFile::open(const std::string& target) {
    // A stale message here would hide the file's own, since error() prefers error_.
    error_.clear();
    if (!file_.open(target)) return false;
    if (!scratch_.openScratchFor(file_)) {
        error_ = scratch_.error();
        file_.abandon();
        return false;
    }
    return true;
}

bool LateHeaderFile::commit(std::string_view header) {
    file_.write(header);
    const bool copied = file_.appendScratch(scratch_);
    if (!copied && !scratch_.error().empty()) error_ = scratch_.error();
    scratch_.abandon();
    return file_.commit() && error_.empty();
}

void LateHeaderFile::abandon() {
    scratch_.abandon();
    file_.abandon();
}

}  // namespace corvane
