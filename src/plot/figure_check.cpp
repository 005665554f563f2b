// The completeness test of a finished figure (figure_check.hpp says what
// each format must end with and why).

#include "plot/figure_check.hpp"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace corvane::plot {

namespace {

// A text shorter than head compares unequal, since compare stops at the end of the text.
bool startsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

bool endsWith(const std::string& text, const std::string& tail) {
    // The size test must come first: for a shorter text the subtraction would wrap around and
    // compare would throw.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The cast matters because isspace is undefined for negative char values, which bytes above 127
// may give.
std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

}  // namespace

// Returns an empty string when the figure passes, otherwise the reason. Only the markers are
// checked, not the content between them.
std::string figureFault(const std::string& path, const std::string& kind) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string("cannot be read: ") + std::strerror(errno);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return "cannot be read";
    if (bytes.empty()) return "is empty";
    if (kind == "png") {
        static const std::string signature("\x89PNG\r\n\x1a\n", 8);
        // The length must be given: the literal starts with zero bytes, so without it the string
        // would be empty and endsWith would accept any file.
        static const std::string end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
        if (!startsWith(bytes, signature)) return "is not a PNG image";
        if (!endsWith(bytes, end)) return "is cut short (no IEND chunk at its end)";
        return "";
    }
    if (kind == "pdf") {
        if (!startsWith(bytes, "%PDF-")) return "is not a PDF document";
        if (!endsWith(withoutTrailingBlanks(bytes), "%%EOF")) {
            return "is cut short (no %%EOF trailer at its end)";
        }
        return "";
    }
    if (kind == "svg") {
        // Searched anywhere, as an XML declaration may come before the root element.
        if (bytes.find("<svg") == std::string::npos) return "is not an SVG picture";
        if (!endsWith(withoutTrailingBlanks(bytes), "</svg>")) return "is cut short (no </svg> at its end)";
        return "";
    }
    return "is of no kind corvane-plot writes (.png, .pdf or .svg)";
}

}  // namespace corvane::plot
