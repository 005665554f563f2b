#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"

// The three Mathematica files of one run, read with a small parser of
// Mathematica's list syntax, must have the nesting their readers rely on
// and hold the same cusps, rays and counts as the text file of that run.

namespace {

// A parsed expression: a list of expressions, or one atom (a number, a
// complex number a+I*b or a fraction p/q) kept as its text.
struct Expr {
    bool isList = false;
    std::string atom;
    std::vector<Expr> items;
};

class ListParser {
public:
    explicit ListParser(std::string text) : text_(std::move(text)) {}

    // "symbol = expr;" followed by nothing but white space.
    Expr assignment(const std::string& symbol) {
        skipBlanks();
        expectWord(symbol);
        expect('=');
        Expr value = expression();
        expect(';');
        skipBlanks();
        if (at_ != text_.size()) fail("text after the assignment");
        return value;
    }

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    Expr expression() {
        skipBlanks();
        Expr e;
        if (peek() == '{') {
            ++at_;
            e.isList = true;
            skipBlanks();
            if (peek() == '}') {
                ++at_;
                return e;
            }
            while (!failed()) {
                e.items.push_back(expression());
                skipBlanks();
                if (peek() == ',') {
                    ++at_;
                } else {
                    expect('}');
                    break;
                }
            }
            return e;
        }
        const std::size_t begin = at_;
        while (at_ < text_.size() && std::string("{},; \n\t").find(text_[at_]) == std::string::npos) {
            ++at_;
        }
        e.atom = text_.substr(begin, at_ - begin);
        if (e.atom.empty()) fail("an empty element");
        return e;
    }

    void skipBlanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void expect(char c) {
        skipBlanks();
        if (peek() != c) {
            fail(std::string("expected '") + c + "'");
            return;
        }
        ++at_;
    }
    void expectWord(const std::string& word) {
        if (text_.compare(at_, word.size(), word) != 0) fail("expected " + word);
        at_ += word.size();
    }
    void fail(const std::string& what) {
        if (error_.empty()) error_ = what + " at offset " + std::to_string(at_);
        at_ = text_.size();
    }

    std::string text_;
    std::size_t at_ = 0;
    std::string error_;
};

bool isDigits(const std::string& text, std::size_t begin, std::size_t end) {
    if (begin >= end) return false;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// -?digits(.digits)?(*10^[+-]ddd)?, the form the program writes.
bool isReal(const std::string& text) {
    std::size_t end = text.size();
    const std::size_t power = text.find("*10^");
    if (power != std::string::npos) {
        if (text.size() != power + 8 || (text[power + 4] != '+' && text[power + 4] != '-') ||
            !isDigits(text, power + 5, power + 8)) {
            return false;
        }
        end = power;
    }
    const std::size_t begin = !text.empty() && text[0] == '-' ? 1 : 0;
    const std::size_t point = text.find('.', begin);
    if (point == std::string::npos || point > end) return isDigits(text, begin, end);
    return isDigits(text, begin, point) && isDigits(text, point + 1, end);
}

// A Mathematica real as a double: mantissa times ten to the exponent, the
// way Mathematica itself reads 1.5*10^-005.
double realValue(const std::string& text) {
    EXPECT_TRUE(isReal(text)) << text;
    const std::size_t star = text.find("*10^");
    if (star == std::string::npos) return std::strtod(text.c_str(), nullptr);
    return std::strtod((text.substr(0, star) + "e" + text.substr(star + 4)).c_str(), nullptr);
}

struct Point {
    double x, y;
    bool operator==(const Point&) const = default;
};

Point complexValue(const Expr& e) {
    EXPECT_FALSE(e.isList);
    const std::size_t plus = e.atom.find("+I*");
    if (plus == std::string::npos || !isReal(e.atom.substr(0, plus)) ||
        !isReal(e.atom.substr(plus + 3))) {
        ADD_FAILURE() << "not a complex number: " << e.atom;
        return {0, 0};
    }
    return {realValue(e.atom.substr(0, plus)), realValue(e.atom.substr(plus + 3))};
}

std::string fractionValue(const Expr& e) {
    EXPECT_FALSE(e.isList);
    const std::size_t slash = e.atom.find('/');
    EXPECT_TRUE(slash != std::string::npos && isDigits(e.atom, 0, slash) &&
                isDigits(e.atom, slash + 1, e.atom.size()))
        << e.atom;
    return e.atom;
}

Expr parseFile(const std::filesystem::path& path, const std::string& symbol) {
    ListParser parser(readFile(path));
    Expr value = parser.assignment(symbol);
    EXPECT_FALSE(parser.failed()) << path << ": " << parser.error();
    return value;
}

// What the text file of the run holds.
struct TextRecord {
    std::vector<double> viewport;
    std::vector<std::pair<std::string, Point>> cusps;
    struct Ray {
        std::string fraction;
        std::vector<Point> points;
    };
    std::vector<Ray> positive, negative;
};

TextRecord readTextFile(const std::filesystem::path& path) {
    TextRecord record;
    const auto lines = splitLines(readFile(path));
    std::istringstream viewport(lines.at(1));
    std::string number;
    while (std::getline(viewport, number, ',')) record.viewport.push_back(std::stod(number));
    const int count = std::stoi(lines.at(3));
    std::size_t at = 4;
    for (int i = 0; i < count; ++i, ++at) {
        std::istringstream in(lines.at(at));
        Point point;
        int p, q;
        in >> point.x >> point.y >> p >> q;
        record.cusps.emplace_back(std::to_string(p) + "/" + std::to_string(q), point);
    }
    std::vector<TextRecord::Ray>* section = nullptr;
    for (; at < lines.size(); ++at) {
        const std::string& line = lines[at];
        if (line.rfind("pray - ", 0) == 0) section = &record.positive;
        if (line.rfind("nray - ", 0) == 0) section = &record.negative;
        if (line.rfind("newray ", 0) != 0) continue;
        std::istringstream in(line.substr(7));
        int n, p, q;
        in >> n >> p >> q;
        TextRecord::Ray ray{std::to_string(p) + "/" + std::to_string(q), {}};
        for (int k = 0; k < n; ++k) {
            std::istringstream pointLine(lines.at(++at));
            Point point;
            pointLine >> point.x >> point.y;
            ray.points.push_back(point);
        }
        section->push_back(ray);
    }
    return record;
}

class OneRun : public ::testing::Test {
protected:
    void run(const std::vector<std::string>& rayOptions) {
        std::vector<std::string> args = {"-qmax", "7", "-rayqmax", "4", "-icasteps", "5",
                                         "-text", "run.txt", "-mathematica", "run.m",
                                         "-tda", "run.tda", "-ica", "run.ica"};
        args.insert(args.end(), rayOptions.begin(), rayOptions.end());
        ASSERT_EQ(runBinary(args, dir).status, 0);
        text = readTextFile(dir / "run.txt");
        ASSERT_EQ(text.cusps.size(), 18u);  // 0/1 and the 17 terms of order 7 below 1
    }

    // Each ray of a section: {p/q, {cusp, points...}}, in the text file's order.
    void expectRaySection(const Expr& section, const std::vector<TextRecord::Ray>& rays,
                          bool textHoldsCusp) {
        ASSERT_TRUE(section.isList);
        ASSERT_EQ(section.items.size(), rays.size());
        for (std::size_t i = 0; i < rays.size(); ++i) {
            const Expr& ray = section.items[i];
            ASSERT_TRUE(ray.isList);
            ASSERT_EQ(ray.items.size(), 2u);
            EXPECT_EQ(fractionValue(ray.items[0]), rays[i].fraction);
            const Expr& points = ray.items[1];
            ASSERT_TRUE(points.isList);
            std::vector<Point> expected = rays[i].points;
            if (!textHoldsCusp) {
                for (const auto& [fraction, cusp] : text.cusps) {
                    if (fraction == rays[i].fraction) expected.insert(expected.begin(), cusp);
                }
            }
            ASSERT_EQ(points.items.size(), expected.size()) << rays[i].fraction;
            for (std::size_t k = 0; k < expected.size(); ++k) {
                EXPECT_EQ(complexValue(points.items[k]), expected[k]);
            }
        }
    }

    ScratchDirectory dir;
    TextRecord text;
};

TEST_F(OneRun, MaskitbdyHoldsTheTextFilesViewportCuspsAndRays) {
    run({});
    const Expr all = parseFile(dir / "run.m", "maskitbdy");
    ASSERT_TRUE(all.isList);
    ASSERT_EQ(all.items.size(), 4u);

    const Expr& viewport = all.items[0];
    ASSERT_EQ(viewport.items.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(realValue(viewport.items[i].atom), text.viewport[i]);
    }

    const Expr& boundary = all.items[1];
    ASSERT_EQ(boundary.items.size(), text.cusps.size());
    for (std::size_t i = 0; i < text.cusps.size(); ++i) {
        const Expr& cusp = boundary.items[i];
        ASSERT_EQ(cusp.items.size(), 2u);
        EXPECT_EQ(complexValue(cusp.items[0]), text.cusps[i].second);
        EXPECT_EQ(fractionValue(cusp.items[1]), text.cusps[i].first);
    }

    // The denominators up to 4 strictly between 0 and 1: 1/4, 1/3, 1/2, 2/3, 3/4.
    EXPECT_EQ(text.positive.size(), 5u);
    EXPECT_EQ(text.negative.size(), 5u);
    expectRaySection(all.items[2], text.positive, true);
    expectRaySection(all.items[3], text.negative, false);
}

TEST_F(OneRun, MaskitbdyWithoutRaysHasViewportAndBoundaryOnly) {
    run({"-notpray", "-notnray"});
    const Expr all = parseFile(dir / "run.m", "maskitbdy");
    ASSERT_EQ(all.items.size(), 2u);
    EXPECT_EQ(all.items[1].items.size(), text.cusps.size());
}

TEST_F(OneRun, TracederivativesHasOneEntryPerCusp) {
    run({});
    const Expr all = parseFile(dir / "run.tda", "tracederivatives");
    ASSERT_TRUE(all.isList);
    ASSERT_EQ(all.items.size(), text.cusps.size());
    for (std::size_t i = 0; i < text.cusps.size(); ++i) {
        const Expr& entry = all.items[i];
        ASSERT_EQ(entry.items.size(), 2u);
        EXPECT_EQ(fractionValue(entry.items[0]), text.cusps[i].first);
        complexValue(entry.items[1]);
    }
    // tr W_{0/1} = -i mu has the derivative -i.
    const Point first = complexValue(all.items[0].items[1]);
    EXPECT_NEAR(first.x, 0.0, 1e-7);
    EXPECT_NEAR(first.y, -1.0, 1e-7);
}

TEST_F(OneRun, ImagecirclesHasOneCircleOfIcastepsPointsPerCusp) {
    run({});
    const Expr all = parseFile(dir / "run.ica", "imagecircles");
    ASSERT_TRUE(all.isList);
    ASSERT_EQ(all.items.size(), text.cusps.size());
    for (std::size_t i = 0; i < text.cusps.size(); ++i) {
        const Expr& circle = all.items[i];
        ASSERT_EQ(circle.items.size(), 2u);
        EXPECT_EQ(fractionValue(circle.items[0]), text.cusps[i].first);
        ASSERT_TRUE(circle.items[1].isList);
        ASSERT_EQ(circle.items[1].items.size(), 5u);
        for (const Expr& sample : circle.items[1].items) complexValue(sample);
    }
}

// Rays of thousands of points and circles of thousands of samples are
// written a stretch at a time: the stretches must join into the same nesting,
// with every point in its place, on all CPUs and on one.
TEST_F(OneRun, LongRaysAndCirclesAreWrittenWhole) {
    const std::vector<std::string> args = {"-qmax", "3", "-rayqmax", "3", "-minacc", "0.0005",
                                           "-maxacc", "0.0005", "-icasteps", "9001",
                                           "-text", "run.txt", "-mathematica", "run.m",
                                           "-ica", "run.ica"};
    ASSERT_EQ(runBinary(args, dir).status, 0);
    text = readTextFile(dir / "run.txt");
    ASSERT_EQ(text.cusps.size(), 4u);
    ASSERT_EQ(text.positive.size(), 3u);
    ASSERT_EQ(text.negative.size(), 3u);
    std::size_t rayLines = 0;
    for (const auto* section : {&text.positive, &text.negative}) {
        for (const TextRecord::Ray& ray : *section) {
            EXPECT_GT(ray.points.size(), 500u) << ray.fraction;
            rayLines += 1 + ray.points.size();
        }
    }
    // Every line is one of the layout's: nothing lost or doubled where a ray
    // was cut.
    const auto lines = splitLines(readFile(dir / "run.txt"));
    EXPECT_EQ(lines.size(), 4 + text.cusps.size() + 2 + 2 + rayLines + 1);
    EXPECT_EQ(lines.back(), "end");

    const Expr all = parseFile(dir / "run.m", "maskitbdy");
    ASSERT_EQ(all.items.size(), 4u);
    expectRaySection(all.items[2], text.positive, true);
    expectRaySection(all.items[3], text.negative, false);

    const Expr circles = parseFile(dir / "run.ica", "imagecircles");
    ASSERT_EQ(circles.items.size(), text.cusps.size());
    for (std::size_t i = 0; i < circles.items.size(); ++i) {
        EXPECT_EQ(fractionValue(circles.items[i].items.at(0)), text.cusps[i].first);
        const Expr& samples = circles.items[i].items.at(1);
        ASSERT_EQ(samples.items.size(), 9001u);
        // The trace carries the circle nearly onto the circle of radius 1
        // about 2 (the default icaeps).
        for (const Expr& sample : samples.items) {
            const Point w = complexValue(sample);
            ASSERT_NEAR(std::hypot(w.x - 2.0, w.y), 1.0, 0.15);
        }
    }

    // One CPU formats every chunk in turn on the calling thread.
    ScratchDirectory alone;
    ASSERT_EQ(runBinary(args, alone, onCpus(1)).status, 0);
    for (const char* name : {"run.txt", "run.m", "run.ica"}) {
        EXPECT_TRUE(readFile(alone / name) == readFile(dir / name)) << name << " differs";
    }
}

// The text file's viewport is the cusps' bounding box widened about its
// centre to the aspect ratio, worked out here from the file's own cusps, and
// the very numbers of the Mathematica file's viewport.
TEST_F(OneRun, TextViewportIsTheCuspsBoxAtTheAspectRatio) {
    const double ar = 1.7;
    run({"-ar", "1.7"});
    ASSERT_EQ(text.viewport.size(), 4u);
    double left = text.cusps[0].second.x, right = left;
    double bottom = text.cusps[0].second.y, top = bottom;
    for (const auto& [fraction, cusp] : text.cusps) {
        left = std::min(left, cusp.x);
        right = std::max(right, cusp.x);
        bottom = std::min(bottom, cusp.y);
        top = std::max(top, cusp.y);
    }
    const double ratio = (right - left) / (top - bottom);
    if (ratio < ar) {
        const double half = (right - left) / 2 * (ar / ratio);
        const double centre = (left + right) / 2;
        left = centre - half;
        right = centre + half;
    } else {
        const double half = (top - bottom) / 2 * (ratio / ar);
        const double centre = (bottom + top) / 2;
        bottom = centre - half;
        top = centre + half;
    }
    // The cusps are read back to fifteen digits, so the box is known to a few
    // units in the fifteenth.
    const double expected[] = {left, bottom, right, top};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(text.viewport[i], expected[i], 1e-14) << i;
    EXPECT_NEAR((text.viewport[2] - text.viewport[0]) / (text.viewport[3] - text.viewport[1]), ar, 1e-13);

    const Expr all = parseFile(dir / "run.m", "maskitbdy");
    ASSERT_TRUE(all.isList);
    ASSERT_FALSE(all.items.empty());
    ASSERT_EQ(all.items[0].items.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(realValue(all.items[0].items[i].atom), text.viewport[i]) << i;
}

// The console's "Results: Min = A, Max = B" line holds the smallest and the
// largest distance from 2 of the image points that the same run's image
// circle file lists, in the console's six significant digits.
TEST_F(OneRun, ConsoleMinAndMaxAreTheImageCircleFilesExtremes) {
    const BinaryRun console = runBinary({"-qmax", "7", "-icaeps", "0.3", "-icasteps", "9",
                                         "-notpray", "-notnray", "-ica", "run.ica"},
                                        dir);
    ASSERT_EQ(console.status, 0) << console.err;
    const Expr all = parseFile(dir / "run.ica", "imagecircles");
    ASSERT_TRUE(all.isList);
    ASSERT_EQ(all.items.size(), 18u);
    double smallest = INFINITY, largest = 0;
    for (const Expr& circle : all.items) {
        ASSERT_EQ(circle.items.size(), 2u);
        ASSERT_EQ(circle.items[1].items.size(), 9u);
        for (const Expr& sample : circle.items[1].items) {
            const Point w = complexValue(sample);
            smallest = std::min(smallest, std::hypot(w.x - 2.0, w.y));
            largest = std::max(largest, std::hypot(w.x - 2.0, w.y));
        }
    }
    // Near enough to 0.3 that the trace's linear part carries the circles,
    // and far enough apart that a swap of the two shows.
    EXPECT_NEAR(smallest, 0.3, 0.1);
    EXPECT_GT(largest / smallest, 1.0001);
    const std::string line = "Results: Min = " + printfG(smallest, 6) + ", Max = " + printfG(largest, 6);
    const auto lines = splitLines(console.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), line);
}

TEST(MathematicaListParser, NumberFormsOfTheProgram) {
    for (const std::string good : {"0", "-1.5", "2", "0.0001", "1.5*10^-005", "1*10^+015"}) {
        EXPECT_TRUE(isReal(good)) << good;
    }
    for (const std::string bad : {"", "-", "1.", ".5", "1e-5", "1*10^-5", "1*10^+0155", "1.5x"}) {
        EXPECT_FALSE(isReal(bad)) << bad;
    }
    EXPECT_EQ(realValue("1.5*10^-005"), 1.5e-5);
    EXPECT_EQ(complexValue(Expr{false, "1*10^+015+I*-2", {}}), (Point{1e15, -2}));
}

// The parser must refuse what Mathematica would not read as one assignment.
TEST(MathematicaListParser, RefusesBrokenText) {
    const struct {
        std::string text;
        bool ok;
    } cases[] = {
        {"x = {{1/2, {0+I*2, 1+I*-3}}};\n", true},
        {"x = {};", true},
        {"x = {{1/2, 3};", false},  // a list left open
        {"x = {1,,2};", false},     // an empty element
        {"x = {1}", false},         // no closing semicolon
        {"x = {1}; y", false},      // text after the assignment
        {"y = {1};", false},        // another symbol
    };
    for (const auto& c : cases) {
        ListParser parser(c.text);
        parser.assignment("x");
        EXPECT_EQ(!parser.failed(), c.ok) << c.text;
    }
}

}  // namespace
