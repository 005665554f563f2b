/*
 * Flattens the parsed blocks of a text data file into one list of points, so that later steps can
 * walk cusps and ray points alike. The strict reader does the parsing and supplies the error; the
 * code here only copies its records, in a fixed order: boundary, positive rays, negative rays.
 * Each point carries its block's fraction and its place there.
 */
#include "certify/data_file.hpp"

#include "files/text_data_reader.hpp"

namespace corvane::certify {

namespace {

// The index restarts at 0 in each block, so a ray point is named by its kind, fraction and index
// together.
void addRayPoints(const RaySection& section, PointKind kind, DataFile& file) {
    for (const RayBlock& block : section.blocks) {
        int index = 0;
        for (const RayPointRecord& record : block.points) {
            file.points.push_back(DataPoint{kind, Fraction{block.p, block.q}, index++, record.line,
                                            record.x, record.y, record.xText, record.yText});
        }
    }
}

}  // namespace

const char* kindName(PointKind kind) {
    switch (kind) {
        case PointKind::cusp:
            return "cusp";
        case PointKind::positiveRay:
            return "pray";
        case PointKind::negativeRay:
            return "nray";
    }
    return "";
}

bool readDataFile(const std::string& name, DataFile& file, std::string& error) {
    // Cleared before reading, so a failed read leaves no points of an earlier file.
    file = DataFile{};
    TextDataFile data;
    TextDataError fault;
    if (!readTextDataFile(name, data, fault)) {
        error = fault.describe();
        return false;
    }
    std::size_t rayPoints = 0;
    for (const RaySection* section : {&data.positiveRays, &data.negativeRays}) {
        for (const RayBlock& block : section->blocks) rayPoints += block.points.size();
    }
    file.points.reserve(data.boundary.size() + rayPoints);
    int index = 0;
    for (const BoundaryRecord& record : data.boundary) {
        file.points.push_back(DataPoint{PointKind::cusp, Fraction{record.p, record.q}, index++,
                                        record.line, record.x, record.y, record.xText,
                                        record.yText});
    }
    // Taken before any ray point is appended; later it would count those too.
    file.cuspCount = file.points.size();
    addRayPoints(data.positiveRays, PointKind::positiveRay, file);
    addRayPoints(data.negativeRays, PointKind::negativeRay, file);
    return true;
}

}  // namespace corvane::certify
