// Preloaded into the program by the memory tests (LD_PRELOAD): from the first
// sync_file_range on (a writer has written its first mebibyte, with its
// temporary open), every malloc fails, as when memory runs out in the middle
// of writing a file on every thread at once. Not for sanitized programs,
// whose allocator this would bypass.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

std::atomic<bool> exhausted{false};

}  // namespace

extern "C" void* malloc(std::size_t size) {
    if (exhausted.load(std::memory_order_relaxed)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}

extern "C" int sync_file_range(int descriptor, off_t offset, off_t count, unsigned int flags) {
    using SyncFileRange = int (*)(int, off_t, off_t, unsigned int);
    // Looked up while memory is still there.
    static const auto real = reinterpret_cast<SyncFileRange>(dlsym(RTLD_NEXT, "sync_file_range"));
    exhausted.store(true);
    return real(descriptor, offset, count, flags);
}
