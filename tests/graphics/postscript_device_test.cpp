/*
 * Checks the PostScript text the device writes and how it treats the file it writes to. The
 * drawing tests go through drawPage, which opens a device on a scratch file, lets a lambda draw,
 * closes the device and returns the text between the fixed head and tail, so that a test compares
 * the body alone. They rest on one mapping, (x - xMin) * scale + 0.2 inches and the same for y,
 * with one scale for both axes. The last tests drive the device by hand: over an old file, opened
 * twice, failing to open, and destroyed without close.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cmath>
#include <limits>
#include <sstream>
#include <utility>
#include <string>

#include "graphics/postscript_device.hpp"
#include "run_binary.hpp"

using corvane::PostScriptDevice;

namespace {

// The bounding box is the 7 x 11 inch page moved by a margin of 0.2 inch, in points without their
// fractions: 0.2 * 72 = 14.4, 7.2 * 72 = 518.4 and 11.2 * 72 = 806.4. A test that compares with
// this text must therefore set that page size. In il, m takes the top two numbers of the stack,
// which is why a line's path begins at its second point.
const char* const prologue =
    "%!\n"
    "% drawn by the gfxwrapper module of corvane\n"
    "%%BoundingBox 14 14 518 806\n"
    "/inch {72 mul} def\n"
    "1 inch 1 inch scale\n"
    "0.002 setlinewidth\n"
    "1 setlinecap\n"
    "/m {newpath moveto} def\n"
    "/l {lineto} def\n"
    "/s {stroke} def\n"
    "/f {closepath fill} def\n"
    "/d {newpath 1 index 1 index moveto lineto closepath gsave 0.004 setlinewidth stroke "
    "grestore} def\n"
    "/c {newpath 0 360 arc stroke} def\n"
    "/fc {newpath 0 360 arc fill} def\n"
    "/il {m l s} bind def\n"
    "/rgb {setrgbcolor} def\n"
    "\n";

// Draws with the given operations on a 7 x 11 page and returns the page body
// between the prologue and the trailer. With a grid the prologue is the plain
// one and the two definitions of the grid's operators.
template <typename Draw>
std::string drawPage(double xMin, double yMin, double xMax, double yMax, Draw draw, int grid = 0) {
    ScratchDirectory dir;
    const auto file = dir / "page.ps";
    {
        PostScriptDevice device;
        device.setRegion(xMin, yMin, xMax, yMax);
        device.setPageSize(7.0, 11.0);
        device.setFileName(file.string());
        if (grid > 0) device.setGrid(grid);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns a string.
        EXPECT_TRUE(device.open());
        draw(device);
        device.close();
        EXPECT_TRUE(device.completed()) << device.error();
    }
    std::string head = prologue;
    if (grid > 0) {
        const std::string units = std::to_string(grid);
        // The definitions go in before the last character, the newline that makes the blank line,
        // so that the blank line still ends the head.
        head.insert(head.size() - 1,
                    "% paths on a grid of 1/" + units +
                        " inch: X Y M begins one, dx dy r goes on by a step\n"
                        "/M {" + units + " div exch " + units + " div exch m} def\n"
                        "/r {" + units + " div exch " + units + " div exch rlineto} bind def\n");
    }
    const std::string text = readFile(file);
    const std::string trailer = "\nshowpage\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_GE(text.size(), head.size() + trailer.size());
    EXPECT_EQ(text.substr(text.size() - trailer.size()), trailer);
    // The trailer's leading newline is the blank line before showpage, so the body keeps the
    // newline of its own last operation.
    return text.substr(head.size(), text.size() - head.size() - trailer.size());
}

TEST(PostScriptDevice, WideRegionIsLimitedByTheWidth) {
    // The width allows 7 / 2 = 3.5 inches a unit and the height 11 / 1 = 11. The smaller is taken,
    // which puts (1, 6) at 2 * 3.5 + 0.2 = 7.2 and 1 * 3.5 + 0.2 = 3.7.
    const std::string body = drawPage(-1, 5, 1, 6, [](PostScriptDevice& d) {
        EXPECT_EQ(d.scale, 3.5);
        d.moveTo(-1, 5);
        d.lineTo(1, 6);
        d.stroke();
    });
    EXPECT_EQ(body, "0.2 0.2 m\n7.2 3.7 l\ns\n");
}

TEST(PostScriptDevice, TallRegionIsLimitedByTheHeight) {
    // Here the height's 11 / 2 = 5.5 is below the width's 7 / 1 = 7. A radius is scaled but gets
    // no margin: 0.1 * 5.5 = 0.55.
    const std::string body = drawPage(0, 0, 1, 2, [](PostScriptDevice& d) {
        EXPECT_EQ(d.scale, 5.5);
        d.dot(1, 2);
        d.circle(0, 0, 0.1);
        d.filledCircle(1, 0, 0.1);
    });
    EXPECT_EQ(body, "5.7 11.2 d\n0.2 0.2 0.55 c\n5.7 0.2 0.55 fc\n");
}

TEST(PostScriptDevice, OperationsWriteOneLineEach) {
    const std::string body = drawPage(0, 0, 2, 1, [](PostScriptDevice& d) {
        d.setColor(0.5, 1, 1.0 / 3.0);
        d.setColor(-2, 7, 1e-7);  // unmapped and unclamped
        d.line(0, 0, 2, 1);       // first point first; the path starts at the second
        d.fill();
        d.clear();
    });
    // clear paints the region white, here up to 7.2 by 3.7 and not the whole page, between gsave
    // and grestore so that the colour set before survives it. Four corners are enough, as f closes
    // the path.
    EXPECT_EQ(body,
              "0.5 1 0.333333 rgb\n"
              "-2 7 1e-07 rgb\n"
              "0.2 0.2 7.2 3.7 il\n"
              "f\n"
              "gsave\n1 1 1 rgb\n0.2 0.2 m\n7.2 0.2 l\n7.2 3.7 l\n0.2 3.7 l\nf\ngrestore\n");
}

TEST(PostScriptDevice, NaNIsWrittenWithoutSign) {
    // A NaN with its sign bit set may be printed as -nan by the C library, so the text would
    // depend on how the NaN came about.
    const std::string body = drawPage(0, 0, 2, 1, [](PostScriptDevice& d) {
        d.moveTo(-std::numeric_limits<double>::quiet_NaN(), 0);
        d.setColor(std::numeric_limits<double>::infinity(), 0, 0);
    });
    EXPECT_EQ(body, "nan 0.2 m\ninf 0 0 rgb\n");
}

TEST(PostScriptDevice, GridPathsAreWholeNumbersAndSteps) {
    // 3.5 inches a unit: 8400 grid units; (0.001, 0) is 8.4 units to the right.
    const std::string body = drawPage(
        -1, 5, 1, 6,
        [](PostScriptDevice& d) {
            d.moveTo(-1, 5);
            d.lineTo(1, 6);
            d.lineTo(1 - 0.001, 6 - 0.0002);
            d.stroke();
            d.dot(1, 6);  // the other operations as on a plain page
            d.line(-1, 5, 1, 6);
        },
        2400);
    // The start is 0.2 * 2400 = 480 both ways. The third point lies at 17271.6 and 8878.32 units,
    // rounded to 17272 and 8878, and the step is the difference from the rounded point before it,
    // 17280 and 8880: -8 and -2.
    EXPECT_EQ(body,
              "480 480 M\n16800 8400 r\n-8 -2 r\ns\n"
              "7.2 3.7 d\n0.2 0.2 7.2 3.7 il\n");
}

TEST(PostScriptDevice, GridStepsNeverAddUpTheirRounding) {
    // 20000 steps of 0.3 units, written on four threads in chunks: the text is
    // that of one lineTo after the other, and the steps add up to the last
    // point rounded by itself, not to 20000 roundings.
    const auto point = [](std::size_t i) {
        // At 3.5 * 2400 = 8400 units to 1, x grows by 0.3 units a point and y by 0.15. The first x
        // are 480.3, 480.6 and 480.9, rounded to 480, 481 and 481, so the steps are 0, 1, 0.
        // Rounding each 0.3 by itself would give 0 every time and the line would never leave its
        // start.
        const double t = 0.3 * static_cast<double>(i + 1) / 8400.0;
        return std::pair{t, 5.0 + 0.5 * t};
    };
    const std::size_t count = 20000;
    const std::string chunked = drawPage(
        0, 5, 2, 6,
        [&](PostScriptDevice& d) {
            d.moveTo(0, 5);
            d.lineToEach(count, 4, point);
            d.stroke();
        },
        2400);
    const std::string single = drawPage(
        0, 5, 2, 6,
        [&](PostScriptDevice& d) {
            d.moveTo(0, 5);
            for (std::size_t i = 0; i < count; ++i) d.lineTo(point(i).first, point(i).second);
            d.stroke();
        },
        2400);
    EXPECT_EQ(chunked, single);
    std::istringstream in(chunked);
    long long x = 0, y = 0, dx = 0, dy = 0;
    std::string op;
    ASSERT_TRUE(in >> x >> y >> op);
    ASSERT_EQ(op, "M");
    std::size_t steps = 0;
    // The s of the stroke cannot be read as a number, which ends the loop after the last step.
    while (in >> dx >> dy >> op && op == "r") {
        x += dx;
        y += dy;
        ++steps;
    }
    // Steps of 0 0 are counted too: the device writes one for every point, even when the rounded
    // position stays the same.
    EXPECT_EQ(steps, count);
    const auto [lastX, lastY] = point(count - 1);
    EXPECT_EQ(x, std::llround((lastX * 3.5 + 0.2) * 2400));
    EXPECT_EQ(y, std::llround(((lastY - 5) * 3.5 + 0.2) * 2400));
}

TEST(PostScriptDevice, ReplacesAnExistingFileAndRefusesToOpenTwice) {
    ScratchDirectory dir;
    const auto file = dir / "old.ps";
    // The old text is longer than the new page, so any part of it left behind would show after the
    // trailer.
    std::ofstream(file) << "an earlier picture that is much longer than the new one will be\n";
    PostScriptDevice device;
    device.setRegion(0, 0, 1, 1);
    device.setPageSize(7, 11);
    device.setFileName(file.string());
    ASSERT_TRUE(device.open());
    // The refused second open must leave the first one intact: the close after it still completes
    // the page.
    EXPECT_FALSE(device.open());
    device.close();
    EXPECT_TRUE(device.completed());
    EXPECT_EQ(readFile(file), std::string(prologue) + "\nshowpage\n");
    device.close();  // not open any more: nothing happens
    EXPECT_EQ(readFile(file), std::string(prologue) + "\nshowpage\n");
}

TEST(PostScriptDevice, FailsToOpenInAMissingDirectoryWithAReason) {
    ScratchDirectory dir;
    PostScriptDevice device;
    device.setFileName((dir / "missing" / "page.ps").string());
    EXPECT_FALSE(device.open());
    EXPECT_NE(device.error(), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(PostScriptDevice, LongFileNamesAreNeverCut) {
    ScratchDirectory dir;
    std::filesystem::path file = dir.path();
    // Each name has 120 characters, short enough for common file systems, while the three together
    // pass 300. The last one is the file itself, so only its parents are created.
    for (int i = 0; i < 3; ++i) file /= std::string(120, static_cast<char>('a' + i));
    std::filesystem::create_directories(file.parent_path());
    ASSERT_GT(file.string().size(), 300u);
    PostScriptDevice device;
    device.setRegion(0, 0, 1, 1);
    device.setPageSize(7, 11);
    device.setFileName(file.string());
    ASSERT_TRUE(device.open());
    device.close();
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(PostScriptDevice, AbandonedDeviceLeavesNoFile) {
    ScratchDirectory dir;
    {
        PostScriptDevice device;
        device.setRegion(0, 0, 1, 1);
        device.setPageSize(7, 11);
        device.setFileName((dir / "unfinished.ps").string());
        ASSERT_TRUE(device.open());
        device.moveTo(0, 0);
    }
    // Looking for an empty directory, and not just for the missing page, also catches a partial
    // file left under another name.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
