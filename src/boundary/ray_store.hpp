#pragma once

// The pleating rays of a boundary, held apart from its records.
//
// Only the cusps with q <= rayqmax get rays, a few dozen among the millions
// of records of a large order, so a record carries its fraction and its cusp
// alone (24 bytes) and each sign's rays live in one RayStore: the traced
// records' indices in increasing order, each with its ray. A record without a
// ray of that sign reads as an empty ray, exactly as when every record
// carried two vectors, most of them empty (48 bytes of a 72-byte record).
// Memory: 32 bytes per ray for its entry, and 16 per ray point.

#include <cstddef>
#include <vector>

#include "slice/complex.hpp"

namespace corvane {

// The points of one pleating ray in tracing order; the cusp is not included.
using PleatingRay = std::vector<Complex>;

class RayStore {
public:
    struct Entry {
        std::size_t record;
        PleatingRay ray;
    };

    // The ray of the record at this index; empty when it has none.
    const PleatingRay& operator[](std::size_t record) const;

    // Gives the record this ray, replacing any it had; an empty ray leaves it
    // without one. Cheapest in increasing record order (an append).
    void assign(std::size_t record, PleatingRay ray);

    void clear() { entries_.clear(); }

    // The records with a non-empty ray, in increasing record order.
    std::size_t size() const { return entries_.size(); }
    // How many of them index one of the first `records` records: a list of
    // records cut short (points.resize) has no rays beyond its end, and the
    // writers read only these.
    std::size_t sizeWithin(std::size_t records) const;
    bool empty() const { return entries_.empty(); }
    const Entry& entry(std::size_t k) const { return entries_[k]; }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;  // records strictly increasing, rays never empty
};

}  // namespace corvane
