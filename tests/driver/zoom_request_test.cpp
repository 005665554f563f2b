/*
 * Checks how a zoom request of the form FILE:p1/q1,p2/q2 is parsed and how the cusp of its start
 * is then looked up in the named data file. Parsing comes first and fills in the file name and
 * both fractions; reading uses them and, on success, leaves the result in startCusp. The tests
 * compare messages as well as results, so a changed wording or line number fails here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/zoom_request.hpp"
#include "run_binary.hpp"

using corvane::ZoomRequest;

namespace {

TEST(ZoomRequest, ParseArgument) {
    struct Case {
        const char* text;
        bool ok;
        const char* console;
        const char* file;
        int p1, q1, p2, q2;
    };
    const char* const bad = "Error in argument to -zoom\n";
    // A warning, not a refusal: parsing still returns true and keeps the fractions. Equal values
    // count too, since 1/2 and 2/4 give the products 1 * 4 and 2 * 2.
    const char* const reversed = "p1/q1 must be smaller than p2/q2.\n";
    // This refusal comes after the fields are stored, so its rows expect the rejected numbers,
    // such as -1 and 2, to be in place.
    const char* const negative = "p1/q1 must have p1 >= 0 and q1 >= 1.\n";
    // Blanks before a number and text after the fourth one are accepted, but a comma ahead of the
    // colon or a number too large for int is refused.
    const Case cases[] = {
        {"out.txt:1/3,1/2", true, "", "out.txt", 1, 3, 1, 2},
        {"a:1/3,1/2", true, "", "a", 1, 3, 1, 2},
        {":1/3,1/2", true, "", "", 1, 3, 1, 2},
        {"out.txt:1/3,1/2x", true, "", "out.txt", 1, 3, 1, 2},
        {"out.txt: 1/ +3, 2/5", true, "", "out.txt", 1, 3, 2, 5},
        {"d/e.txt:1/3,1/2", true, "", "d/e.txt", 1, 3, 1, 2},
        {"out.txt:1/2,1/3", true, reversed, "out.txt", 1, 2, 1, 3},
        {"out.txt:1/2,2/4", true, reversed, "out.txt", 1, 2, 2, 4},
        {"out.txt 1/3,1/2", false, bad, "", 0, 1, 0, 1},
        {"dir,x/out.txt:1/3,1/2", false, bad, "", 0, 1, 0, 1},
        {"out.txt:1/3,/2", false, bad, "", 0, 1, 0, 1},
        {"out.txt:/3,1/2", false, bad, "", 0, 1, 0, 1},
        {"out.txt:1/3,1/", false, bad, "", 0, 1, 0, 1},
        {"out.txt:1/3;1/2", false, bad, "", 0, 1, 0, 1},
        {"out.txt:1,3/1/2", false, bad, "", 0, 1, 0, 1},
        {"out.txt:1/99999999999,1/2", false, bad, "", 0, 1, 0, 1},
        {"out.txt:-1/2,1/2", false, negative, "out.txt", -1, 2, 1, 2},
        {"out.txt:1/0,1/2", false, negative, "out.txt", 1, 0, 1, 2},
        {"out.txt:1/-2,1/2", false, negative, "out.txt", 1, -2, 1, 2},
        // Cross products beyond 32 bits still order the fractions correctly.
        {"f:2147483646/2147483647,2147483647/2147483647", true, "", "f", 2147483646, 2147483647,
         2147483647, 2147483647},
        {"f:2147483647/2147483647,2147483646/2147483647", true, reversed, "f", 2147483647,
         2147483647, 2147483646, 2147483647},
    };
    for (const Case& c : cases) {
        ZoomRequest zoom;
        std::ostringstream console;
        EXPECT_EQ(zoom.parseArgument(c.text, console), c.ok) << c.text;
        EXPECT_EQ(console.str(), c.console) << c.text;
        // Rows refused with this message have their fields left unchecked; the 0, 1, 0, 1 in them
        // just fills the columns.
        if (console.str() == bad) continue;
        EXPECT_EQ(zoom.dataFile, c.file) << c.text;
        EXPECT_EQ(zoom.start.p, c.p1) << c.text;
        EXPECT_EQ(zoom.start.q, c.q1) << c.text;
        EXPECT_EQ(zoom.end.p, c.p2) << c.text;
        EXPECT_EQ(zoom.end.q, c.q2) << c.text;
    }
}

const char* const header =
    "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n";

struct ReadResult {
    bool ok;
    std::string console;
    std::string errors;
    corvane::Complex cusp;
};

// Puts the path of the written file in front of an argument such as ":1/3,1/2" and runs both steps
// on it. The path must hold no comma, because parsing refuses one before the colon.
ReadResult readWith(const std::string& contents, const std::string& argument) {
    ScratchDirectory dir;
    // The temporary stream closes at the end of this statement, so the text has reached the file
    // before readDataFile opens it.
    std::ofstream(dir / "data.txt") << contents;
    ZoomRequest zoom;
    std::ostringstream console, errors;
    // The same console goes to both steps, so a warning from parsing precedes what reading prints,
    // as the :2/4,1/2 row expects.
    EXPECT_TRUE(zoom.parseArgument((dir / "data.txt").string() + argument, console));
    const bool ok = zoom.readDataFile(console, errors);
    // The error line names the file; the tests compare what follows its name.
    std::string error = errors.str();
    const std::string prefix = "corvane: zoom file " + (dir / "data.txt").string();
    if (error.rfind(prefix, 0) == 0) error = "<file>" + error.substr(prefix.size());
    return {ok, console.str(), error, zoom.startCusp};
}

// The start is looked up by its numbers as written: 2/4 finds nothing although 1 2 is recorded. An
// end of 1/1 needs no record, and 0/1 to 1/1 succeeds even on an empty file, with the cusp (0, 2),
// while an end of 2/3 outside the counted records fails.
TEST(ZoomRequest, ReadDataFile) {
    const char* const notFound = "Could not find those fractions in that datafile.\n";
    // 1/3 occurs twice within the count, so the lookup has to go on past its first match to reach
    // 0.75 1.5.
    const std::string records = std::string(header) +
                                "4 points in total\n"
                                "0 2 0 1\n"
                                "0.5 1.25 1 3 trailing words\n"
                                "1 1.7320508 1 2\n"
                                "0.75 1.5 1 3\n"
                                "9 9 2 3\n";
    const char* const failed = "Failed to load zoom file.\n";
    struct Case {
        std::string contents, argument;
        bool ok;
        const char* console;
        double re, im;
        const char* errors = "";
    };
    const Case cases[] = {
        // A later record of the same fraction overrides the earlier one.
        {records, ":1/3,1/2", true, "", 0.75, 1.5},
        {records, ":0/1,1/1", true, "", 0, 2},
        {"", ":0/1,1/1", true, "", 0, 2},
        {records, ":1/2,1/1", true, "", 1, 1.7320508},
        {records, ":2/4,1/2", false,
         "p1/q1 must be smaller than p2/q2.\nCould not find those fractions in that datafile.\n", 0, 0},
        // The fifth record lies beyond the count and is not searched.
        {records, ":1/3,2/3", false, notFound, 0, 0},
        {std::string(header) + "nan points in total\n0.5 1.5 1 3\n", ":1/3,1/1", false, notFound,
         0, 0},
        {std::string(header) + "9999999999 points in total\n0.5 1.5 1 3\n", ":1/3,1/1", false,
         notFound, 0, 0},
        // Everything the text writer writes is read back, nan and inf too,
        // but a start cusp that is not finite would make the whole walk NaN.
        {std::string(header) + "3 points\n0.5 1.5 1 3\nnan 1 1 2\n1 2 2 3\n", ":1/3,2/3", true, "",
         0.5, 1.5},
        {std::string(header) + "2 points\nnan -inf 1 3\n1 2 2 3\n", ":1/3,2/3", false, failed, 0, 0,
         "<file>, line 5: the cusp of 1/3 is not a finite number (nan -inf)\n"},
        {std::string(header) + "2 points\n0.5 inf 1 3\n1 2 2 3\n", ":1/3,2/3", false, failed, 0, 0,
         "<file>, line 5: the cusp of 1/3 is not a finite number (0.5 inf)\n"},
        // A later finite record of the start overrides the earlier one.
        {std::string(header) + "3 points\nnan nan 1 3\n0.5 1.5 1 3\n1 2 2 3\n", ":1/3,2/3", true,
         "", 0.5, 1.5},
        // The last record may have been cut inside its denominator (2 37 read
        // as 2 3), so a file ending right after a number is refused...
        {std::string(header) + "2 points\n0.5 1.5 1 3\n1 2 2 3", ":1/3,2/3", false, failed, 0, 0,
         "<file>, line 6: the file ends inside boundary record 2 of 2 (it is cut short)\n"},
        // ... while a last record whose number is followed by anything is whole.
        {std::string(header) + "2 points\n0.5 1.5 1 3\n1 2 2 3 ", ":1/3,2/3", true, "", 0.5, 1.5},
        {std::string(header) + "3 points\n0.5 1.5 1 3\n1 2 2 3\n", ":1/3,2/3", false, failed, 0, 0,
         "<file>, line 7: the file ends after 2 of its 3 boundary records (it is cut short)\n"},
        {std::string(header) + "3 points\n0.5 1.5 1 3\n1 2 2 3\n0.25 1", ":1/3,2/3", false, failed,
         0, 0, "<file>, line 7: the file ends inside boundary record 3 of 3 (it is cut short)\n"},
        {std::string(header) + "3 points\n0.5 1.5 1 3\nx 1 1 2\n1 2 2 3\n", ":1/3,2/3", false,
         failed, 0, 0, "<file>, line 6: boundary record 2 of 3: x is not a number\n"},
    };
    for (const Case& c : cases) {
        const ReadResult result = readWith(c.contents, c.argument);
        EXPECT_EQ(result.ok, c.ok) << c.argument;
        EXPECT_EQ(result.console, c.console) << c.argument;
        EXPECT_EQ(result.errors, c.errors) << c.argument;
        if (c.ok) {
            if (std::isnan(c.re)) {
                EXPECT_TRUE(std::isnan(result.cusp.re)) << c.argument;
            } else {
                // Exact equality can be asked for because the decimal text and the literal,
                // 1.7320508 for one, round to the same double.
                EXPECT_EQ(result.cusp.re, c.re) << c.argument;
            }
            EXPECT_EQ(result.cusp.im, c.im) << c.argument;
        }
    }
}

// An empty file name parses too but fails on opening, even for 0/1 to 1/1, which an existing empty
// file would satisfy.
TEST(ZoomRequest, MissingFile) {
    for (const char* argument : {"/nonexistent/out.txt:0/1,1/1", ":0/1,1/1"}) {
        ZoomRequest zoom;
        std::ostringstream console, errors;
        ASSERT_TRUE(zoom.parseArgument(argument, console));
        EXPECT_FALSE(zoom.readDataFile(console, errors));
        EXPECT_EQ(console.str(), "Failed to load zoom file.\n");
        EXPECT_NE(errors.str().find("No such file or directory"), std::string::npos) << argument;
    }
}

}  // namespace
