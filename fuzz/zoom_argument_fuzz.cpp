// The zoom argument "file:p1/q1,p2/q2" on any text. An accepted argument
// has its file name before the first ":", no "," in it, and its four
// numbers written back in plain form are read as the same request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "driver/zoom_request.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    corvane::ZoomRequest zoom;
    std::ostringstream console;
    const bool accepted = zoom.parseArgument(text, console);
    const std::string said = console.str();
    if (!accepted) {
        check(said.find("Error in argument to -zoom\n") != std::string::npos ||
              said.find("p1/q1 must have p1 >= 0 and q1 >= 1.\n") != std::string::npos);
        return 0;
    }
    check(text.compare(0, zoom.dataFile.size(), zoom.dataFile) == 0);
    check(text[zoom.dataFile.size()] == ':');
    check(zoom.dataFile.find(':') == std::string::npos);
    check(zoom.dataFile.find(',') == std::string::npos);
    check(zoom.start.p >= 0 && zoom.start.q >= 1);

    const std::string plain = zoom.dataFile + ":" + std::to_string(zoom.start.p) + "/" +
                              std::to_string(zoom.start.q) + "," + std::to_string(zoom.end.p) +
                              "/" + std::to_string(zoom.end.q);
    corvane::ZoomRequest again;
    std::ostringstream againConsole;
    check(again.parseArgument(plain, againConsole));
    check(againConsole.str() == said);
    check(again.dataFile == zoom.dataFile);
    check(again.start.p == zoom.start.p && again.start.q == zoom.start.q);
    check(again.end.p == zoom.end.p && again.end.q == zoom.end.q);
    return 0;
}
