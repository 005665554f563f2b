// Both text data file readers on any file. Neither may fail to end or read
// out of bounds; a file the strict reader accepts is a zoom file whose
// records the zoom reader reads identically; an error always names the file.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/text_data_reader.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool sameDouble(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// One file for every input, removed when the fuzzer or the replay exits. The
// name is a plain array, so that it still exists when the removal runs.
char scratchName[] = "/tmp/corvane-fuzz-XXXXXX";

const char* scratchFile() {
    static const bool made = [] {
        const int descriptor = mkstemp(scratchName);
        check(descriptor >= 0);
        close(descriptor);
        std::atexit([] { std::remove(scratchName); });
        return true;
    }();
    (void)made;
    return scratchName;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name = scratchFile();
    std::FILE* out = std::fopen(name.c_str(), "wb");
    check(out != nullptr);
    if (size > 0) check(std::fwrite(data, 1, size, out) == size);
    std::fclose(out);

    std::vector<corvane::BoundaryRecord> lenient;
    corvane::TextDataError lenientError;
    const bool lenientOk = corvane::readBoundaryBlock(
        name, [&](const corvane::BoundaryRecord& r) { lenient.push_back(r); }, lenientError);
    if (!lenientOk) check(lenientError.file == name && !lenientError.what.empty());

    corvane::TextDataFile strict;
    corvane::TextDataError strictError;
    const bool strictOk = corvane::readTextDataFile(name, strict, strictError);
    if (!strictOk) {
        check(strictError.file == name && !strictError.what.empty() && strictError.line >= 1);
        return 0;
    }
    check(lenientOk);
    check(lenient.size() == strict.boundary.size());
    for (std::size_t i = 0; i < lenient.size(); ++i) {
        check(sameDouble(lenient[i].x, strict.boundary[i].x));
        check(sameDouble(lenient[i].y, strict.boundary[i].y));
        check(lenient[i].p == strict.boundary[i].p && lenient[i].q == strict.boundary[i].q);
        check(lenient[i].line == strict.boundary[i].line);
    }
    for (const corvane::RaySection* section : {&strict.positiveRays, &strict.negativeRays}) {
        for (const corvane::RayBlock& block : section->blocks) {
            check(static_cast<int>(block.points.size()) == block.n);
        }
    }
    return 0;
}
