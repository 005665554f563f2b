// corvane-plot-helper, run by corvane-plot only:
//   corvane-plot-helper check DATAFILE
//     the data file read whole by the text data reader (the rules of every
//     program): status 0, or 1 with one line naming the file, the line and
//     the fault; a Mathematica file is named as such.
//   corvane-plot-helper place FIGURE TARGET
//     the figure gnuplot wrote (FIGURE, a scratch file) checked whole for the
//     kind TARGET's extension names, then written to TARGET as every program
//     writes its files (files/output_file.hpp: a temporary beside the target,
//     renamed over it once complete; the old figure kept on any failure):
//     status 0, or 1 with one line.
// Every message begins "corvane-plot: ", the command the user ran.

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "files/output_file.hpp"
#include "files/temporary_registry.hpp"
#include "files/text_data_reader.hpp"
#include "plot/figure_check.hpp"

namespace {

int fail(const std::string& why) {
    std::cerr << "corvane-plot: " << why << "\n";
    return 1;
}

int checkData(const std::string& name) {
    corvane::TextDataFile data;
    corvane::TextDataError error;
    if (corvane::readTextDataFile(name, data, error)) {
        for (const corvane::BoundaryRecord& record : data.boundary) {
            if (!corvane::finiteCusp(record, name, error)) return fail(error.describe());
        }
        return 0;
    }
    // The file corvane -mathematica writes begins with its assignment.
    std::ifstream in(name);
    std::string first;
    if (error.line == 1 && std::getline(in, first) && first.rfind("maskitbdy", 0) == 0) {
        return fail(name + " is a Mathematica file (corvane -mathematica), not a text data file "
                           "(corvane -text)");
    }
    return fail(error.describe());
}

int place(const std::string& figure, const std::string& target) {
    const std::size_t dot = target.rfind('.');
    const std::string kind = dot == std::string::npos ? "" : target.substr(dot + 1);
    const std::string fault = corvane::plot::figureFault(figure, kind);
    if (!fault.empty()) return fail("gnuplot's figure for " + target + " " + fault + "; " + target +
                                    " was not written");
    std::ifstream in(figure, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    corvane::OutputFile file;
    if (file.open(target)) {
        file.write(bytes);
        if (file.commit()) return 0;
    }
    return fail("cannot write " + target + (file.error().empty() ? "" : ": " + file.error()));
}

}  // namespace

int main(int argc, char** argv) {
    corvane::installSignalHandling();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "check" && argc == 3) return checkData(argv[2]);
    if (mode == "place" && argc == 4) return place(argv[2], argv[3]);
    std::cerr << "usage: corvane-plot-helper check DATAFILE | place FIGURE TARGET "
                 "(run by corvane-plot)\n";
    return 2;
}
