#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "graphics/postscript_device.hpp"
#include "run_binary.hpp"

using corvane::PostScriptDevice;

namespace {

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
// between the prologue and the trailer.
template <typename Draw>
std::string drawPage(double xMin, double yMin, double xMax, double yMax, Draw draw) {
    ScratchDirectory dir;
    const auto file = dir / "page.ps";
    {
        PostScriptDevice device;
        device.setRegion(xMin, yMin, xMax, yMax);
        device.setPageSize(7.0, 11.0);
        device.setFileName(file.string());
        EXPECT_TRUE(device.open());
        draw(device);
        device.close();
        EXPECT_TRUE(device.completed()) << device.error();
    }
    const std::string text = readFile(file);
    const std::string trailer = "\nshowpage\n";
    EXPECT_EQ(text.substr(0, std::string(prologue).size()), prologue);
    EXPECT_GE(text.size(), std::string(prologue).size() + trailer.size());
    EXPECT_EQ(text.substr(text.size() - trailer.size()), trailer);
    return text.substr(std::string(prologue).size(),
                       text.size() - std::string(prologue).size() - trailer.size());
}

TEST(PostScriptDevice, WideRegionIsLimitedByTheWidth) {
    const std::string body = drawPage(-1, 5, 1, 6, [](PostScriptDevice& d) {
        EXPECT_EQ(d.scale, 3.5);
        d.moveTo(-1, 5);
        d.lineTo(1, 6);
        d.stroke();
    });
    EXPECT_EQ(body, "0.2 0.2 m\n7.2 3.7 l\ns\n");
}

TEST(PostScriptDevice, TallRegionIsLimitedByTheHeight) {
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
    EXPECT_EQ(body,
              "0.5 1 0.333333 rgb\n"
              "-2 7 1e-07 rgb\n"
              "0.2 0.2 7.2 3.7 il\n"
              "f\n"
              "gsave\n1 1 1 rgb\n0.2 0.2 m\n7.2 0.2 l\n7.2 3.7 l\n0.2 3.7 l\nf\ngrestore\n");
}

TEST(PostScriptDevice, NaNIsWrittenWithoutSign) {
    const std::string body = drawPage(0, 0, 2, 1, [](PostScriptDevice& d) {
        d.moveTo(-std::numeric_limits<double>::quiet_NaN(), 0);
        d.setColor(std::numeric_limits<double>::infinity(), 0, 0);
    });
    EXPECT_EQ(body, "nan 0.2 m\ninf 0 0 rgb\n");
}

TEST(PostScriptDevice, ReplacesAnExistingFileAndRefusesToOpenTwice) {
    ScratchDirectory dir;
    const auto file = dir / "old.ps";
    std::ofstream(file) << "an earlier picture that is much longer than the new one will be\n";
    PostScriptDevice device;
    device.setRegion(0, 0, 1, 1);
    device.setPageSize(7, 11);
    device.setFileName(file.string());
    ASSERT_TRUE(device.open());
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
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
