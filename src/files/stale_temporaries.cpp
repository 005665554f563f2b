/*
 * Walks a directory and keeps each entry that passes the name test, opens as a regular file and
 * gives up its flock at once; an entry that fails a step is skipped without an error.
 */
#include "files/stale_temporaries.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace corvane {

bool isTemporaryName(std::string_view name) {
    constexpr std::string_view prefix = ".corvane-";
    // Exactly 17 characters, 9 of prefix and 8 more; the length test also keeps the iterator
    // offset below within name.
    if (name.size() != prefix.size() + 8 || name.substr(0, prefix.size()) != prefix) return false;
    return std::all_of(name.begin() + prefix.size(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '5');
    });
}

std::vector<StaleTemporary> staleTemporariesIn(const std::string& directory) {
    std::vector<StaleTemporary> found;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return found;
    while (const dirent* entry = readdir(listing)) {
        if (!isTemporaryName(entry->d_name)) continue;
        // The root is joined apart, giving "/.corvane-..." rather than "//.corvane-...".
        const std::string path =
            directory == "/" ? "/" + std::string(entry->d_name) : directory + "/" + entry->d_name;
        // Not following a link, and not waiting on a FIFO of that name.
        const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) continue;
        struct ::stat info {};
        // LOCK_NB makes a lock held elsewhere fail immediately; without it the scan would wait for
        // that writer to finish.
        if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
            flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            found.push_back({path, static_cast<std::uint64_t>(info.st_size)});
        }
        close(descriptor);  // and with it the lock just taken
    }
    closedir(listing);
    // readdir promises no order, so sorting makes the result repeatable.
    std::sort(found.begin(), found.end(),
              [](const StaleTemporary& a, const StaleTemporary& b) { return a.path < b.path; });
    return found;
}

}  // namespace corvane
