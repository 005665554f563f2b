/*
 * Runs the built program in scratch directories and checks the files, console text, error text and
 * exit status it leaves behind. Several tests chain runs: one writes a text file, and a later run
 * zooms into it or overwrites it. Each scratch directory serves as the working directory, so
 * relative file names in the arguments are read back from there, and listing it at the end also
 * reveals leftover files. Refused requests exit with 255 and failed writes with 1, while a failed
 * write does not stop the outputs after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_binary.hpp"

namespace fs = std::filesystem;

namespace {

// The boundary records (p/q in walk order) of a text data file.
std::vector<std::string> boundaryFractions(const std::string& text) {
    const auto all = splitLines(text);
    std::vector<std::string> fractions;
    // The fourth line reads like "2 points in total"; stoi takes the leading number and ignores
    // the words. The records start on the next line, and at() throws if the file holds fewer than
    // the count says.
    const int count = std::stoi(all.at(3));
    for (int i = 0; i < count; ++i) {
        std::istringstream record(all.at(4 + i));
        double x, y;
        int p, q;
        record >> x >> y >> p >> q;
        fractions.push_back(fractionText({p, q}));
    }
    return fractions;
}

TEST(EndToEnd, ZoomIntoAnEarlierTextFile) {
    ScratchDirectory dir;
    const BinaryRun first = runBinary({"-text", "out.txt", "-notpray", "-notnray"}, dir);
    ASSERT_EQ(first.status, 0) << first.err;
    const BinaryRun zoomed =
        runBinary({"-zoom", "out.txt:1/3,1/2", "-qmax", "7", "-text", "zoom.txt"}, dir);
    ASSERT_EQ(zoomed.status, 0) << zoomed.err;
    EXPECT_EQ(splitLines(zoomed.out).at(0), "Computing boundary using the order 7 farey sequence");
    // The fractions with denominators up to 7 from 1/3 to 1/2 are 1/3, 2/5, 3/7 and 1/2, so both
    // ends of the request belong to the walk.
    EXPECT_EQ(boundaryFractions(readFile(dir / "zoom.txt")),
              (std::vector<std::string>{"1/3", "2/5", "3/7", "1/2"}));
    // The start cusp is taken from the earlier file, as written there.
    const auto earlier = splitLines(readFile(dir / "out.txt"));
    const auto now = splitLines(readFile(dir / "zoom.txt"));
    const auto start = std::find_if(earlier.begin(), earlier.end(), [](const std::string& l) {
        // The leading space makes the numerator exactly 1, so a record ending in "11 3" does not
        // match. The size test comes first because size() - 4 is unsigned and would wrap on a
        // shorter line, making substr throw.
        return l.size() > 4 && l.substr(l.size() - 4) == " 1 3";
    });
    ASSERT_NE(start, earlier.end());
    EXPECT_EQ(now.at(4), *start);
}

TEST(EndToEnd, ZoomRequestMessagesAndExitCodes) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-text", "out.txt", "-qmax", "12", "-notpray", "-notnray"}, dir).status, 0);
    // A copy under a one-letter name checks that the shortest possible file name before the colon
    // is accepted.
    fs::copy_file(dir / "out.txt", dir / "a");
    std::ofstream(dir / "empty.txt").close();
    // The record -1/2 really is in this file, so its case can fail only on the rule for p1 and q1,
    // not on the search.
    std::ofstream(dir / "handmade.txt") << "Viewport (left bottom right top)\n0,1,2,3\n"
                                           "Boundary (x y p q)\n2 points in total\n"
                                           "0.5 1.5 -1 2\n1 1.7 1 2\n";
    // The count says 1 but two records follow. Asking for 1/2 must fail, which shows that the
    // count, not the end of the file, bounds the search.
    std::ofstream(dir / "short.txt") << "Viewport (left bottom right top)\n0,1,2,3\n"
                                        "Boundary (x y p q)\n1 points in total\n"
                                        "0 2 0 1\n1 1.7320508 1 2\n";
    const std::string title = "Computing boundary using the order 12 farey sequence\n";
    struct Case {
        std::string zoom;
        int status;
        std::string consoleStart;
        std::string errors = "";
    };
    // Fractions are compared by value for the order warning but looked up by p and q as written:
    // 2/4 warns against 1/2 and is then not found. Reversed ends alone only warn, and the run goes
    // on. Text after the second fraction is ignored, as in 1/2x, while a comma in the path or a
    // missing numerator breaks the argument.
    const Case cases[] = {
        {"empty.txt:0/1,1/1", 0, title},
        {"out.txt:1/2,1/3", 0, "p1/q1 must be smaller than p2/q2.\n" + title},
        // 2/4 equals 1/2 in value, so the request also warns.
        {"out.txt:2/4,1/2", 255,
         "p1/q1 must be smaller than p2/q2.\nCould not find those fractions in that datafile.\n"},
        {"out.txt 1/3,1/2", 255, "Error in argument to -zoom\n"},
        {"a:1/3,1/2", 0, title},
        {"dir,x/out.txt:1/3,1/2", 255, "Error in argument to -zoom\n"},
        {"out.txt:1/3,1/2x", 0, title},
        {"out.txt:/3,1/2", 255, "Error in argument to -zoom\n"},
        {"missing.txt:1/3,1/2", 255, "Failed to load zoom file.\n",
         "corvane: zoom file missing.txt: cannot be opened: No such file or directory\n"},
        {"short.txt:1/2,1/1", 255, "Could not find those fractions in that datafile.\n"},
        {"handmade.txt:-1/2,1/2", 255, "p1/q1 must have p1 >= 0 and q1 >= 1.\n"},
    };
    for (const Case& c : cases) {
        const BinaryRun run = runBinary({"-zoom", c.zoom, "-qmax", "12"}, dir);
        EXPECT_EQ(run.status, c.status) << c.zoom;
        EXPECT_EQ(run.out.substr(0, c.consoleStart.size()), c.consoleStart) << c.zoom;
        // A successful run prints more after the expected start, so only the start is compared
        // above. A refused one must print nothing beyond its message.
        if (c.status != 0) {
            EXPECT_EQ(run.out, c.consoleStart) << c.zoom;
        }
        EXPECT_EQ(run.err, c.errors) << c.zoom;
    }
}

TEST(EndToEnd, ReversedZoomRunsWithTheStartAlone) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-text", "out.txt", "-qmax", "12", "-notpray", "-notnray"}, dir).status, 0);
    const BinaryRun run = runBinary({"-zoom", "out.txt:1/2,1/3", "-text", "z.txt"}, dir);
    ASSERT_EQ(run.status, 0);
    // The start 1/2 already lies past the end 1/3, so the walk stops after its first point.
    EXPECT_EQ(boundaryFractions(readFile(dir / "z.txt")), std::vector<std::string>{"1/2"});
}

TEST(EndToEnd, OutputsComeInTheirFixedOrderWithTheSameBytesEveryTime) {
    ScratchDirectory dir;
    const std::vector<std::string> files = {"m.txt", "t.txt", "p.ps", "d.txt", "c.txt"};
    // The same five outputs in three argument orders; the console lines below must come in one
    // order for all three.
    const std::vector<std::vector<std::string>> orders = {
        {"-mathematica", "m.txt", "-text", "t.txt", "-ps", "p.ps", "-tda", "d.txt", "-ica", "c.txt"},
        {"-ica", "c.txt", "-tda", "d.txt", "-ps", "p.ps", "-text", "t.txt", "-mathematica", "m.txt"},
        {"-ps", "p.ps", "-ica", "c.txt", "-mathematica", "m.txt", "-tda", "d.txt", "-text", "t.txt"},
    };
    std::vector<std::string> firstContents;
    for (const auto& order : orders) {
        std::vector<std::string> arguments = order;
        arguments.insert(arguments.end(), {"-qmax", "20", "-icasteps", "8"});
        const BinaryRun run = runBinary(arguments, dir);
        ASSERT_EQ(run.status, 0) << run.err;
        auto console = splitLines(run.out);
        // Five announcements and the Results line make the last six lines; without this check,
        // end() - 6 could point before the beginning.
        ASSERT_GE(console.size(), 6u);
        const std::vector<std::string> tail(console.end() - 6, console.end());
        EXPECT_EQ(tail[0], "Writing Mathematica output to file m.txt");
        EXPECT_EQ(tail[1], "Writing text output to file t.txt");
        EXPECT_EQ(tail[2], "Writing postscript output to file p.ps");
        EXPECT_EQ(tail[3], "Running trace derivative analysis and saving to file d.txt");
        EXPECT_EQ(tail[4], "Running image circle analysis and saving to file c.txt");
        EXPECT_EQ(tail[5].rfind("Results: Min = ", 0), 0u);
        std::vector<std::string> contents;
        for (const auto& file : files) contents.push_back(readFile(dir / file));
        // The first order supplies the reference bytes and the other two are compared with it.
        if (firstContents.empty()) {
            firstContents = contents;
        } else {
            EXPECT_EQ(contents, firstContents);
        }
    }
    // Three runs wrote over the same five names, so any further entry would be a leftover of the
    // writing.
    EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"c.txt", "d.txt", "m.txt", "p.ps", "t.txt"}));
}

// The environment switches the vector kernel off; the files stay the same.
TEST(EndToEnd, VectorKernelSwitchedOffGivesTheSameFiles) {
    ScratchDirectory dir;
    const std::vector<std::string> args = {"-qmax", "600", "-notpray", "-notnray"};
    auto withFiles = [&](const std::string& tag) {
        std::vector<std::string> all = args;
        for (const char* option : {"-text", "-mathematica"}) {
            all.push_back(option);
            // The tag and the option make the file name, such as "on-text" and "off-mathematica",
            // so the two runs never write to the same file.
            all.push_back(tag + option);
        }
        return all;
    };
    for (const std::string cpus : {"1", "all"}) {
        // One CPU and all CPUs are both tried, as the way the work is split must not change the
        // bytes either.
        const std::string prefix = cpus == "1" ? onCpus(1) : "";
        const BinaryRun on = runBinary(withFiles("on"), dir, prefix);
        const BinaryRun off = runBinary(withFiles("off"), dir, "CORVANE_NO_AVX512=1 " + prefix);
        ASSERT_EQ(on.status, 0) << on.err;
        ASSERT_EQ(off.status, 0) << off.err;
        for (const char* option : {"-text", "-mathematica"}) {
            const std::string bytes = readFile(dir / (std::string("on") + option));
            // Two missing or empty files would also compare equal, so the size is checked first.
            // The comparison below is a plain truth test, which keeps a failure from printing both
            // large files.
            ASSERT_GT(bytes.size(), 100000u) << option;
            EXPECT_TRUE(readFile(dir / (std::string("off") + option)) == bytes)
                << option << " on " << cpus << " CPUs";
        }
    }
}

TEST(EndToEnd, ImageCircleAnalysisModes) {
    ScratchDirectory dir;
    const BinaryRun nosave = runBinary({"-qmax", "10", "-notpray", "-notnray", "-icanosave"}, dir);
    ASSERT_EQ(nosave.status, 0);
    const auto nosaveLines = splitLines(nosave.out);
    EXPECT_EQ(nosaveLines.at(nosaveLines.size() - 2), "Running image circle analysis without saving.");
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // With both switches given, the file name wins over -icanosave: the analysis is saved, and its
    // result line stays the same as without saving.
    const BinaryRun saved =
        runBinary({"-qmax", "10", "-notpray", "-notnray", "-icanosave", "-ica", "c.txt"}, dir);
    ASSERT_EQ(saved.status, 0);
    const auto savedLines = splitLines(saved.out);
    EXPECT_EQ(savedLines.at(savedLines.size() - 2),
              "Running image circle analysis and saving to file c.txt");
    EXPECT_EQ(savedLines.back(), nosaveLines.back());
    EXPECT_EQ(savedLines.back().rfind("Results: Min = ", 0), 0u);
    EXPECT_TRUE(fs::exists(dir / "c.txt"));
    // An empty -ica value leaves the analysis off.
    const BinaryRun off = runBinary({"-qmax", "10", "-notpray", "-notnray", "-ica"}, dir);
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.out.find("image circle"), std::string::npos);
}

TEST(EndToEnd, UnwritableFilesAreReportedAndTheRunGoesOn) {
    ScratchDirectory dir;
    // The directory "none" does not exist, so three of the four outputs fail. The picture sits
    // between them in writing order and must still be made.
    const BinaryRun run = runBinary({"-qmax", "10", "-notpray", "-notnray", "-text", "none/t.txt",
                                     "-tda", "none/d.txt", "-ica", "none/c.txt", "-ps", "p.ps"},
                                    dir);
    // The successful picture after the failed text file must not turn the status back to 0.
    EXPECT_EQ(run.status, 1);
    const auto console = splitLines(run.out);
    EXPECT_EQ(console.at(console.size() - 4), "Writing text output to file none/t.txt");
    EXPECT_EQ(console.at(console.size() - 3), "Writing postscript output to file p.ps");
    EXPECT_EQ(console.at(console.size() - 2),
              "Running trace derivative analysis and saving to file none/d.txt");
    // No Results line: 1000 and 0 would be taken for results.
    EXPECT_EQ(console.back(), "Running image circle analysis and saving to file none/c.txt");
    const auto errors = splitLines(run.err);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].rfind("corvane: could not write file none/t.txt: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("No such file or directory"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1].rfind("corvane: could not write file none/d.txt: ", 0), 0u);
    EXPECT_EQ(errors[2].rfind("corvane: could not write file none/c.txt: ", 0), 0u);
    EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"p.ps"});
}

TEST(EndToEnd, WritingToAFullDeviceFails) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "/dev/full is missing on this machine";
    ScratchDirectory dir;
    // Opening /dev/full succeeds and only writing fails, with ENOSPC. A buffered writer may not
    // see that before its last flush, so each output has to check its writes through to the end.
    for (const char* option : {"-text", "-mathematica", "-ps", "-tda", "-ica"}) {
        const BinaryRun run = runBinary({"-qmax", "10", option, "/dev/full"}, dir);
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_NE(run.err.find("could not write file /dev/full: "), std::string::npos) << option;
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    }
}

TEST(EndToEnd, AFailedWriteLeavesTheEarlierFileUntouched) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-qmax", "5", "-text", "t.txt"}, dir).status, 0);
    const std::string earlier = readFile(dir / "t.txt");
    // POSIX counts ulimit -f in 512-byte units, so 16 of them are 8192 bytes. The earlier file
    // lies below that, while order 200 has thousands of records and goes beyond it.
    ASSERT_LT(earlier.size(), 8192u);
    // A file-size limit of 8 blocks stops the larger file part-way.
    const BinaryRun run = runBinary({"-qmax", "200", "-text", "t.txt"}, dir,
                                    "trap '' XFSZ; ulimit -f 16;");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("could not write file t.txt: writing failed: File too large"), std::string::npos)
        << run.err;
    // Truncating the target before the new bytes were complete would have lost these contents. The
    // listing below shows that no partial file stays behind either.
    EXPECT_EQ(readFile(dir / "t.txt"), earlier);
    EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"t.txt"});
}

TEST(EndToEnd, SymbolicLinkTargetsAreFollowed) {
    ScratchDirectory dir;
    fs::create_directory(dir / "real");
    std::ofstream(dir / "real" / "t.txt") << "old\n";
    // The link target is relative to the directory holding the link, so real/t.txt is found
    // whatever the current directory of the test is.
    fs::create_symlink("real/t.txt", dir / "link.txt");
    ASSERT_EQ(runBinary({"-qmax", "5", "-text", "link.txt"}, dir).status, 0);
    // Renaming a finished file onto the link's own name would replace the link by a regular file
    // and leave the old text in real/t.txt.
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(readFile(dir / "real" / "t.txt").rfind("Viewport (left bottom right top)\n", 0),
              0u);
    EXPECT_EQ(directoryEntries(dir / "real"), std::vector<std::string>{"t.txt"});
}

TEST(EndToEnd, PictureToStandardOutput) {
    ScratchDirectory dir;
    const BinaryRun run = runBinary({"-qmax", "5", "-ps", "/dev/stdout"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // The announcement and the picture share one stream, so the announcement must be flushed
    // before the first picture byte. Otherwise "%!" would not follow it directly.
    const std::string line = "Writing postscript output to file /dev/stdout\n%!\n";
    const auto at = run.out.find(line);
    ASSERT_NE(at, std::string::npos);
    // The expected ending is 10 characters long and must be the last output, so nothing is printed
    // after the picture.
    EXPECT_EQ(run.out.substr(run.out.size() - 10), "\nshowpage\n");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(EndToEnd, PictureThroughAPipeAndTextIntoAFifo) {
    ScratchDirectory dir;
    const std::string cd = "cd " + shellQuote(dir.path().string()) + " && ";
    const std::string binary = shellQuote(CORVANE_BINARY);
    // A pipeline returns the status of its last command, here cat, so a failure of the program
    // shows only in the contents checked below.
    ASSERT_EQ(std::system((cd + binary + " -qmax 5 -ps /dev/stdout | cat > piped.out").c_str()), 0);
    const std::string piped = readFile(dir / "piped.out");
    EXPECT_NE(piped.find("Writing postscript output to file /dev/stdout\n%!\n"), std::string::npos);
    EXPECT_EQ(piped.substr(piped.size() - 10), "\nshowpage\n");

    // The reader runs in the background of the same shell, which waits for it.
    ASSERT_EQ(std::system((cd + "mkfifo fifo && { cat fifo > from-fifo.txt & " + binary +
                           " -qmax 5 -text fifo -notpray -notnray > console.out; wait; } && " +
                           binary + " -qmax 5 -text direct.txt -notpray -notnray > /dev/null")
                              .c_str()),
              0);
    // A fifo cannot be rewound or replaced by a finished file, yet the reader must get the same
    // bytes as a regular file holds.
    EXPECT_EQ(readFile(dir / "from-fifo.txt"), readFile(dir / "direct.txt"));
    EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"console.out", "direct.txt", "fifo",
                                                             "from-fifo.txt", "piped.out"}));
}

TEST(EndToEnd, PicturesRenderWithGhostscript) {
    if (!haveTool("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed: rendering not checked";
    ScratchDirectory dir;
    // One picture with rays and one with the boundary alone, so the page is also checked when
    // there are no rays to draw.
    for (const auto& extra : std::vector<std::vector<std::string>>{{}, {"-notpray", "-notnray"}}) {
        std::vector<std::string> arguments{"-ps", "p.ps"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        ASSERT_EQ(runBinary(arguments, dir).status, 0);
        // The error stream is joined after the redirection to gs.log, so both streams end up in
        // the log. The low resolution keeps the image small.
        const std::string command = "cd " + shellQuote(dir.path().string()) +
                                    " && gs -dSAFER -dBATCH -dNOPAUSE -dQUIET -sDEVICE=png16m "
                                    "-r20 -sOutputFile=p.png p.ps >gs.log 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << readFile(dir / "gs.log");
        // Ghostscript runs quietly here, so even a warning that leaves the status at 0 shows up as
        // text in the log.
        EXPECT_EQ(readFile(dir / "gs.log"), "");
        EXPECT_GT(fs::file_size(dir / "p.png"), 0u);
    }
}

}  // namespace
