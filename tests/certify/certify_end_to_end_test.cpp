#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "run_binary.hpp"
#include "test_support.hpp"
#include "version_text.hpp"

namespace {

// A text data file from the built corvane, as a user would make one.
void writeDataFile(const ScratchDirectory& dir, const std::vector<std::string>& args) {
    // ASSERT_EQ needs a function returning void and leaves this helper alone: the calling test
    // goes on after a failed run, already marked as failed.
    const BinaryRun run = runBinary(args, dir);
    ASSERT_EQ(run.status, 0) << run.err;
}

// The number of point lines of the file: its boundary records and the point
// lines of its ray blocks, counted from the file itself.
std::size_t pointLines(const std::string& text) {
    const auto lines = splitLines(text);
    // The fourth line reads "<count> points in total"; stoul takes the leading number and ignores
    // the words after it. The boundary records follow from index 4 on.
    const std::size_t cusps = std::stoul(lines.at(3));
    std::size_t rays = 0;
    for (std::size_t i = 4 + cusps; i < lines.size(); ++i) {
        // The word must start the line, since the headings of the ray sections also contain
        // "(newray n p q)". Headings, ray counts, coordinates and the final "end" are passed over.
        if (lines[i].rfind("newray ", 0) == 0) {
            // Seven characters skip "newray ", so "newray 2 3 100" adds 2 to the sum.
            std::istringstream in(lines[i].substr(7));
            std::size_t n = 0;
            in >> n;
            rays += n;
        }
    }
    return cusps + rays;
}

// The distance field of a report line "kind p q index distance claim".
double reportDistance(const std::string& line) {
    std::istringstream in(line);
    // The leading fields are read as text just to step over them. stod throws when the fifth field
    // does not start with a number, which fails the test that asked.
    std::string kind, p, q, index, distance;
    in >> kind >> p >> q >> index >> distance;
    return std::stod(distance);
}

// The distance field of every report line; fails the test on a line that is
// not proved.
std::vector<double> reportDistances(const std::string& report) {
    std::vector<double> distances;
    for (const auto& line : splitLines(report)) {
        // EXPECT rather than ASSERT, both because the function returns a value and so that a bad
        // run lists its unproved lines together.
        EXPECT_EQ(line.find("not proved"), std::string::npos) << line;
        distances.push_back(reportDistance(line));
    }
    return distances;
}

// Replaces the whole line that starts with prefix.
std::string replaceLine(const std::string& text, const std::string& prefix,
                        const std::string& replacement) {
    std::string result;
    bool done = false;
    for (const auto& line : splitLines(text)) {
        // The flag limits the change to the first match, so a later line with the same start stays
        // as it was and exactly one point of the file differs.
        if (!done && line.rfind(prefix, 0) == 0) {
            result += replacement + "\n";
            done = true;
        } else {
            result += line + "\n";
        }
    }
    // Without this check a prefix that matches nothing would hand back the data unchanged, and the
    // caller would test an intact file.
    EXPECT_TRUE(done) << "no line starts with " << prefix;
    return result;
}

// The boundary record of p/q, as a line prefix "x y p q" needs x and y: the
// record is found by its last two fields.
std::string recordOf(const std::string& text, const std::string& pq) {
    const auto lines = splitLines(text);
    const std::size_t cusps = std::stoul(lines.at(3));
    for (std::size_t i = 4; i < 4 + cusps; ++i) {
        const std::string& line = lines[i];
        // The character before the match must be a space, or a search for "3 34" would also accept
        // the record of 13/34. The size test comes first so that this character exists.
        if (line.size() > pq.size() && line.compare(line.size() - pq.size(), pq.size(), pq) == 0 &&
            line[line.size() - pq.size() - 1] == ' ') {
            return line;
        }
    }
    // A function returning a string cannot use ASSERT, so the failure is recorded and an empty
    // record returned.
    ADD_FAILURE() << "no record of " << pq;
    return "";
}

void writeText(const ScratchDirectory& dir, const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the whole text is in the file
    // before a child process opens it. Binary mode keeps the bytes as given.
    std::ofstream(dir / name, std::ios::binary) << text;
}

// One pair of runs. corvaneArgs must write run.txt, the name the test passes on, and certifyArgs
// must not be empty, because its first entry tells which claim is expected.
struct WholeRunCase {
    const char* name;
    std::vector<std::string> corvaneArgs;
    std::vector<std::string> certifyArgs;
};

class CertifyWholeRuns : public ::testing::TestWithParam<WholeRunCase> {};

TEST_P(CertifyWholeRuns, EveryCuspAndRayPointIsProvedWithin1e13) {
    ScratchDirectory dir;
    // Written before the case's own run because the zoom case takes its region from default.txt.
    // The directory is new for each case, so the file is made again each time.
    writeDataFile(dir, {"-text", "default.txt"});
    writeDataFile(dir, GetParam().corvaneArgs);
    std::vector<std::string> args = GetParam().certifyArgs;
    for (const char* arg : {"-tolerance", "1e-13", "-report", "report.txt", "run.txt"}) {
        args.emplace_back(arg);
    }
    const BinaryRun run = runCertifyBinary(args, dir);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nnot proved: 0\n"), std::string::npos) << run.out;
    // An argument list that starts with anything but -noidentify is expected to claim identity,
    // the stronger statement that a point is the cusp or ray point itself and not merely some
    // root.
    const bool identify = args.front() != "-noidentify";
    // The summary must not contain the wording of the other mode, so a run cannot mix the two
    // claims.
    EXPECT_EQ(run.out.find(identify ? "(a root)" : "identified"), std::string::npos) << run.out;
    for (const auto& line : splitLines(readFile(dir / "report.txt"))) {
        // The claim is the last word of a report line, whatever stands before it.
        EXPECT_EQ(line.substr(line.rfind(' ') + 1), identify ? "identified" : "root") << line;
    }

    const std::string data = readFile(dir / "run.txt");
    const auto distances = reportDistances(readFile(dir / "report.txt"));
    // As many distances as point lines in the data: a point that was dropped from the report would
    // otherwise go unnoticed.
    EXPECT_EQ(distances.size(), pointLines(data));
    for (const double d : distances) EXPECT_LE(d, 1e-13);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CertifyWholeRuns,
    // Identity (the default) for every cusp and ray point of the default
    // run; the zoom run's 160 denominators as roots only, for the time.
    ::testing::Values(WholeRunCase{"DefaultRunIdentified", {"-text", "run.txt"}, {"-identify"}},
                      WholeRunCase{"DefaultRun", {"-text", "run.txt"}, {"-noidentify"}},
                      WholeRunCase{"ZoomRun",
                                   {"-zoom", "default.txt:1/3,1/2", "-qmax", "160", "-rayqmax",
                                    "14", "-text", "run.txt"},
                                   {"-noidentify"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CertifyEndToEnd, ACuspMovedBy1e6IsNamedAndFails) {
    ScratchDirectory dir;
    writeDataFile(dir, {"-text", "run.txt", "-notpray", "-notnray"});
    const std::string data = readFile(dir / "run.txt");
    const std::string record = recordOf(data, "3 7");
    double x = 0.0, y = 0.0;
    ASSERT_EQ(std::sscanf(record.c_str(), "%lf %lf", &x, &y), 2);
    char moved[128];
    // Fifteen significant digits leave the shift of 1e-6 intact: y is about 1.64, so the last
    // digit written is worth 1e-14.
    std::snprintf(moved, sizeof moved, "%.15g %.15g 3 7", x, y + 1e-6);
    writeText(dir, "moved.txt", replaceLine(data, record, moved));

    // No -tolerance is given, so the default of 1e-12 applies, and a shift of 1e-6 is far above
    // it.
    const BinaryRun run = runCertifyBinary({"-noidentify", "-report", "report.txt", "moved.txt"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("not proved: 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  cusp 3/7 ("), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("above the tolerance"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("worst distance 1."), std::string::npos) << run.out;

    // The proven distance is about the move: the true cusp lies within 1e-14
    // of the written one, which the unmoved file proves.
    for (const auto& line : splitLines(readFile(dir / "report.txt"))) {
        if (line.rfind("cusp 3 7 ", 0) != 0) continue;
        const double distance = reportDistance(line);
        // The written cusp may itself be off by about 1e-14, so the distance can fall a little
        // short of 1e-6. The lower bound allows 1e-12 for that, the upper one 1 percent.
        EXPECT_GE(distance, 1e-6 * (1 - 1e-6));
        EXPECT_LE(distance, 1.01e-6);
    }
}

// Coordinates put in place of those of 1/2, kept as text because the program has to read them from
// the file.
struct NonFiniteCase {
    const char* name;
    const char* x;
    const char* y;
};

class CertifyNonFiniteCusps : public ::testing::TestWithParam<NonFiniteCase> {};

TEST_P(CertifyNonFiniteCusps, AreNotProvedAndFail) {
    ScratchDirectory dir;
    writeDataFile(dir, {"-text", "run.txt", "-notpray", "-notnray"});
    const std::string data = readFile(dir / "run.txt");
    const std::string record = recordOf(data, "1 2");
    writeText(dir, "bad.txt",
              replaceLine(data, record, std::string(GetParam().x) + " " + GetParam().y + " 1 2"));

    const BinaryRun run =
        runCertifyBinary({"-noidentify", "-report", "report.txt", "bad.txt"}, dir);
    // Status 1 and not 2: "nan" and "inf" are accepted as numbers by the reader and refused later
    // as points, unlike "2x" in the malformed files, which is an error of the file.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find("not proved: 1\n  cusp 1/2 (index "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("not a finite number"), std::string::npos) << run.out;
    const std::string report = readFile(dir / "report.txt");
    // The leading newline ties the match to the start of a line. It can be there because the
    // record of 0/1 comes before that of 1/2.
    EXPECT_NE(report.find("\ncusp 1 2 "), std::string::npos);
    EXPECT_NE(report.find(" not proved: the point is not a finite number\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Values, CertifyNonFiniteCusps,
                         ::testing::Values(NonFiniteCase{"NaN", "nan", "1.73205080756888"},
                                           NonFiniteCase{"MinusNaN", "1", "-nan"},
                                           NonFiniteCase{"Infinity", "inf", "1.73205080756888"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    const char* text;
    const char* message;  // after "corvane-certify: bad.txt, line "
};

// Files that break the data format in one place. The program must name the line, print nothing on
// standard output and leave no report behind.
class CertifyMalformedFiles : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(CertifyMalformedFiles, GetTheirLineAndExit2) {
    ScratchDirectory dir;
    writeText(dir, "bad.txt", GetParam().text);
    const BinaryRun run = runCertifyBinary({"-report", "report.txt", "bad.txt"}, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("corvane-certify: bad.txt, line ") + GetParam().message + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "report.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, CertifyMalformedFiles,
    ::testing::Values(
        MalformedCase{"Empty", "", "1: the file ends before the line \"Viewport (left bottom right top)\""},
        MalformedCase{"NotADataFile", "hello\n", "1: expected \"Viewport (left bottom right top)\""},
        MalformedCase{"BadViewport", "Viewport (left bottom right top)\n0,1,2\n",
                      "2: expected the viewport \"left,bottom,right,top\""},
        MalformedCase{"BadCount",
                      "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\nmany points in total\n",
                      "4: expected \"<count> points in total\""},
        MalformedCase{"TruncatedBoundary",
                      "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n3 points in total\n0 2 0 1\n",
                      "6: the file ends after 1 of its 3 boundary records"},
        MalformedCase{"CutMidLine",
                      "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n1 points in total\n0 2 0",
                      "5: the last line has no newline (the file is cut short)"},
        MalformedCase{"RecordWithText",
                      "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n1 points in total\n0 2x 0 1\nend\n",
                      "5: expected boundary record 1 of 1 as \"x y p q\""},
        MalformedCase{"MissingEnd",
                      "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n1 points in total\n0 2 0 1\n",
                      "6: the file ends before its last line \"end\""},
        MalformedCase{"TextAfterEnd",
                      "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n1 points in total\n0 2 0 1\nend\nmore\n",
                      "7: text after the last line \"end\""},
        MalformedCase{"ShortRay",
                      "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n0 points in total\n"
                      "nray - Negative Rays (x y) or (newray n p q) with n number of ray points\n1 rays in total\n"
                      "newray 2 1 2\n1 1.5\nend\n",
                      "9: expected a ray point \"x y\" (point 2 of 2 of the block of line 7)"},
        MalformedCase{"BadNewray",
                      "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n0 points in total\n"
                      "pray - Positive Rays (x y) or (newray n p q) with n number of ray points\n1 rays in total\n"
                      "newray two 1 2\nend\n",
                      "7: expected \"newray n p q\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CertifyEndToEnd, AFileThatCannotBeOpenedExits2) {
    ScratchDirectory dir;
    const BinaryRun run = runCertifyBinary({"missing.txt"}, dir);
    EXPECT_EQ(run.status, 2);
    // Only the start is compared, which leaves the rest of the message free.
    EXPECT_EQ(run.err.rfind("corvane-certify: missing.txt: cannot be opened", 0), 0u) << run.err;
}

// sqrt(3) to 80 digits, from the tables: the cusp of 1/2 is 1 + sqrt(3) i.
constexpr const char* sqrt3 =
    "1.7320508075688772935274463415058723669428052538103806280558069794519330169088";

TEST(CertifyEndToEnd, SixtyDigitsOfTheCuspOfOneHalf) {
    ScratchDirectory dir;
    writeDataFile(dir, {"-text", "run.txt", "-notpray", "-notnray"});
    // The data file is still checked in full here; -digits adds the two number files to that, and
    // status 0 covers both parts.
    const BinaryRun run = runCertifyBinary(
        {"-noidentify", "-digits", "60", "-out", "digits.txt", "-mathematica", "digits.m", "run.txt"},
        dir);
    EXPECT_EQ(run.status, 0) << run.out << run.err;

    // 60 significant digits: 59 after the point, the last one rounded. The
    // 61st digit of sqrt(3) is 6 and the 60th is 0, so rounding adds one to
    // the last digit without a carry.
    std::string im = std::string(sqrt3).substr(0, 61);
    // Index 61 is the 61st digit, since the decimal point takes one place: characters 0 to 60 are
    // "1", the point and 59 decimals. The two asserts stop the test if the constant is edited so
    // that adding one to the last digit is no longer the right rounding.
    ASSERT_EQ(std::string(sqrt3).at(61), '6');
    ASSERT_EQ(im.back(), '0');
    im.back() = '1';
    // The real part of this cusp is exactly 1, so its 59 decimals are zeros.
    const std::string re = "1." + std::string(59, '0');
    bool found = false;
    for (const auto& line : splitLines(readFile(dir / "digits.txt"))) {
        if (line.rfind("1 2 ", 0) != 0) continue;
        found = true;
        std::istringstream in(line.substr(4));
        std::string reText, imText, radius;
        in >> reText >> imText >> radius;
        EXPECT_EQ(reText, re);
        EXPECT_EQ(imText, im);
        // Half a unit in the 59th decimal: the radius has to be below this for the printed digits
        // to be the rounded ones.
        EXPECT_LT(std::stod(radius), 0.5e-59);
    }
    EXPECT_TRUE(found);
    const std::string mathematica = readFile(dir / "digits.m");
    // The mark `60 after a number is its precision in Mathematica's notation, here equal to the 60
    // significant digits printed.
    EXPECT_NE(mathematica.find("{1/2, " + re + "`60 + I*" + im + "`60, "), std::string::npos);
    EXPECT_EQ(mathematica.rfind("{{0/1, ", 0), 0u);
    // One brace closes the last entry and one the list, followed by the final newline.
    EXPECT_EQ(mathematica.substr(mathematica.size() - 3), "}}\n");
}

TEST(CertifyEndToEnd, TheReportIsTheSameWithOneThreadAndWithAll) {
    ScratchDirectory dir;
    // Order 120 with rays up to denominator 12 gives more than 5000 points, the size above which
    // the program reports progress.
    writeDataFile(dir, {"-text", "run.txt", "-qmax", "120", "-rayqmax", "12"});
    const BinaryRun one = runCertifyBinary(
        {"-noidentify", "-threads", "1", "-report", "one.txt", "run.txt"}, dir);
    // Without -threads the program picks the number itself. Seven is tried as well, as a count
    // that is unlikely to divide the points evenly.
    const BinaryRun all = runCertifyBinary({"-noidentify", "-report", "all.txt", "run.txt"}, dir);
    const BinaryRun seven = runCertifyBinary(
        {"-noidentify", "-threads", "7", "-report", "seven.txt", "run.txt"}, dir);
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(all.status, 0) << all.err;
    const std::string report = readFile(dir / "one.txt");
    EXPECT_EQ(splitLines(report).size(), pointLines(readFile(dir / "run.txt")));
    // The files are compared as whole texts, so the order of the lines must not depend on which
    // thread finished first.
    EXPECT_EQ(readFile(dir / "all.txt"), report);
    EXPECT_EQ(readFile(dir / "seven.txt"), report);
    EXPECT_EQ(all.out, one.out);
    EXPECT_EQ(seven.out, one.out);

    // Above 5000 points progress goes to standard error, one line a tenth
    // whatever the thread count.
    const std::size_t points = pointLines(readFile(dir / "run.txt"));
    ASSERT_GT(points, 5000u);
    for (const BinaryRun* run : {&one, &all, &seven}) {
        const auto lines = splitLines(run->err);
        // Nine lines stand for 10% to 90%; the end of the work gets no line of its own.
        ASSERT_EQ(lines.size(), 9u) << run->err;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // Index k gives 10 * (k + 1) percent, so the first line ends in "(10%)". The number of
            // points checked so far is not compared.
            const std::string tail = " of " + std::to_string(points) + " points (" +
                                     std::to_string(10 * (k + 1)) + "%)";
            EXPECT_EQ(lines[k].rfind("corvane-certify: checked ", 0), 0u) << lines[k];
            // Taking the smaller length keeps the start position from wrapping around on a line
            // shorter than the tail, where substr would throw instead of letting the check fail.
            EXPECT_EQ(lines[k].substr(lines[k].size() - std::min(lines[k].size(), tail.size())),
                      tail)
                << lines[k];
        }
    }
}

// A process that may start no thread at all (a user at its process limit)
// still proves every point, on the calling thread alone, with the same report.
TEST(CertifyEndToEnd, TheReportIsTheSameWhenNoThreadCanBeStarted) {
    // Only root may switch to another user, and the switch is needed because Linux does not hold
    // root to the process limit.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    ScratchDirectory dir;
    // The program runs below as a user who does not own the directory, yet it has to enter it and
    // create alone.txt there.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    writeDataFile(dir, {"-text", "run.txt", "-qmax", "40", "-rayqmax", "6"});
    // As the user nobody, with at most one process of that user: this one.
    // (The leak checker of a sanitizer build needs a thread of its own at exit.)
    const std::string limited =
        "ASAN_OPTIONS=detect_leaks=0 setpriv --reuid=65534 --regid=65534 --clear-groups "
        "prlimit --nproc=1:1 ";
    // A trial with the same prefix: it fails if a tool is missing or if the other user cannot
    // reach the program, and then the test is skipped, as neither says anything about the program.
    if (runCommand(limited + "test -x " + shellQuote(CORVANE_CERTIFY_BINARY), dir).status != 0) {
        GTEST_SKIP() << "setpriv or prlimit missing, or the program not readable by nobody";
    }
    const BinaryRun normal =
        runCertifyBinary({"-noidentify", "-threads", "4", "-report", "normal.txt", "run.txt"}, dir);
    // Four threads are asked for on purpose, so that the program has to try to start some and
    // carry on when it cannot.
    const BinaryRun alone = runCertifyBinary(
        {"-noidentify", "-threads", "4", "-report", "alone.txt", "run.txt"}, dir, limited);
    ASSERT_EQ(normal.status, 0) << normal.err;
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.out, normal.out);
    const std::string report = readFile(dir / "normal.txt");
    EXPECT_EQ(splitLines(report).size(), pointLines(readFile(dir / "run.txt")));
    EXPECT_EQ(readFile(dir / "alone.txt"), report);
}

// message is the part of the error between the program name and the closing hint to -h, which the
// test adds itself.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class CertifyUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CertifyUsage, IsRefusedWithExit2) {
    ScratchDirectory dir;
    // The directory is empty, so a.txt does not exist. That the complaint is about the options
    // shows they are checked before the data file is opened.
    const BinaryRun run = runCertifyBinary(GetParam().args, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("corvane-certify: ") + GetParam().message +
                           " (corvane-certify -h lists the options)\n");
}

INSTANTIATE_TEST_SUITE_P(
    Options, CertifyUsage,
    ::testing::Values(
        UsageCase{"NoFile", {}, "no data file given"},
        UsageCase{"TwoFiles", {"a.txt", "b.txt"}, "more than one data file: b.txt"},
        UsageCase{"UnknownOption", {"-fast", "1", "a.txt"}, "unknown option -fast"},
        UsageCase{"MissingValue", {"a.txt", "-report"}, "-report needs a value"},
        UsageCase{"ZeroTolerance", {"-tolerance", "0", "a.txt"},
                  "-tolerance needs a positive number, not '0'"},
        UsageCase{"TextTolerance", {"-tolerance", "1e-12x", "a.txt"},
                  "-tolerance needs a positive number, not '1e-12x'"},
        UsageCase{"ZeroDigits", {"-digits", "0", "-out", "d.txt", "a.txt"},
                  "-digits needs a whole number from 1 to 100000, not '0'"},
        UsageCase{"DigitsWithoutFile", {"-digits", "30", "a.txt"},
                  "-digits needs -out FILE or -mathematica FILE"},
        UsageCase{"OutWithoutDigits", {"-out", "d.txt", "a.txt"}, "-out and -mathematica need -digits N"},
        UsageCase{"ZeroThreads", {"-threads", "0", "a.txt"},
                  "-threads needs a whole number from 1 to 4096, not '0'"},
        UsageCase{"CuspNoFraction", {"-cusp", "3"}, "-cusp needs a fraction P/Q, not '3'"},
        UsageCase{"CuspAndDataFile", {"-cusp", "3/7", "a.txt"}, "-cusp takes no data file: a.txt"},
        UsageCase{"CuspWithReport", {"-cusp", "3/7", "-report", "r.txt"},
                  "-cusp writes its cusps to standard output (and with -mathematica FILE as a "
                  "Mathematica list), without -report or -out"},
        // Numbers are read whole: no sign '+', no blank inside or around,
        // nothing a C library would read past.
        UsageCase{"CuspWithPlus", {"-cusp", "+1/2"}, "-cusp needs a fraction P/Q, not '+1/2'"},
        UsageCase{"CuspWithBlank", {"-cusp", "1/ 2"}, "-cusp needs a fraction P/Q, not '1/ 2'"},
        UsageCase{"CuspLeadingBlank", {"-cusp", " 1/2"}, "-cusp needs a fraction P/Q, not ' 1/2'"},
        UsageCase{"ToleranceLeadingBlank", {"-tolerance", " 1e-3", "a.txt"},
                  "-tolerance needs a positive number, not ' 1e-3'"},
        UsageCase{"ToleranceInfinite", {"-tolerance", "inf", "a.txt"},
                  "-tolerance needs a positive number, not 'inf'"},
        UsageCase{"ToleranceHex", {"-tolerance", "0x1p-20", "a.txt"},
                  "-tolerance needs a positive number, not '0x1p-20'"},
        UsageCase{"DigitsWithPlus", {"-digits", "+5", "-out", "d.txt", "a.txt"},
                  "-digits needs a whole number from 1 to 100000, not '+5'"},
        UsageCase{"ThreadsTrailingBlank", {"-threads", "2 ", "a.txt"},
                  "-threads needs a whole number from 1 to 4096, not '2 '"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CertifyEndToEnd, HelpListsTheOptionsOnStandardOutput) {
    ScratchDirectory dir;
    const BinaryRun run = runCertifyBinary({"-h"}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: corvane-certify [options] FILE.txt\n", 0), 0u);
    for (const char* option : {"-report", "-tolerance", "-digits", "-out", "-mathematica", "-threads"}) {
        // Two spaces before the name and one after it match an entry of the option list, not a
        // mention of the same letters inside a longer word.
        EXPECT_NE(run.out.find(std::string("  ") + option + " "), std::string::npos) << option;
    }
}

// Arguments in which two names lead to one file, with the message expected for them.
struct SameFileCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class CertifySameFiles : public ::testing::TestWithParam<SameFileCase> {};

// Nothing is read or written: the data file keeps its bytes.
TEST_P(CertifySameFiles, AreRefusedBeforeAnyWork) {
    ScratchDirectory dir;
    writeDataFile(dir, {"-text", "run.txt", "-qmax", "5", "-notpray", "-notnray"});
    // The link gives run.txt a second name, so a comparison of the names as text would not notice
    // that the report goes to the data file.
    std::filesystem::create_symlink("run.txt", dir / "link.txt");
    const std::string data = readFile(dir / "run.txt");
    const BinaryRun run = runCertifyBinary(GetParam().args, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("corvane-certify: ") + GetParam().message + "\n");
    EXPECT_EQ(readFile(dir / "run.txt"), data);
    // In OutOverReport neither "r.txt" nor "./r.txt" exists yet, so the clash has to be found from
    // the paths and without creating the file.
    EXPECT_FALSE(std::filesystem::exists(dir / "r.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, CertifySameFiles,
    ::testing::Values(
        SameFileCase{"ReportOverData", {"-report", "run.txt", "run.txt"},
                     "-report run.txt would replace the data file run.txt, which the run reads; nothing was computed"},
        SameFileCase{"ReportThroughALink", {"-report", "link.txt", "run.txt"},
                     "-report link.txt would replace the data file run.txt, which the run reads; nothing was computed"},
        SameFileCase{"OutOverReport", {"-digits", "5", "-report", "r.txt", "-out", "./r.txt", "run.txt"},
                     "-report r.txt and -out ./r.txt name the same file, and one would replace the other; nothing was computed"},
        SameFileCase{"MathematicaOverOut",
                     {"-digits", "5", "-out", "d.txt", "-mathematica", "d.txt", "run.txt"},
                     "-out d.txt and -mathematica d.txt name the same file, and one would replace the other; nothing was computed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CertifyEndToEnd, ASummaryThatCannotBeWrittenExits2) {
    ScratchDirectory dir;
    writeDataFile(dir, {"-text", "run.txt", "-qmax", "5", "-notpray", "-notnray"});
    // The group's own redirection is the one the program gets.
    const BinaryRun run =
        runCommand("{ " + shellQuote(CORVANE_CERTIFY_BINARY) + " run.txt >/dev/full; }", dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "corvane-certify: cannot write the summary to standard output\n");
}

TEST(CertifyEndToEnd, AReportThatCannotBeWrittenExits2) {
    ScratchDirectory dir;
    writeDataFile(dir, {"-text", "run.txt", "-qmax", "5", "-notpray", "-notnray"});
    // The parent directories do not exist, so the report file cannot be created.
    const BinaryRun run = runCertifyBinary({"-report", "no/such/dir/report.txt", "run.txt"}, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("corvane-certify: cannot write no/such/dir/report.txt", 0), 0u) << run.err;
}

}  // namespace

namespace {

// Builds the smallest valid data file for the given "x y p q" records. The count in the header is
// taken from the list, since the reader compares it with the lines that follow; there are no ray
// sections.
std::string boundaryFile(const std::vector<std::string>& records) {
    std::string text = "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n" +
                       std::to_string(records.size()) + " points in total\n";
    for (const auto& r : records) text += r + "\n";
    return text + "end\n";
}

// One record that must be refused, and the reason expected both in the summary and in the report.
struct RefusedRecordCase {
    const char* name;
    const char* record;
    const char* reason;
};

class CertifyRefusedRecords : public ::testing::TestWithParam<RefusedRecordCase> {};

// Fractions that are no slice fractions are refused before the shortcuts of
// the base words; other roots of tr W = 2 (found with mpmath's polyroots on
// the exact integer coefficients of the trace polynomial, at 40 digits) are
// refused as not the cusp under -identify, also with -digits.
TEST_P(CertifyRefusedRecords, AreNotProvedWithTheirReason) {
    ScratchDirectory dir;
    // The good record of 0/1 comes first, so "not proved: 1" also shows that one refusal does not
    // spoil its neighbour.
    writeText(dir, "bad.txt", boundaryFile({"0 2 0 1", GetParam().record}));
    const BinaryRun run =
        runCertifyBinary({"-report", "report.txt", "-digits", "20", "-out", "d.txt", "bad.txt"}, dir);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("not proved: 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(GetParam().reason), std::string::npos) << run.out;
    EXPECT_NE(readFile(dir / "report.txt").find(std::string("not proved: ") + GetParam().reason),
              std::string::npos);
    const auto digits = splitLines(readFile(dir / "d.txt"));
    // A refused record keeps its line in the digits file, with the reason in place of the number,
    // so the lines still match the records. The assert protects the read of digits[1].
    ASSERT_EQ(digits.size(), 2u);
    EXPECT_NE(digits[1].find("not proved: "), std::string::npos) << digits[1];
}

// OtherRootOfOneHalf can be worked by hand: the trace -mu^2 + 2 mu - 2 equals 2 where mu^2 - 2 mu
// + 4 = 0, so at 1 + i sqrt(3) and 1 - i sqrt(3), and just the first is the cusp. The coordinates
// are accurate roots, so distance alone would not refuse them.
INSTANTIATE_TEST_SUITE_P(
    Records, CertifyRefusedRecords,
    ::testing::Values(
        RefusedRecordCase{"ZeroOverZero", "0 2 0 0", "not a fraction p/q with q >= 1 and 0 <= p <= q"},
        RefusedRecordCase{"ZeroOverMinusFive", "0 2 0 -5",
                          "not a fraction p/q with q >= 1 and 0 <= p <= q"},
        RefusedRecordCase{"MinusThreeOverMinusThree", "2 2 -3 -3",
                          "not a fraction p/q with q >= 1 and 0 <= p <= q"},
        // 1 - i sqrt(3)
        RefusedRecordCase{"OtherRootOfOneHalf", "1 -1.73205080756888 1 2",
                          "another root of tr W_{1/2} = 2, not the cusp"},
        RefusedRecordCase{"OtherRootOfThreeSevenths", "0.368534867130755 1.00695047931809 3 7",
                          "another root of tr W_{3/7} = 2, not the cusp"},
        RefusedRecordCase{"OtherRootOfThirteenOver34", "0.662644993058063 1.57169695355051 13 34",
                          "another root of tr W_{13/34} = 2, not the cusp"},
        RefusedRecordCase{"OtherRootOfOneOver80", "0 1.99383466746626 1 80",
                          "another root of tr W_{1/80} = 2, not the cusp"},
        // the root of largest imaginary part, which is not the cusp here
        RefusedRecordCase{"HighestRootOfThreeOver34", "0.00788506079850781 1.92922865651263 3 34",
                          "another root of tr W_{3/34} = 2, not the cusp"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cusps themselves (the same roots, computed the same way) are identified.
TEST(CertifyEndToEnd, TheCuspsOfSmallFractionsAreIdentified) {
    ScratchDirectory dir;
    writeText(dir, "good.txt",
              boundaryFile({"0 2 0 1", "1 1.73205080756888 1 2", "0.863393144158897 1.6399579484761 3 7",
                            "0.708299713357821 1.6179907967521 13 34",
                            "0.023963044231454 1.92912230916361 3 34"}));
    // No tolerance or mode is given, so this also fixes the defaults: the summary names 1e-12 and
    // identification.
    const BinaryRun run = runCertifyBinary({"-report", "report.txt", "good.txt"}, dir);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(splitLines(run.out).at(0).rfind("cusps: 5 of 5 proved within 1e-12 (the cusp, identified)", 0),
              0u)
        << run.out;
    for (const auto& line : splitLines(readFile(dir / "report.txt"))) {
        // Eleven characters are the space and the ten letters of "identified"; a bare comparison
        // of the end also rejects a line that goes on after the claim.
        EXPECT_EQ(line.substr(line.size() - 11), " identified") << line;
    }
}

// The distance is that of the decimal written: sqrt(3) = 1.73205080756887729...,
// so the text 1.7320508075688771 lies 1.93e-16 from it, while the double
// nearest that text (1.73205080756887719...) lies only 1.0e-16 from it.
TEST(CertifyEndToEnd, TheDistanceIsThatOfTheWrittenText) {
    ScratchDirectory dir;
    writeText(dir, "text.txt", boundaryFile({"1 1.7320508075688771 1 2"}));
    const BinaryRun run = runCertifyBinary({"-report", "report.txt", "text.txt"}, dir);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const double distance = reportDistance(splitLines(readFile(dir / "report.txt")).at(0));
    // The exact difference is about 1.935e-16. Going through the nearest double would give 1.0e-16
    // and fall below the lower bound; the upper bound leaves room for the rounding of the proven
    // distance.
    EXPECT_GE(distance, 1.93e-16);
    EXPECT_LT(distance, 1.95e-16);
}

// A version or help that cannot be written says so, with status 2 like any
// other output that could not be written.
TEST(CertifyEndToEnd, VersionAndHelpToAFullOutputFailWithTheirMessage) {
    ScratchDirectory dir;
    for (const std::string flag : {"--version", "-h"}) {
        const BinaryRun run = runCommand(
            "{ " + shellQuote(CORVANE_CERTIFY_BINARY) + " " + flag + " >/dev/full; }", dir);
        EXPECT_EQ(run.status, 2) << flag;
        EXPECT_EQ(run.err, std::string("corvane-certify: cannot write the ") +
                               (flag == "-h" ? "help" : "version") + " to standard output\n")
            << flag;
    }
}

TEST(CertifyEndToEnd, VersionIsPrintedWithExit0) {
    ScratchDirectory dir;
    const BinaryRun run = runCertifyBinary({"--version"}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expectedVersionText("corvane-certify", CORVANE_PROJECT_VERSION));
    EXPECT_EQ(run.err, "");
}

}  // namespace

namespace {

// A line to put into a ray block, and the reason the summary must give for refusing it.
struct RayReplacementCase {
    const char* name;
    const char* point;   // put in place of the first point after the cusp
    const char* reason;  // in the summary
};

class CertifyRayPointReplacements : public ::testing::TestWithParam<RayReplacementCase> {};

// The first positive ray point of 1/2 after its cusp, replaced by 5 (trace
// -25 + 10 - 2 = -17) or by 1 + 1.2i (trace 1.2^2 - 1 = 0.44, a point of the
// negative ray), is refused with the trace named.
TEST_P(CertifyRayPointReplacements, AreRefused) {
    ScratchDirectory dir;
    // With rays up to denominator 2 and no negative rays, the positive ray of 1/2 is the one under
    // test.
    writeDataFile(dir, {"-text", "run.txt", "-qmax", "5", "-rayqmax", "2", "-notnray"});
    const std::string data = readFile(dir / "run.txt");
    // A ray block opens with its cusp, so this line has index 0 and the line after it index 1. The
    // newline directly after the number keeps it from matching the boundary record, which goes on
    // with "1 2".
    const std::string cuspLine = "1 1.73205080756888\n";
    // The first match may already be in the heading of the ray section, which also contains this
    // word. That does no harm, since the heading stands before the block and the search for the
    // cusp goes on from there.
    const std::size_t block = data.find("newray ");
    ASSERT_NE(block, std::string::npos);
    const std::size_t first = data.find(cuspLine, block);
    ASSERT_NE(first, std::string::npos);
    const std::size_t start = first + cuspLine.size();
    const std::size_t stop = data.find('\n', start);
    const std::string changed =
        data.substr(0, start) + GetParam().point + data.substr(stop);
    writeText(dir, "bad.txt", changed);
    const BinaryRun run = runCertifyBinary({"bad.txt"}, dir);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("not proved: 1\n  pray 1/2 (index 1, line "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(GetParam().reason), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Points, CertifyRayPointReplacements,
    ::testing::Values(RayReplacementCase{"Five", "5 0", "the trace there, -17, is outside the ray's range"},
                      RayReplacementCase{"NegativeRayPoint", "1 1.2",
                                         "the trace there, 0.44, is outside the ray's range"}),
    [](const auto& info) { return std::string(info.param.name); });

// Far up, the q roots of tr W_{p/q} = t lie about 2 pi |w| / q apart, closer
// than the tube's squares there: for 3/100 at t = 1e105 the roots next to
// the ray's (mpmath's Newton's method on the trace recursion at 60 digits,
// from 2p/q + i t^(1/q) e^(2 pi i k / q), k = 0, 1, -1) share its square, and
// only the ray's is on the ray. The cusp is corvane's.
struct FarRootCase {
    const char* name;
    const char* point;
    bool onTheRay;
};

// A file with a single ray block of two points, the cusp of 3/100 and the candidate. The boundary
// section is empty, so the block's own first point has to supply the cusp.
class CertifyFarRoots : public ::testing::TestWithParam<FarRootCase> {};

TEST_P(CertifyFarRoots, OnlyTheRaysRootIsOnTheRay) {
    ScratchDirectory dir;
    writeText(dir, "far.txt",
              "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n0 points in total\n"
              "pray - Positive Rays (x y) or (newray n p q) with n number of ray points\n1 rays in total\n"
              "newray 2 3 100\n0.000982081178197968 1.99118310579765\n" +
                  std::string(GetParam().point) + "\nend\n");
    const BinaryRun run = runCertifyBinary({"-report", "report.txt", "far.txt"}, dir);
    const auto report = splitLines(readFile(dir / "report.txt"));
    ASSERT_EQ(report.size(), 2u);
    // The cusp must be identified in each case, so that a refusal of the second point is about
    // that point and not about the cusp its ray starts from.
    EXPECT_EQ(report[0].substr(report[0].rfind(' ') + 1), "identified") << report[0];
    if (GetParam().onTheRay) {
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(report[1].substr(report[1].rfind(' ') + 1), "identified") << report[1];
    } else {
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(report[1].find("not proved: a root of tr W_{3/100} = t off the ray of the cusp (t = 1e+105)"),
                  std::string::npos)
            << report[1];
    }
}

// The spacing can be checked on the numbers: |w| is about 11.2, and 2 pi * 11.2 / 100 is about
// 0.7, which is how far the real parts of the two neighbours lie from 0.0594 on either side.
INSTANTIATE_TEST_SUITE_P(
    Points, CertifyFarRoots,
    ::testing::Values(FarRootCase{"TheRaysRoot", "0.059421561810493225 11.304155487267662", true},
                      FarRootCase{"TheNextRootLeft", "-0.63981843794001451 11.281921178735681", false},
                      FarRootCase{"TheNextRootRight", "0.75867063823455292 11.281776423634084", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The cusp of 3/7 from nothing to 100 digits, checked against mpmath at 130
// digits (Newton's method on the trace recursion, tests/tools), started at
// corvane's own cusp of 3/7.
TEST(CertifyEndToEnd, TheCuspOfThreeSeventhsFromNothingAgreesWithMpmath) {
    ScratchDirectory dir;
    // Tried with the same interpreter that runs the script below, because another Python might
    // have mpmath where this one has not.
    if (runCommand("/usr/bin/python3 -c 'import mpmath'", dir).status != 0) {
        GTEST_SKIP() << "Debian's python3-mpmath is missing";
    }
    // With -cusp the digits go to standard output, so no -out is needed, unlike -digits with a
    // data file.
    const BinaryRun run = runCertifyBinary({"-cusp", "3/7", "-digits", "100"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream in(run.out);
    std::string p, q, re, im, radius;
    in >> p >> q >> re >> im >> radius;
    EXPECT_EQ(p + "/" + q, "3/7");
    EXPECT_EQ(im.size(), 101u) << im;  // 1. and 99 decimals: 100 digits
    const std::string script = std::string(CORVANE_SOURCE_DIR) + "/tests/tools/check_trace_root.py";
    // The script gets the fraction, a starting point for its own iteration, the printed centre and
    // radius, and the number of digits. Its exit status carries the verdict.
    const BinaryRun check = runCommand("/usr/bin/python3 " + shellQuote(script) +
                                           " 3 7 0.863393144158897 1.6399579484761 " + re + " " + im +
                                           " " + radius + " 100",
                                       dir);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// From nothing, the cusps of a mirror pair are each other's mirror images,
// the highest root of 3/34 is not taken for its cusp, and what is no slice
// fraction is refused.
TEST(CertifyEndToEnd, CuspsFromNothing) {
    ScratchDirectory dir;
    const BinaryRun run = runCertifyBinary(
        {"-cusp", "3/34", "-cusp", "31/34", "-cusp", "0/1", "-cusp", "0/0"}, dir);
    // The refusal of 0/0 sets the status to 1, but the other three cusps are still printed, one
    // line each in the order of the options.
    EXPECT_EQ(run.status, 1) << run.err;
    const auto lines = splitLines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    // mpmath's polyroots at 40 digits: the cusp 0.02396304423145399 +
    // 1.9291223091636139 i (the highest root is 0.00788506... + 1.92922865... i)
    EXPECT_EQ(lines[0].rfind("3 34 0.02396304423145399", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" 1.9291223091636139"), std::string::npos) << lines[0];
    // The mirror image of mu is 2 - conj(mu): 2 - 0.02396304423145399 = 1.97603695576854601, with
    // the same imaginary part.
    EXPECT_EQ(lines[1].rfind("31 34 1.976036955768546", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" 1.9291223091636139"), std::string::npos) << lines[1];
    // Without -digits a cusp is printed with 20 significant digits, so 2 has 19 decimals, and the
    // zero real part is given as many.
    EXPECT_EQ(lines[2].rfind("0 1 0.0000000000000000000 2.0000000000000000000 ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "0 0 not proved: not a fraction p/q with q >= 1 and 0 <= p <= q");
}

// The cusps whose word is linear in mu, tr W_{0/1} = -i mu and
// tr W_{1/1} = -i (mu - 2): 2i and 2 + 2i exactly, each of its own fraction
// and not of its mirror image; a fraction not in lowest terms is the cusp of
// its reduced form, and keeps its own numerator and denominator on its line.
// The cusp of 1/2 is 1 + sqrt(3) i (tr W_{1/2} is quadratic in mu, its root exact).
TEST(CertifyEndToEnd, LinearCuspsAndFractionsNotInLowestTerms) {
    struct Case {
        const char* fraction;
        const char* line;  // the whole line, digits and radius included
    };
    const Case cases[] = {
        {"0/1", "0 1 0.0000000000 2.0000000000 0"},
        {"1/1", "1 1 2.0000000000 2.0000000000 0"},
        {"0/3", "0 3 0.0000000000 2.0000000000 0"},
        {"2/2", "2 2 2.0000000000 2.0000000000 0"},
        {"7/7", "7 7 2.0000000000 2.0000000000 0"},
        // 1.7320508075|688772... : ten digits, the radius below half a unit
        {"1/2", "1 2 1.0000000000 1.7320508076 "},
        {"2/4", "2 4 1.0000000000 1.7320508076 "},
        {"3/6", "3 6 1.0000000000 1.7320508076 "},
    };
    for (const std::string identify : {"-identify", "-noidentify"}) {
        for (const Case& c : cases) {
            ScratchDirectory dir;
            const BinaryRun run =
                runCertifyBinary({identify, "-cusp", c.fraction, "-digits", "11"}, dir);
            EXPECT_EQ(run.status, 0) << c.fraction << " " << identify << ": " << run.out << run.err;
            EXPECT_EQ(run.out.rfind(c.line, 0), 0u) << c.fraction << " " << identify << ": " << run.out;
        }
    }
}

// A record whose proof would cost far more than the whole rest of its file is
// given up on before any arithmetic, with its reason in the summary, the
// report and the digits file; one beyond 100000 steps is refused as too long.
// The records stand in a file of order 5, whose longest path is the 4 steps
// of 1/5 (1/q walks q - 1 steps); their points need not be near their roots.
TEST(CertifyEndToEnd, RecordsOutOfProportionAreGivenUpBeforeAnyArithmetic) {
    const std::string outOfProportion =
        "given up before any arithmetic: the word's Stern-Brocot path is over 256 steps and over 16 "
        "times as long as any other record's, so its proof would need that much more precision";
    const std::string tooLong = "the word's Stern-Brocot path is longer than 100000 steps";
    struct Case {
        const char* record;
        std::string reason;
    };
    const Case cases[] = {
        {"0.0001 1.99999 1 1001", outOfProportion},   // 1000 steps, 250 times 4
        {"0.3 1.5 1 10001", outOfProportion},         // far from its root: 25 s of Newton before
        {"0.0001 1.99999 1 100001", outOfProportion}, // minutes of GMP before
        {"0.0001 1.99999 1 200001", tooLong},         // 114 s of identity before
        {"0.0001 1.99999 3 200002", outOfProportion}, // 3/200002 = [0; 66667, 3]: 66669 steps
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        writeDataFile(dir, {"-text", "run.txt", "-qmax", "5", "-notpray", "-notnray"});
        std::string text = readFile(dir / "run.txt");
        const std::size_t count = text.find(" points in total\n");
        const std::size_t start = text.rfind('\n', count) + 1;
        text.replace(start, count - start, std::to_string(std::stoi(text.substr(start)) + 1));
        text.insert(text.find("\n0 2 0 1\n") + 9, std::string(c.record) + "\n");
        writeText(dir, "hostile.txt", text);
        const BinaryRun run = runCertifyBinary(
            {"-report", "report.txt", "-digits", "5", "-out", "d.txt", "hostile.txt"}, dir);
        EXPECT_EQ(run.status, 1) << c.record << ": " << run.out << run.err;
        EXPECT_NE(run.out.find("not proved: 1\n"), std::string::npos) << c.record << ": " << run.out;
        EXPECT_NE(run.out.find("(index 1, line 6): " + c.reason + "\n"), std::string::npos)
            << c.record << ": " << run.out;
        EXPECT_NE(readFile(dir / "report.txt").find("not proved: " + c.reason), std::string::npos)
            << c.record;
        EXPECT_NE(readFile(dir / "d.txt").find("not proved: " + c.reason), std::string::npos)
            << c.record;
    }
}

// A record not in lowest terms is the cusp of its reduced form, as -cusp
// takes it: the cusp of 1/6 written as 2/12 is proved and identified, and its
// lines keep 2 12.
TEST(CertifyEndToEnd, ARecordNotInLowestTermsIsItsReducedForm) {
    ScratchDirectory dir;
    writeDataFile(dir, {"-text", "six.txt", "-qmax", "6", "-notpray", "-notnray"});
    std::string sixth;
    for (const std::string& line : splitLines(readFile(dir / "six.txt"))) {
        if (line.size() > 4 && line.substr(line.size() - 4) == " 1 6") sixth = line;
    }
    ASSERT_FALSE(sixth.empty());
    writeText(dir, "r.txt", boundaryFile({"0 2 0 1", sixth.substr(0, sixth.size() - 4) + " 2 12"}));
    const BinaryRun run =
        runCertifyBinary({"-report", "report.txt", "-digits", "8", "-out", "d.txt", "r.txt"}, dir);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const auto report = splitLines(readFile(dir / "report.txt"));
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[1].rfind("cusp 2 12 1 ", 0), 0u) << report[1];
    EXPECT_NE(report[1].find(" identified"), std::string::npos) << report[1];
    const auto digits = splitLines(readFile(dir / "d.txt"));
    ASSERT_EQ(digits.size(), 2u);
    // The proven digits of the cusp of 1/6, against corvane's own Newton
    // iteration in double.
    EXPECT_EQ(digits[1].rfind("2 12 ", 0), 0u) << digits[1];
    double re = NAN, im = NAN, x = NAN, y = NAN;
    ASSERT_EQ(std::sscanf(digits[1].c_str(), "2 12 %lf %lf", &re, &im), 2) << digits[1];
    ASSERT_EQ(std::sscanf(sixth.c_str(), "%lf %lf", &x, &y), 2) << sixth;
    EXPECT_NEAR(re, x, 1e-7);
    EXPECT_NEAR(im, y, 1e-7);
}

// In proportion, long records are proved: the cusp of 1/300 (299 steps, as
// corvane's walk of order 300 finds it) beside a file of order 20 (19 steps;
// 16 x 19 = 304), and a zoom of order 1001 whose records are all long.
TEST(CertifyEndToEnd, LongRecordsInProportionAreProved) {
    ScratchDirectory dir;
    writeDataFile(dir, {"-text", "five.txt", "-qmax", "5", "-notpray", "-notnray"});
    writeDataFile(dir, {"-zoom", "five.txt:0/1,1/5", "-qmax", "300", "-notpray", "-notnray", "-text",
                        "z300.txt"});
    writeDataFile(dir, {"-zoom", "five.txt:0/1,1/5", "-qmax", "1001", "-notpray", "-notnray",
                        "-text", "z1001.txt"});
    writeDataFile(dir, {"-text", "run.txt", "-qmax", "20", "-notpray", "-notnray"});
    const auto zoomed = splitLines(readFile(dir / "z300.txt"));
    ASSERT_EQ(zoomed.at(5).substr(zoomed.at(5).size() - 6), " 1 300") << zoomed.at(5);
    std::string text = readFile(dir / "run.txt");
    const std::size_t count = text.find(" points in total\n");
    const std::size_t start = text.rfind('\n', count) + 1;
    text.replace(start, count - start, std::to_string(std::stoi(text.substr(start)) + 1));
    text.insert(text.find("\n0 2 0 1\n") + 9, zoomed[5] + "\n");
    writeText(dir, "long.txt", text);
    for (const char* file : {"long.txt", "z1001.txt"}) {
        const BinaryRun run = runCertifyBinary({"-noidentify", file}, dir);
        EXPECT_EQ(run.out.find("given up"), std::string::npos) << file << ": " << run.out;
        EXPECT_NE(run.out.find("not proved: 0\n"), std::string::npos) << file << ": " << run.out;
        EXPECT_EQ(run.status, 0) << file << ": " << run.out << run.err;
    }
}

}  // namespace
