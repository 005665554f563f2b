// Preloaded into the program by the thread tests (LD_PRELOAD) to see whether
// a run starts threads at all, which its output cannot show:
//   CORVANE_SHIM_THREAD_LOG=path   each pthread_create appends a line there
// The call itself goes on to the next definition unchanged.
#include <dlfcn.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (const char* log = std::getenv("CORVANE_SHIM_THREAD_LOG")) {
        if (std::FILE* file = std::fopen(log, "a")) {
            std::fputs("pthread_create\n", file);
            std::fclose(file);
        }
    }
    return next(thread, attributes, start, argument);
}
