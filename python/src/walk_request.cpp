/*
 * Settles the stretch to walk, its starting cusp and any warnings from the caller's optional
 * arguments. ZoomRequest does the parsing and file reading against in-memory streams, whose text
 * becomes exception messages or warnings. The memory check comes last, on the settled stretch, and
 * runs for the default walk too.
 */
#include "walk_request.hpp"

#include <sstream>
#include <stdexcept>

#include "driver/run_checks.hpp"
#include "driver/zoom_request.hpp"
#include "messages.hpp"
#include "slice/slice_family.hpp"

namespace corvane::python {

namespace {

std::string fractionText(const Fraction& f) { return std::to_string(f.p) + "/" + std::to_string(f.q); }

}  // namespace

Walk resolveWalk(const WalkArguments& arguments) {
    // These defaults stand when no stretch, cusp or file is given; an end given alone keeps the
    // start 0/1 and its default cusp.
    Walk walk{Fraction{0, 1}, Fraction{1, 1}, MaskitFamily::startCusp, {}};
    if (arguments.qmax < 0) throw std::invalid_argument("qmax must be 0 or more");
    if (arguments.startCusp && arguments.zoomFile) {
        throw std::invalid_argument("give the start's cusp either as start_cusp or in a data file "
                                    "(zoom), not both");
    }

    if (arguments.start || arguments.end || arguments.startCusp || arguments.zoomFile) {
        // The program's zoom request checks the fractions and reads the data
        // file; its argument is put together from the fractions, so no file
        // name can be misread as a part of it, and the file named apart.
        const Fraction start = arguments.start.value_or(walk.start);
        const Fraction end = arguments.end.value_or(walk.end);
        ZoomRequest zoom;
        std::ostringstream console;
        std::ostringstream errors;
        // The name "file" only satisfies the syntax and is replaced before any reading. A start of
        // 1/3 with no end gives "file:1/3,1/1".
        if (!zoom.parseArgument("file:" + fractionText(start) + "," + fractionText(end), console)) {
            throw std::invalid_argument(joinedMessage(messageLines(console.str())));
        }
        // A start that is not below the end is only a warning: the boundary
        // is the start alone.
        for (std::string& line : messageLines(console.str())) walk.warnings.push_back(line);
        // Emptied so that warnings already taken are not repeated in the message of a failed file
        // read.
        console.str("");
        walk.start = zoom.start;
        walk.end = zoom.end;
        if (arguments.zoomFile) {
            zoom.dataFile = *arguments.zoomFile;
            if (!zoom.readDataFile(console, errors)) {
                std::vector<std::string> lines = messageLines(console.str());
                // Console lines go first, so joinedMessage leads with the refusal and puts the
                // error details in parentheses.
                for (std::string& line : messageLines(errors.str())) lines.push_back(line);
                throw std::invalid_argument(joinedMessage(lines));
            }
            walk.startCusp = zoom.startCusp;
        } else if (arguments.startCusp) {
            // This cusp is taken as given, with no check here that it belongs to the start.
            walk.startCusp = *arguments.startCusp;
        } else if (!(walk.start.p == 0 && walk.start.q == 1)) {
            throw std::invalid_argument("the walk from " + fractionText(walk.start) +
                                        " needs the cusp of " + fractionText(walk.start) +
                                        ": give start_cusp, or zoom, a data file that holds it");
        }
        // Only a warning: a start of 1/100 with qmax 50 still goes on to the memory check.
        if (walk.start.q > arguments.qmax) {
            walk.warnings.push_back("the zoom start " + fractionText(walk.start) +
                                    " has a denominator above qmax " +
                                    std::to_string(arguments.qmax) +
                                    ", so the walk passes over part of the stretch");
        }
    }

    std::ostringstream errors;
    if (!boundaryFitsInMemory(walk.start, walk.end, arguments.qmax, errors)) {
        throw BoundaryTooLarge{joinedMessage(messageLines(errors.str()))};
    }
    return walk;
}

}  // namespace corvane::python
