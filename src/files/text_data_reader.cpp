// The two readers of the text data file (text_data_reader.hpp describes the
// layout and what each reader accepts).
//
// Both read through CharSource: the file front to back in 64 KiB pieces,
// never seeking, so that pipes and process substitutions can be read, and
// counting newlines for the messages. Numbers are parsed here rather than by
// streams so that "nan", "inf" and "-inf", as the writer writes them, come
// back, and so that a value beyond the range of a double is named as such.
//
// The lenient reader (the zoom request's) extracts fields as a stream would
// and stops after the announced records; the strict one takes whole lines
// and allows exactly the written layout.
//
// Failure modes: every fault is reported once, the first one, with its file
// and line; a file that ends early, a record cut inside a number, a field
// that is not a number, a directory and a read error are all faults, never
// a silently short result.

#include "files/text_data_reader.hpp"

#include "files/number_format.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include <sys/stat.h>

namespace corvane {

std::string TextDataError::describe() const {
    std::string text = file;
    if (line > 0) text += ", line " + std::to_string(line);
    text += ": ";
    text += what;
    return text;
}

bool finiteCusp(const BoundaryRecord& record, const std::string& fileName, TextDataError& error) {
    if (std::isfinite(record.x) && std::isfinite(record.y)) return true;
    std::string written = record.xText.empty() ? formatGeneral(record.x, 15) : record.xText;
    written += " ";
    written += record.yText.empty() ? formatGeneral(record.y, 15) : record.yText;
    error = TextDataError{fileName, record.line,
                          "the cusp of " + std::to_string(record.p) + "/" + std::to_string(record.q) +
                              " is not a finite number (" + written + ")"};
    return false;
}

namespace {

// The file, read front to back in large pieces; nothing is ever sought, so
// pipes work. Counts the newlines it hands out, for the messages.
class CharSource {
public:
    CharSource(const std::string& fileName, TextDataError& error) : error_(error) {
        error_ = TextDataError{fileName, 0, ""};
        errno = 0;
        file_ = std::fopen(fileName.c_str(), "r");
        if (file_ == nullptr) {
            fail(0, std::string("cannot be opened: ") + std::strerror(errno));
            return;
        }
        struct stat info {};
        if (fstat(fileno(file_), &info) == 0 && S_ISDIR(info.st_mode)) {
            fail(0, "is a directory, not a data file");
        }
    }
    ~CharSource() {
        if (file_ != nullptr) std::fclose(file_);
    }
    CharSource(const CharSource&) = delete;
    CharSource& operator=(const CharSource&) = delete;

    bool ok() const { return !failed_; }
    long long line() const { return line_; }

    // The next character, or EOF at the end of the file (and after a fault).
    int peek() {
        if (position_ == filled_ && !refill()) return EOF;
        return static_cast<unsigned char>(buffer_[position_]);
    }
    int get() {
        const int c = peek();
        if (c == EOF) return EOF;
        ++position_;
        if (c == '\n') ++line_;
        return c;
    }

    // Records the first fault only; later ones follow from it.
    bool fail(long long line, std::string what) {
        if (!failed_) {
            failed_ = true;
            error_.line = line;
            error_.what = std::move(what);
        }
        return false;
    }

private:
    bool refill() {
        if (failed_ || file_ == nullptr) return false;
        position_ = 0;
        errno = 0;
        filled_ = std::fread(buffer_, 1, sizeof buffer_, file_);
        if (filled_ > 0) return true;
        if (std::ferror(file_)) fail(line_, std::string("cannot be read: ") + std::strerror(errno));
        return false;
    }

    TextDataError& error_;
    std::FILE* file_ = nullptr;
    char buffer_[1 << 16];
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    long long line_ = 1;
    bool failed_ = false;
};

bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The writer's 15 significant digits round the largest double,
// 1.7976931348623157e308, up to 1.79769313486232e+308, beyond it: a value
// between the two (either sign) is that double as written, and is read back
// as it. Beyond 1.79769313486232e+308 no double was written, and the value is
// out of range. The test needs a long double of wider range than double (as
// on x86); where there is none, such a value stays out of range.
bool roundedFromLargestDouble(const std::string& text, double& value) {
    if constexpr (std::numeric_limits<long double>::max_exponent >
                  std::numeric_limits<double>::max_exponent) {
        const long double read = std::strtold(text.c_str(), nullptr);
        static const long double writtenLargest = std::strtold("1.79769313486232e308", nullptr);
        if (std::isfinite(read) && std::fabs(read) <= writtenLargest) {
            value = std::signbit(read) ? -std::numeric_limits<double>::max()
                                       : std::numeric_limits<double>::max();
            return true;
        }
    }
    return false;
}

// A double as the writer writes it and as a stream would read it: an optional
// sign, then digits with a point and an exponent, or nan, inf, infinity.
// Returns the characters used, 0 when text does not start with a number;
// outOfRange is set for a value beyond the range of double.
std::size_t parseDouble(std::string_view text, double& value, bool& outOfRange) {
    outOfRange = false;
    std::size_t offset = 0;
    if (!text.empty() && text[0] == '+') {
        offset = 1;
        if (text.size() > 1 && text[1] == '-') return 0;
    }
    const char* first = text.data() + offset;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::invalid_argument) return 0;
    if (ec == std::errc::result_out_of_range) {
        // Values below the normal range are read as the C library reads them;
        // only a value beyond the largest double is out of range.
        const std::string copy(first, end);
        value = std::strtod(copy.c_str(), nullptr);
        if (std::isinf(value)) outOfRange = !roundedFromLargestDouble(copy, value);
    }
    return static_cast<std::size_t>(end - text.data());
}

// An int as a stream reads it: an optional sign and decimal digits.
std::size_t parseInt(std::string_view text, int& value, bool& outOfRange) {
    outOfRange = false;
    std::size_t offset = 0;
    if (!text.empty() && text[0] == '+') {
        offset = 1;
        if (text.size() > 1 && text[1] == '-') return 0;
    }
    const char* first = text.data() + offset;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value, 10);
    if (ec == std::errc::invalid_argument) return 0;
    if (ec == std::errc::result_out_of_range) outOfRange = true;
    return static_cast<std::size_t>(end - text.data());
}

// ---------------------------------------------------------------- lenient

// Fields as a stream extracts them: white space (newlines included) before a
// field is skipped, a field ends at the first character that cannot continue
// its number, and the next field starts right there.
class FieldReader {
public:
    explicit FieldReader(CharSource& source) : source_(source) {}

    enum class Result { ok, endOfFile, notANumber, outOfRange };

    Result readDouble(double& value) {
        return read([&](std::string_view text, bool& range) { return parseDouble(text, value, range); });
    }
    Result readInt(int& value) {
        return read([&](std::string_view text, bool& range) { return parseInt(text, value, range); });
    }

    // Line where the last field read (or tried) began.
    long long fieldLine() const { return fieldLine_; }
    // Whether the last number read ran up to the end of the file, so that the
    // file may have been cut inside it.
    bool endedAtEndOfFile() { return pending_.empty() && source_.peek() == EOF; }

    void skipRestOfLine() {
        pending_.clear();
        for (int c = source_.get(); c != EOF && c != '\n'; c = source_.get()) {
        }
    }

private:
    // Longer runs of characters without a blank are no number the writer
    // writes; the cap keeps a damaged file from filling memory.
    static constexpr std::size_t runLimit = 4096;

    template <class Parse>
    Result read(Parse parse) {
        if (pending_.empty()) {
            int c = source_.peek();
            while (c != EOF && isBlank(c)) {
                source_.get();
                c = source_.peek();
            }
            fieldLine_ = source_.line();
            if (c == EOF) return Result::endOfFile;
            while (c != EOF && !isBlank(c) && pending_.size() < runLimit) {
                pending_ += static_cast<char>(source_.get());
                c = source_.peek();
            }
            runContinues_ = c != EOF && !isBlank(c);
        } else {
            fieldLine_ = source_.line();
        }
        bool outOfRange = false;
        const std::size_t used = parse(std::string_view(pending_), outOfRange);
        if (used == 0) return Result::notANumber;
        if (outOfRange) return Result::outOfRange;
        if (used == pending_.size() && runContinues_) return Result::outOfRange;
        pending_.erase(0, used);
        return Result::ok;
    }

    CharSource& source_;
    std::string pending_;  // the rest of the current run of non-blank characters
    bool runContinues_ = false;
    long long fieldLine_ = 1;
};

const char* fieldName(int index) {
    static const char* const names[] = {"x", "y", "p", "q"};
    return names[index];
}

std::string countText(long long k, long long n) {
    return std::to_string(k) + " of its " + std::to_string(n) + " boundary records";
}

}  // namespace

bool readBoundaryBlock(const std::string& fileName,
                       const std::function<void(const BoundaryRecord&)>& visit,
                       TextDataError& error) {
    CharSource source(fileName, error);
    if (!source.ok()) return false;

    // The viewport lines and the boundary header are not read.
    for (int skipped = 0; skipped < 3; ++skipped) {
        for (int c = source.get(); c != EOF && c != '\n'; c = source.get()) {
        }
    }
    FieldReader fields(source);
    int count = 0;
    // An unreadable count stands for no records, as it always has.
    if (fields.readInt(count) != FieldReader::Result::ok) return source.ok();
    fields.skipRestOfLine();

    for (int index = 0; index < count; ++index) {
        BoundaryRecord record;
        double* doubles[] = {&record.x, &record.y};
        int* ints[] = {&record.p, &record.q};
        for (int field = 0; field < 4; ++field) {
            const FieldReader::Result result =
                field < 2 ? fields.readDouble(*doubles[field]) : fields.readInt(*ints[field - 2]);
            if (!source.ok()) return false;
            if (field == 0) record.line = fields.fieldLine();
            switch (result) {
                case FieldReader::Result::ok:
                    break;
                case FieldReader::Result::endOfFile:
                    if (field == 0) {
                        return source.fail(source.line(), "the file ends after " +
                                                              countText(index, count) +
                                                              " (it is cut short)");
                    }
                    return source.fail(source.line(), "the file ends inside boundary record " +
                                                          std::to_string(index + 1) + " of " +
                                                          std::to_string(count) +
                                                          " (it is cut short)");
                case FieldReader::Result::notANumber:
                    return source.fail(fields.fieldLine(),
                                       std::string("boundary record ") + std::to_string(index + 1) +
                                           " of " + std::to_string(count) + ": " +
                                           fieldName(field) + " is not a number");
                case FieldReader::Result::outOfRange:
                    return source.fail(fields.fieldLine(),
                                       std::string("boundary record ") + std::to_string(index + 1) +
                                           " of " + std::to_string(count) + ": " +
                                           fieldName(field) + " is out of range");
            }
        }
        // The writer ends every line; a last number that runs into the end of
        // the file may have lost digits (1 37 cut to 1 3).
        if (fields.endedAtEndOfFile()) {
            return source.fail(source.line(), "the file ends inside boundary record " +
                                                  std::to_string(index + 1) + " of " +
                                                  std::to_string(count) + " (it is cut short)");
        }
        fields.skipRestOfLine();
        if (!source.ok()) return false;
        visit(record);
    }
    return source.ok();
}

// ---------------------------------------------------------------- strict

namespace {

constexpr std::string_view viewportHeader = "Viewport (left bottom right top)";
constexpr std::string_view boundaryHeader = "Boundary (x y p q)";
constexpr std::string_view positiveHeader =
    "pray - Positive Rays (x y) or (newray n p q) with n number of ray points";
constexpr std::string_view negativeHeader =
    "nray - Negative Rays (x y) or (newray n p q) with n number of ray points";

// Whole lines, each of which must end with a newline.
class LineSource {
public:
    explicit LineSource(CharSource& source) : source_(source) {}

    // False at the end of the file or after a fault (recorded in the source).
    bool next(std::string& line) {
        line.clear();
        lineNumber_ = source_.line();
        int c = source_.get();
        if (c == EOF) return false;
        while (c != '\n') {
            if (line.size() >= lineLimit) {
                return source_.fail(lineNumber_, "the line is far longer than any the writer writes");
            }
            line += static_cast<char>(c);
            c = source_.get();
            if (c == EOF) {
                if (!source_.ok()) return false;
                return source_.fail(lineNumber_, "the last line has no newline (the file is cut short)");
            }
        }
        return true;
    }
    long long lineNumber() const { return lineNumber_; }
    bool ok() const { return source_.ok(); }
    bool fail(const std::string& what) { return source_.fail(lineNumber_, what); }
    bool failAtEnd(const std::string& what) { return source_.fail(source_.line(), what); }

private:
    static constexpr std::size_t lineLimit = 1 << 20;
    CharSource& source_;
    long long lineNumber_ = 1;
};

// Splits text at each separator; no field may be empty.
bool splitFields(std::string_view text, char separator, std::string_view* fields, int count) {
    for (int index = 0; index < count; ++index) {
        const std::size_t stop = index + 1 < count ? text.find(separator) : text.size();
        if (stop == std::string_view::npos || stop == 0) return false;
        fields[index] = text.substr(0, stop);
        text.remove_prefix(index + 1 < count ? stop + 1 : stop);
    }
    return true;
}

bool wholeDouble(std::string_view text, double& value) {
    if (text.empty() || text[0] == '+') return false;
    bool outOfRange = false;
    return parseDouble(text, value, outOfRange) == text.size() && !outOfRange;
}

bool wholeInt(std::string_view text, int& value) {
    if (text.empty() || text[0] == '+') return false;
    bool outOfRange = false;
    return parseInt(text, value, outOfRange) == text.size() && !outOfRange;
}

// "<count><suffix>" with a count of at least zero.
bool countLine(std::string_view line, std::string_view suffix, int& count) {
    if (line.size() <= suffix.size() || line.substr(line.size() - suffix.size()) != suffix) {
        return false;
    }
    return wholeInt(line.substr(0, line.size() - suffix.size()), count) && count >= 0;
}

bool pointLine(std::string_view line, RayPointRecord& point) {
    std::string_view fields[2];
    if (std::count(line.begin(), line.end(), ' ') != 1 || !splitFields(line, ' ', fields, 2) ||
        !wholeDouble(fields[0], point.x) || !wholeDouble(fields[1], point.y)) {
        return false;
    }
    point.xText = fields[0];
    point.yText = fields[1];
    return true;
}

bool readRaySection(LineSource& lines, std::string& line, RaySection& section, int minimumPoints,
                    const char* name) {
    section.present = true;
    section.headerLine = lines.lineNumber();
    if (!lines.next(line)) {
        return lines.ok() && lines.failAtEnd(std::string("the file ends in the ") + name +
                                             " ray section, before its count");
    }
    if (!countLine(line, " rays in total", section.announcedCount)) {
        return lines.fail("expected \"<count> rays in total\"");
    }
    while (true) {
        if (!lines.next(line)) {
            return lines.ok() && lines.failAtEnd("the file ends before its last line \"end\"");
        }
        if (line.rfind("newray ", 0) != 0) return true;
        RayBlock block;
        block.line = lines.lineNumber();
        std::string_view fields[3];
        const std::string_view rest = std::string_view(line).substr(7);
        if (std::count(rest.begin(), rest.end(), ' ') != 2 || !splitFields(rest, ' ', fields, 3) ||
            !wholeInt(fields[0], block.n) || !wholeInt(fields[1], block.p) ||
            !wholeInt(fields[2], block.q)) {
            return lines.fail("expected \"newray n p q\"");
        }
        if (block.n < minimumPoints) {
            return lines.fail("a " + std::string(name) + " ray block needs at least " +
                              std::to_string(minimumPoints) + " point lines, not " +
                              std::to_string(block.n));
        }
        for (int index = 0; index < block.n; ++index) {
            RayPointRecord point;
            if (!lines.next(line)) {
                return lines.ok() &&
                       lines.failAtEnd("the file ends after " + std::to_string(index) + " of the " +
                                       std::to_string(block.n) + " points of the ray block of line " +
                                       std::to_string(block.line));
            }
            point.line = lines.lineNumber();
            if (!pointLine(line, point)) {
                return lines.fail("expected a ray point \"x y\" (point " + std::to_string(index + 1) +
                                  " of " + std::to_string(block.n) + " of the block of line " +
                                  std::to_string(block.line) + ")");
            }
            block.points.push_back(point);
        }
        section.blocks.push_back(std::move(block));
    }
}

}  // namespace

bool readTextDataFile(const std::string& fileName, TextDataFile& data, TextDataError& error) {
    data = TextDataFile{};
    CharSource source(fileName, error);
    if (!source.ok()) return false;
    LineSource lines(source);
    std::string line;

    const auto expectLine = [&](std::string_view wanted) {
        if (!lines.next(line)) {
            return lines.ok() &&
                   lines.failAtEnd("the file ends before the line \"" + std::string(wanted) + "\"");
        }
        if (line != wanted) return lines.fail("expected \"" + std::string(wanted) + "\"");
        return true;
    };

    if (!expectLine(viewportHeader)) return false;
    if (!lines.next(line)) {
        return lines.ok() && lines.failAtEnd("the file ends before the viewport values");
    }
    {
        std::string_view fields[4];
        if (std::count(line.begin(), line.end(), ',') != 3 || !splitFields(line, ',', fields, 4) ||
            !wholeDouble(fields[0], data.left) || !wholeDouble(fields[1], data.bottom) ||
            !wholeDouble(fields[2], data.right) || !wholeDouble(fields[3], data.top)) {
            return lines.fail("expected the viewport \"left,bottom,right,top\"");
        }
    }
    if (!expectLine(boundaryHeader)) return false;
    int count = 0;
    if (!lines.next(line)) {
        return lines.ok() && lines.failAtEnd("the file ends before the count of boundary records");
    }
    if (!countLine(line, " points in total", count)) {
        return lines.fail("expected \"<count> points in total\"");
    }
    for (int index = 0; index < count; ++index) {
        if (!lines.next(line)) {
            return lines.ok() && lines.failAtEnd("the file ends after " + countText(index, count));
        }
        BoundaryRecord record;
        record.line = lines.lineNumber();
        std::string_view fields[4];
        if (std::count(line.begin(), line.end(), ' ') != 3 || !splitFields(line, ' ', fields, 4) ||
            !wholeDouble(fields[0], record.x) || !wholeDouble(fields[1], record.y) ||
            !wholeInt(fields[2], record.p) || !wholeInt(fields[3], record.q)) {
            return lines.fail("expected boundary record " + std::to_string(index + 1) + " of " +
                              std::to_string(count) + " as \"x y p q\"");
        }
        record.xText = fields[0];
        record.yText = fields[1];
        data.boundary.push_back(std::move(record));
    }

    if (!lines.next(line)) {
        return lines.ok() && lines.failAtEnd("the file ends before its last line \"end\"");
    }
    if (line == positiveHeader) {
        if (!readRaySection(lines, line, data.positiveRays, 2, "positive")) return false;
    }
    if (line == negativeHeader) {
        if (!readRaySection(lines, line, data.negativeRays, 1, "negative")) return false;
    }
    if (line != "end") {
        if (line == positiveHeader && data.negativeRays.present) {
            return lines.fail("the positive ray section comes after the negative one");
        }
        return lines.fail("expected a ray section or the last line \"end\"");
    }
    data.endLine = lines.lineNumber();
    if (lines.next(line) || !lines.ok()) {
        return lines.ok() && lines.fail("text after the last line \"end\"");
    }
    return true;
}

}  // namespace corvane
