#include <iostream>
#include <streambuf>

#include <flint/flint.h>

#include "certify/certify_run.hpp"
#include "certify/work_sharing.hpp"
#include "files/temporary_registry.hpp"

namespace {

// What a process that does not lead prints goes nowhere.
class Discard final : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

int main(int argc, char** argv) {
    // Before any file and any thread: an interrupted run removes the
    // temporary of the file it was writing.
    corvane::installSignalHandling();
    // Before any thread too: MPI starts here in the cluster build.
    const auto sharing = corvane::certify::startWorkSharing(argc, argv);
    Discard discard;
    std::ostream quiet(&discard);
    std::ostream& out = sharing->leads() ? std::cout : quiet;
    std::ostream& err = sharing->leads() ? std::cerr : quiet;
    const int status = sharing->run([&] {
        return corvane::certify::runCertify(argc, argv, out, err, *sharing);
    });
    flint_cleanup_master();
    return status;
}
