// The one guard against a run that would replace its own files: each
// output's target (output_target.hpp, the end of its chain of links) held
// against every input's and every earlier output's.
//
// Failure modes: a name that cannot be examined (a loop of links, a
// directory that cannot be read) is never a clash here; its writer or reader
// reports it. An input that is not there yet clashes only with an output of
// the same name in the same directory, which the reader then fails to open
// before anything is written.

#include "files/replaced_files.hpp"

#include "files/output_target.hpp"

namespace corvane {

namespace {

struct Resolved {
    const RunFile* file;
    OutputTarget target;
};

std::vector<Resolved> resolveNamed(const std::vector<RunFile>& files) {
    std::vector<Resolved> resolved;
    for (const RunFile& file : files) {
        if (!file.name.empty()) resolved.push_back({&file, resolveOutputTarget(file.name)});
    }
    return resolved;
}

std::string shown(const RunFile& file) { return file.role + " " + file.name; }

}  // namespace

std::optional<std::string> replacedFileClash(const std::vector<RunFile>& inputs,
                                             const std::vector<RunFile>& outputs) {
    const std::vector<Resolved> read = resolveNamed(inputs);
    const std::vector<Resolved> written = resolveNamed(outputs);
    // What would be lost first: the data the run reads.
    for (const Resolved& output : written) {
        for (const Resolved& input : read) {
            if (!sameReplacedFile(output.target, input.target)) continue;
            return shown(*output.file) + " would replace " + shown(*input.file) +
                   ", which the run reads; nothing was computed";
        }
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        for (std::size_t j = i + 1; j < written.size(); ++j) {
            if (!sameReplacedFile(written[i].target, written[j].target)) continue;
            return shown(*written[i].file) + " and " + shown(*written[j].file) +
                   " name the same file, and one would replace the other; nothing was computed";
        }
    }
    return std::nullopt;
}

}  // namespace corvane
