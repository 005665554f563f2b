#pragma once

// Readers of the text data file that writeText produces.
//
// The file, line by line (every line ends with a newline):
//   Viewport (left bottom right top)
//   left,bottom,right,top
//   Boundary (x y p q)
//   N points in total
//   N lines "x y p q"
//   [pray - Positive Rays (x y) or (newray n p q) with n number of ray points
//    R rays in total
//    blocks of "newray n p q" followed by n lines "x y"]
//   [nray - Negative Rays (x y) or (newray n p q) with n number of ray points
//    R rays in total
//    blocks as above]
//   end
// Doubles are written with 15 significant digits, and a value that is not a
// number as "nan", infinities as "inf" and "-inf"; both readers take all of
// these back.
//
// Two readers:
// - readBoundaryBlock is the zoom request's reader. It is lenient in the ways
//   older and hand-made files rely on: the first three lines are skipped
//   whatever they hold, an unreadable count is taken as 0, fields are
//   separated by any white space, text after a record's four fields is
//   ignored, and nothing after the N-th record is read (so more records than
//   N are fine, and the rest of the file is never looked at). It refuses what
//   would otherwise give a wrong answer in silence: a file that ends before N
//   records have been read (also a last record cut inside a number), a record
//   that is not four numbers, a directory, a read error.
// - readTextDataFile is strict: it accepts only a whole file in the layout
//   above (single blanks, no extra text, "end" as the last line) and returns
//   every value with its line number.
// Both read the file once, from its beginning, without seeking, so a pipe
// such as <(gzip -dc out.txt.gz) can be read.

#include <functional>
#include <string>
#include <vector>

namespace corvane {

// Why a file could not be read: the file, the line (1-based; 0 when the fault
// is not on a line, such as a directory) and what is wrong there.
struct TextDataError {
    std::string file;
    long long line = 0;
    std::string what;

    // "out.txt, line 7: the file ends ..." or "out.txt: is a directory".
    std::string describe() const;
};

// One line "x y p q" of the boundary block.
struct BoundaryRecord {
    double x = 0.0;
    double y = 0.0;
    int p = 0;
    int q = 1;
    long long line = 0;
    // The decimal texts of x and y as written, kept by the strict reader
    // only (a proof bounds the distance of the written decimal, not of the
    // double nearest it); empty from the zoom request's reader.
    std::string xText, yText;
};

// Reads the boundary block of fileName and calls visit for each of its first
// N records in file order. False, with error filled, when the file cannot be
// opened or read or does not hold N readable records; the records visited
// before the fault have been visited.
bool readBoundaryBlock(const std::string& fileName,
                       const std::function<void(const BoundaryRecord&)>& visit,
                       TextDataError& error);

// One point line "x y" of a ray block.
struct RayPointRecord {
    double x = 0.0;
    double y = 0.0;
    long long line = 0;
    std::string xText, yText;  // as in BoundaryRecord
};

// "newray n p q" and the n point lines that follow it. In the positive
// section the first point is the cusp; the negative section leaves it out.
struct RayBlock {
    int n = 0;
    int p = 0;
    int q = 1;
    long long line = 0;
    std::vector<RayPointRecord> points;
};

// One ray section: its header line, the announced count (the boundary
// computation's ray count, which need not equal the number of blocks) and the
// blocks.
struct RaySection {
    bool present = false;
    long long headerLine = 0;
    int announcedCount = 0;
    std::vector<RayBlock> blocks;
};

struct TextDataFile {
    double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
    std::vector<BoundaryRecord> boundary;
    RaySection positiveRays;
    RaySection negativeRays;
    long long endLine = 0;  // line of "end"
};

// A cusp that is not a finite number can only mislead whoever starts a walk,
// a limit set or a picture at it: true when the record's x and y are both
// finite; otherwise false, with error naming fileName, the record's line and
// "the cusp of p/q is not a finite number (nan nan)". The readers take such
// records back (a run stores whatever its root finder returned); each caller
// that uses a cusp asks this of the records it uses.
bool finiteCusp(const BoundaryRecord& record, const std::string& fileName, TextDataError& error);

// Reads the whole of fileName in the strict layout. False, with error filled
// for the first line that does not fit, otherwise; data is then partly filled
// and must not be used.
bool readTextDataFile(const std::string& fileName, TextDataFile& data, TextDataError& error);

}  // namespace corvane
