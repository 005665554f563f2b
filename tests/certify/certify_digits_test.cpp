#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"

namespace {

struct DigitsLine {
    std::string pq, re, im, radius;
};

std::vector<DigitsLine> digitsLines(const std::string& text) {
    std::vector<DigitsLine> result;
    for (const auto& line : splitLines(text)) {
        std::istringstream in(line);
        std::string p, q;
        DigitsLine d;
        in >> p >> q >> d.re >> d.im >> d.radius;
        d.pq = p + "/" + q;
        result.push_back(d);
    }
    return result;
}

// A fixed-notation decimal rounded to `decimals` places, half away from zero,
// by hand on its digits.
std::string roundDecimal(const std::string& text, std::size_t decimals) {
    const std::size_t point = text.find('.');
    std::string digits = text.substr(0, point) + text.substr(point + 1);
    const std::size_t keep = point + decimals;
    const bool up = digits.at(keep) >= '5';
    digits.resize(keep);
    for (std::size_t i = digits.size(); up && i-- > 0;) {
        if (digits[i] == '-') break;
        if (digits[i] == '9') {
            digits[i] = '0';
            if (i == 0) digits.insert(0, "1");
        } else {
            ++digits[i];
            break;
        }
    }
    return digits.substr(0, digits.size() - decimals) + "." + digits.substr(digits.size() - decimals);
}

class CertifyDigits : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new ScratchDirectory;
        const BinaryRun run = runBinary({"-qmax", "12", "-notpray", "-notnray", "-text", "run.txt"}, *dir_);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    static void TearDownTestSuite() { delete dir_; }
    static ScratchDirectory* dir_;
};

ScratchDirectory* CertifyDigits::dir_ = nullptr;

// Computed afresh at 1000 digits, every cusp rounded to 60 digits must give
// the 60-digit run's text: both are the root correctly rounded.
TEST_F(CertifyDigits, AThousandDigitsRoundToTheSixtyDigitRun) {
    ASSERT_EQ(runCertifyBinary({"-digits", "1000", "-out", "d1000.txt", "run.txt"}, *dir_).status,
              0);
    ASSERT_EQ(runCertifyBinary({"-digits", "60", "-out", "d60.txt", "run.txt"}, *dir_).status, 0);
    const auto wide = digitsLines(readFile(*dir_ / "d1000.txt"));
    const auto narrow = digitsLines(readFile(*dir_ / "d60.txt"));
    ASSERT_EQ(wide.size(), narrow.size());
    ASSERT_EQ(wide.size(), 46u);  // 0/1 and the 45 fractions of order 12 below 1
    for (std::size_t i = 0; i < wide.size(); ++i) {
        EXPECT_EQ(wide[i].pq, narrow[i].pq);
        // The imaginary part of every cusp lies in [1, 2]: 999 and 59 decimals.
        ASSERT_EQ(wide[i].im.size(), 1001u) << wide[i].pq;
        EXPECT_EQ(roundDecimal(wide[i].re, 59), narrow[i].re) << wide[i].pq;
        EXPECT_EQ(roundDecimal(wide[i].im, 59), narrow[i].im) << wide[i].pq;
        // Below half a unit in the 999th decimal: under 5e-1000.
        if (wide[i].radius != "0") {
            const int exponent = std::stoi(wide[i].radius.substr(wide[i].radius.find('e') + 1));
            const double mantissa = std::stod(wide[i].radius.substr(0, wide[i].radius.find('e')));
            EXPECT_TRUE(exponent < -1000 || (exponent == -1000 && mantissa < 5.0)) << wide[i].radius;
        }
    }
}

// The digits agree with the cusps corvane wrote, to the 15 digits written.
TEST_F(CertifyDigits, AgreeWithTheDataFile) {
    ASSERT_EQ(runCertifyBinary({"-digits", "30", "-out", "d30.txt", "run.txt"}, *dir_).status, 0);
    const auto lines = splitLines(readFile(*dir_ / "run.txt"));
    const auto digits = digitsLines(readFile(*dir_ / "d30.txt"));
    ASSERT_EQ(digits.size(), std::stoul(lines.at(3)));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        std::istringstream record(lines.at(4 + i));
        double x = 0.0, y = 0.0;
        std::string p, q;
        record >> x >> y >> p >> q;
        EXPECT_EQ(digits[i].pq, p + "/" + q);
        EXPECT_NEAR(std::stod(digits[i].re), x, 1e-14) << digits[i].pq;
        EXPECT_NEAR(std::stod(digits[i].im), y, 1e-14) << digits[i].pq;
    }
}

// Mathematica's syntax: {{p/q, re + I*im, radius}, ...} one cusp a line; each
// real carries a precision mark equal to its significant digits, a zero its
// accuracy, and the radius an exponent written *^.
TEST_F(CertifyDigits, TheMathematicaListCarriesPrecisionMarks) {
    ASSERT_EQ(runCertifyBinary({"-digits", "40", "-out", "d40.txt", "-mathematica", "d40.m",
                                "run.txt"},
                               *dir_)
                  .status,
              0);
    const auto plain = digitsLines(readFile(*dir_ / "d40.txt"));
    const auto lines = splitLines(readFile(*dir_ / "d40.m"));
    ASSERT_EQ(lines.size(), plain.size());
    auto marked = [](const std::string& number) {
        if (number.find_first_not_of("0.") == std::string::npos) {
            return number.substr(0, 1) + "``" + std::to_string(number.size() - 2);
        }
        const std::string digits = number.substr(number.find_first_not_of("0.-"));
        std::size_t count = 0;
        for (const char c : digits) count += c != '.';
        return number + "`" + std::to_string(count);
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& d = plain[i];
        const std::string radius = d.radius == "0" ? "0"
                                                   : d.radius.substr(0, d.radius.find('e')) + "*^" +
                                                         std::to_string(std::stoi(d.radius.substr(d.radius.find('e') + 1)));
        const std::string entry = "{" + d.pq + ", " + marked(d.re) + " + I*" + marked(d.im) + ", " + radius + "}";
        const std::string expected = (i == 0 ? "{" : " ") + entry + (i + 1 == lines.size() ? "}" : ",");
        EXPECT_EQ(lines[i], expected);
    }
    EXPECT_EQ(lines.front().rfind("{{0/1, 0``39 + I*2.", 0), 0u) << lines.front();
}

// -cusp with -mathematica: the cusps from nothing as the same list, entry by
// entry the lines of standard output, a fraction that is no cusp as
// Indeterminate; the cusp of 1/2 is 1 + i sqrt 3, whose digits are known.
TEST(CertifyCuspList, TheCuspsFromNothingAsAMathematicaList) {
    ScratchDirectory dir;
    const BinaryRun run = runCertifyBinary(
        {"-cusp", "1/2", "-cusp", "3/7", "-cusp", "1/0", "-digits", "30", "-mathematica", "c.m"}, dir);
    EXPECT_EQ(run.status, 1) << run.err;  // 1/0 is not proved
    EXPECT_EQ(run.err, "");
    const auto out = splitLines(run.out);
    ASSERT_EQ(out.size(), 3u) << run.out;
    EXPECT_EQ(out[2], "1 0 not proved: not a fraction p/q with q >= 1 and 0 <= p <= q");
    const auto list = splitLines(readFile(dir / "c.m"));
    ASSERT_EQ(list.size(), 3u);
    const auto d = digitsLines(out[0] + "\n" + out[1]);
    // sqrt 3 = 1.732050807568877293527446341505872..., to 29 places.
    EXPECT_EQ(d[0].im, "1.73205080756887729352744634151");
    EXPECT_EQ(list[0], "{{1/2, " + d[0].re + "`30 + I*" + d[0].im + "`30, 4.2*^-30},");
    EXPECT_EQ(list[1].rfind(" {3/7, " + d[1].re + "`29 + I*" + d[1].im + "`30, ", 0), 0u) << list[1];
    EXPECT_EQ(list[2], " {1/0, Indeterminate, Infinity}}");
    EXPECT_EQ(d[0].radius, "4.2e-30");
}

}  // namespace
