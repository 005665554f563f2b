#include "certify/data_file.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace corvane::certify {

namespace {

constexpr const char* viewportHeader = "Viewport (left bottom right top)";
constexpr const char* boundaryHeader = "Boundary (x y p q)";
constexpr const char* positiveHeader =
    "pray - Positive Rays (x y) or (newray n p q) with n number of ray points";
constexpr const char* negativeHeader =
    "nray - Negative Rays (x y) or (newray n p q) with n number of ray points";

std::vector<std::string> fields(const std::string& text, char separator) {
    std::vector<std::string> result;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = text.find(separator, begin);
        result.push_back(text.substr(begin, end - begin));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return result;
}

// A whole field as a double, as the C library reads one (nan and inf too).
bool parseDouble(const std::string& text, double& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno != ERANGE;
}

bool parseInt(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return end == text.c_str() + text.size() && errno != ERANGE && value >= low && value <= high;
}

class Reader {
public:
    Reader(std::istream& in, const std::string& name) : in_(in), name_(name) {}

    bool read(DataFile& file) {
        if (!expectLine(viewportHeader)) return false;
        if (!viewport()) return false;
        if (!expectLine(boundaryHeader)) return false;
        long long count = 0;
        if (!countLine(" points in total", count)) return false;
        // The count is not trusted with memory before its records are there.
        file.points.reserve(static_cast<std::size_t>(std::min(count, 1LL << 20)));
        for (long long i = 0; i < count; ++i) {
            if (!boundaryRecord(file, static_cast<int>(i))) return false;
        }
        file.cuspCount = file.points.size();

        if (!nextLine("a ray section or \"end\"")) return false;
        if (line_ == positiveHeader) {
            if (!raySection(file, PointKind::positiveRay)) return false;
        }
        if (line_ == negativeHeader) {
            if (!raySection(file, PointKind::negativeRay)) return false;
        }
        if (line_ != "end") return fail("expected \"end\" or a ray section");
        if (std::getline(in_, line_)) {
            ++number_;
            return fail("text after \"end\"");
        }
        return true;
    }

    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what) {
        error_ = name_ + ":" + std::to_string(number_) + ": " + what;
        return false;
    }

    bool nextLine(const std::string& wanted) {
        if (!std::getline(in_, line_)) {
            ++number_;
            return fail("the file ends where " + wanted + " should follow");
        }
        ++number_;
        if (in_.eof()) return fail("the line has no newline: the file is cut short");
        return true;
    }

    bool expectLine(const char* text) {
        if (!nextLine(std::string("\"") + text + "\"")) return false;
        if (line_ != text) return fail(std::string("expected \"") + text + "\"");
        return true;
    }

    bool viewport() {
        if (!nextLine("the viewport line")) return false;
        const auto values = fields(line_, ',');
        double value = 0.0;
        if (values.size() != 4) return fail("expected four viewport values separated by \",\"");
        for (const auto& field : values) {
            if (!parseDouble(field, value)) return fail("a viewport value is not a number");
        }
        return true;
    }

    // "N<suffix>", N a count that is not negative.
    bool countLine(const std::string& suffix, long long& count) {
        if (!nextLine("a count line")) return false;
        const std::size_t blank = line_.find(' ');
        if (blank == std::string::npos || line_.substr(blank) != suffix ||
            !parseInt(line_.substr(0, blank), 0, INT_MAX, count)) {
            return fail("expected \"N" + suffix + "\"");
        }
        return true;
    }

    bool boundaryRecord(DataFile& file, int index) {
        if (!nextLine("a boundary record")) return false;
        const auto values = fields(line_, ' ');
        DataPoint point;
        long long p = 0, q = 0;
        if (values.size() != 4 || !parseDouble(values[0], point.re) ||
            !parseDouble(values[1], point.im) || !parseInt(values[2], INT_MIN, INT_MAX, p) ||
            !parseInt(values[3], INT_MIN, INT_MAX, q)) {
            return fail("expected a boundary record \"x y p q\"");
        }
        point.kind = PointKind::cusp;
        point.fraction = Fraction{static_cast<int>(p), static_cast<int>(q)};
        point.index = index;
        point.line = number_;
        file.points.push_back(point);
        return true;
    }

    // The section's header is in line_; on return line_ holds the first line
    // after the section.
    bool raySection(DataFile& file, PointKind kind) {
        long long rays = 0;
        if (!countLine(" rays in total", rays)) return false;
        while (true) {
            if (!nextLine("a \"newray\" line, a ray section or \"end\"")) return false;
            if (line_.rfind("newray ", 0) != 0) return true;
            const auto values = fields(line_, ' ');
            long long n = 0, p = 0, q = 0;
            if (values.size() != 4 || !parseInt(values[1], 0, INT_MAX, n) ||
                !parseInt(values[2], INT_MIN, INT_MAX, p) ||
                !parseInt(values[3], INT_MIN, INT_MAX, q)) {
                return fail("expected \"newray n p q\"");
            }
            for (long long i = 0; i < n; ++i) {
                if (!nextLine("a ray point")) return false;
                const auto xy = fields(line_, ' ');
                DataPoint point;
                if (xy.size() != 2 || !parseDouble(xy[0], point.re) ||
                    !parseDouble(xy[1], point.im)) {
                    return fail("expected a ray point \"x y\"");
                }
                point.kind = kind;
                point.fraction = Fraction{static_cast<int>(p), static_cast<int>(q)};
                point.index = static_cast<int>(i);
                point.line = number_;
                file.points.push_back(point);
            }
        }
    }

    std::istream& in_;
    const std::string& name_;
    std::string line_;
    long number_ = 0;
    std::string error_;
};

}  // namespace

const char* kindName(PointKind kind) {
    switch (kind) {
        case PointKind::cusp:
            return "cusp";
        case PointKind::positiveRay:
            return "pray";
        case PointKind::negativeRay:
            return "nray";
    }
    return "";
}

bool readDataFile(const std::string& name, DataFile& file, std::string& error) {
    file = DataFile{};
    std::ifstream in(name, std::ios::binary);
    if (!in.is_open()) {
        error = name + ": cannot be opened: " + std::strerror(errno);
        return false;
    }
    Reader reader(in, name);
    if (!reader.read(file)) {
        error = reader.error();
        file = DataFile{};
        return false;
    }
    if (in.bad()) {
        error = name + ": read error";
        return false;
    }
    return true;
}

}  // namespace corvane::certify
