/*
 * Keeps rays in a list sorted by record index, so that lookups, counts and out-of-order writes all
 * rest on one binary search.
 */
#include "boundary/ray_store.hpp"

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

std::vector<RayStore::Entry>::const_iterator findRecord(const std::vector<RayStore::Entry>& entries,
                                                        std::size_t record) {
    return std::lower_bound(entries.begin(), entries.end(), record,
                            [](const RayStore::Entry& e, std::size_t r) { return e.record < r; });
}

}  // namespace

const PleatingRay& RayStore::operator[](std::size_t record) const {
    // A miss returns a reference too, so the empty ray must outlive the call.
    static const PleatingRay none;
    const auto found = findRecord(entries_, record);
    return found != entries_.end() && found->record == record ? found->ray : none;
}

// With records 2, 5 and 9, a limit of 5 gives 1.
std::size_t RayStore::sizeWithin(std::size_t records) const {
    return static_cast<std::size_t>(findRecord(entries_, records) - entries_.begin());
}

void RayStore::assign(std::size_t record, PleatingRay ray) {
    // Past the last record no search is needed, and an empty ray has nothing to erase.
    if (entries_.empty() || entries_.back().record < record) {
        if (!ray.empty()) entries_.push_back(Entry{record, std::move(ray)});
        return;
    }
    // Some entry is at or above record here; inserting before it keeps the order.
    const auto at = entries_.begin() + (findRecord(entries_, record) - entries_.cbegin());
    const bool present = at != entries_.end() && at->record == record;
    if (ray.empty()) {
        if (present) entries_.erase(at);
    } else if (present) {
        at->ray = std::move(ray);
    } else {
        entries_.insert(at, Entry{record, std::move(ray)});
    }
}

}  // namespace corvane
