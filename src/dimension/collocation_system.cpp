/*
 * Codes the limit set by words in the letters abAB and builds from them the pieces, the maps
 * between them and the discs on which those maps contract. The stages depend on each other in
 * order: the chain prefixes decide the pieces, the pieces decide the branches and the parabolic
 * families, all these maps together decide the discs, and the discs decide where each family's
 * tail may start. A piece's index in system.pieces also numbers its disc and is the from and to of
 * every map. A stage that fails ends the build with the reason in `why` and no system.
 */
#include "dimension/collocation_system.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace corvane::dimension {

namespace {

constexpr double largestRadius = 50.0;  // the chart holds the limit set in a region of size ~1
// A family whose tail starts later than this is too nearly singular on its
// disc for the quadrature to pay (the group is then close to one where the
// family's exit is itself parabolic).
constexpr int maxDirectTerms = 400;

// Repeats p and cuts it off, so "ab" at length 5 gives "ababa". p must not be empty, or the loop
// would not end.
std::string periodic(const std::string& p, std::size_t length) {
    std::string s;
    while (s.size() < length) s += p;
    return s.substr(0, length);
}

// A word of equal length is a rotation exactly when it occurs in x written twice: "bAa" is found
// in "abAabA".
bool rotationOf(const std::string& x, const std::string& y) {
    return x.size() == y.size() && (x + x).find(y) != std::string::npos;
}

// Sorts a word into a chain region, a piece or neither by its first letters. The chains are needed
// while the pieces are grown; index and deepest are filled afterwards, and find needs all three.
struct Lookup {
    std::vector<std::string> chains;  // chain prefix per pattern
    std::map<std::string, int> index;
    std::size_t deepest = 0;
    // The piece that is a beginning of `word`; -1 a chain region, -2 none.
    int find(const std::string& word, int& chain) const {
        // Chains are tested before pieces. A word shorter than a chain's prefix does not match it,
        // and `chain` is written only when -1 is returned.
        for (std::size_t i = 0; i < chains.size(); ++i) {
            if (word.compare(0, chains[i].size(), chains[i]) == 0) {
                chain = static_cast<int>(i);
                return -1;
            }
        }
        // No piece is a beginning of another, since grow stops at each one, so at most one length
        // can match.
        for (std::size_t len = 1; len <= std::min(word.size(), deepest); ++len) {
            const auto it = index.find(word.substr(0, len));
            if (it != index.end()) return it->second;
        }
        return -2;
    }
};

// Splits a word letter by letter until it is deep enough. A word that begins a chain prefix is
// split further even beyond baseDepth, so that the chain region is cut out exactly and its
// neighbours become pieces of their own.
void grow(const std::string& word, int baseDepth, const Lookup& lookup,
          std::vector<std::string>& pieces) {
    for (const std::string& c : lookup.chains) {
        if (word.compare(0, c.size(), c) == 0) return;  // a chain region
    }
    bool properBeginning = false;
    for (const std::string& c : lookup.chains) {
        properBeginning = properBeginning || (c.size() > word.size() && c.compare(0, word.size(), word) == 0);
    }
    if (static_cast<int>(word.size()) >= baseDepth && !properBeginning) {
        pieces.push_back(word);
        return;
    }
    const Letter last = letterOf(word.back());
    for (int t = 0; t < 3; ++t) {
        // The steps +1, 0 and -1 leave out last + 2, the inverse letter, so the words stay
        // reduced. After a (0) come b (1), a (0) and B (3).
        const Letter k = (last + 1 - t) & 3;  // the circular order of the continuations
        grow(word + "abAB"[k], baseDepth, lookup, pieces);
    }
}

// The disc is centred on the bounding box and reaches the furthest edge, so it covers all the
// discs but need not be the smallest that does. Discs of radius 1 at 0 and 4 give centre 2 and
// radius 3. The list must not be empty.
Disc hullOf(const std::vector<Disc>& discs) {
    double left = INFINITY, right = -INFINITY, low = INFINITY, high = -INFINITY;
    for (const Disc& d : discs) {
        left = std::min(left, d.centre.real() - d.radius);
        right = std::max(right, d.centre.real() + d.radius);
        low = std::min(low, d.centre.imag() - d.radius);
        high = std::max(high, d.centre.imag() + d.radius);
    }
    Disc hull{{0.5 * (left + right), 0.5 * (low + high)}, 0.0};
    for (const Disc& d : discs) hull.radius = std::max(hull.radius, std::abs(d.centre - hull.centre) + d.radius);
    return hull;
}

// Whether the pole of g lies outside d with room (the factor 1 + c (z - z0) /
// (c z0 + d) stays in the disc |x - 1| < 1 / 1.05... of the principal power).
bool poleOutside(const Matrix& g, const Disc& d) {
    const Point q = g.c * d.centre + g.d;
    return std::abs(g.c) * d.radius * 1.05 < std::abs(q);
}

// The values of m at which a family's tail is looked at while the discs are
// found: from the settling index to infinity, densely enough that the
// collocation's quadrature nodes lie between two of them.
std::vector<double> tailSamples(int start) {
    // Three samples to each doubling, from start to 2^20 times start, then 1e30 in place of
    // infinity. From 2 they run 2, 2.52, 3.17, 4 and on.
    std::vector<double> m;
    for (int k = 0; k <= 60; ++k) m.push_back((start + 0.0) * std::pow(2.0, k / 3.0) + (k > 0 ? 0.0 : 0.0));
    m.push_back(1e30);
    return m;
}

}  // namespace

// The entries are linear in m because a matrix 1 + N with N^2 = 0 has the powers 1 + m N. m may be
// any real number, which the tail's quadrature points and the samples above rely on.
Matrix familyMap(const Matrix& m0, const Matrix& m1, double m) {
    return {m0.a + m * m1.a, m0.b + m * m1.b, m0.c + m * m1.c, m0.d + m * m1.d};
}

// The diameter of d that points at the pole is carried to a diameter of the image circle, so its
// two ends give centre and radius. For 1 / z on the disc of centre 2 and radius 1 the ends 1 and 3
// go to 1 and 1/3, giving centre 2/3 and radius 1/3. The pole must lie outside d.
Disc imageDisc(const Matrix& g, const Disc& d) {
    if (g.c == Point{0.0, 0.0}) return {g(d.centre), std::abs(g.a / g.d) * d.radius};
    const Point pole = -g.d / g.c;
    Point toward = pole - d.centre;
    toward /= std::abs(toward);
    const Point z1 = d.centre + d.radius * toward, z2 = d.centre - d.radius * toward;
    const Point w1 = g(z1), w2 = g(z2);
    return {0.5 * (w1 + w2), 0.5 * std::abs(w1 - w2)};
}

std::optional<CollocationSystem> buildCollocationSystem(const ChartGroup& group, int baseDepth,
                                                        std::string& why) {
    // Chain prefixes, one length per cyclic class.
    const std::vector<std::string>& patterns = group.patterns;
    // A chain prefix must be long enough to tell its pattern from every other: one letter past the
    // first difference, and at least one period and two letters. For the patterns a and ab the
    // periodic words share 1 letter, so both get length 3, aaa and aba.
    std::vector<std::size_t> length(patterns.size());
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        std::size_t c = std::max<std::size_t>(2, patterns[i].size());
        const std::size_t probe = 4 * (patterns[i].size() + 64);
        const std::string pi = periodic(patterns[i], probe);
        for (std::size_t j = 0; j < patterns.size(); ++j) {
            if (j == i) continue;
            const std::string pj = periodic(patterns[j], probe);
            std::size_t common = 0;
            while (common < probe && pi[common] == pj[common]) ++common;
            // Agreement over the whole probe is taken as the same periodic word, as with ab and
            // abab; no prefix length could then separate the two chains.
            if (common == probe) {
                why = "two parabolic patterns have the same periodic word";
                return std::nullopt;
            }
            c = std::max(c, common + 2);
        }
        length[i] = c;
    }
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        for (std::size_t j = 0; j < patterns.size(); ++j) {
            if (rotationOf(patterns[i], patterns[j])) length[i] = std::max(length[i], length[j]);
        }
    }
    // All chain prefixes must be in place before grow runs, since it tests every word against
    // them.
    Lookup lookup;
    for (std::size_t i = 0; i < patterns.size(); ++i) lookup.chains.push_back(periodic(patterns[i], length[i]));
    CollocationSystem system;
    for (Letter k = 0; k < 4; ++k) grow(std::string(1, "abAB"[k]), baseDepth, lookup, system.pieces);
    for (std::size_t i = 0; i < system.pieces.size(); ++i) {
        lookup.index[system.pieces[i]] = static_cast<int>(i);
        lookup.deepest = std::max(lookup.deepest, system.pieces[i].size());
    }
    const int count = static_cast<int>(system.pieces.size());
    // The branches and the families' settled tails (their start fixed below).
    struct Pending {
        CollocationFamily family;
        int settle;
    };
    std::vector<Pending> pending;
    for (int j = 0; j < count; ++j) {
        const std::string& w = system.pieces[j];
        for (Letter k = 0; k < 4; ++k) {
            // The inverse of the first letter would cancel it and leave a shorter word.
            if (k == inverseLetter(letterOf(w[0]))) continue;
            const std::string kw = "abAB"[k] + w;
            int chain = -1;
            // Generator k carries piece j into the region of the word kw. If that lies in a piece,
            // this is an ordinary branch; if it lies in a chain, the path is followed on below
            // until it leaves.
            const int i = lookup.find(kw, chain);
            if (i >= 0) {
                system.branches.push_back({j, i, group.generators[k]});
                continue;
            }
            if (i == -2) {
                why = "the pieces are not a Markov partition at " + kw;
                return std::nullopt;
            }
            const std::string& p = patterns[chain];
            const long long L = static_cast<long long>(p.size());
            // Reads the pattern backwards and cyclically: before(1) is its last letter and
            // before(L) its first. The second % keeps the index from being negative.
            auto before = [&](long long n) { return letterOf(p[static_cast<std::size_t>(((-n) % L + L) % L)]); };
            const Matrix& t = group.generators[k];
            Matrix period;
            // Multiplying on the left while going backwards gives the product of the pattern's
            // letters in their written order.
            for (long long n = 1; n <= L; ++n) period = group.generators[before(n)] * period;
            const Matrix nilpotent = parabolicNilpotent(period);
            Matrix start;
            // A path that adds n = m L + r letters inside the chain is m full periods followed by
            // r more letters, whose product is `start`. For each r and exit letter e the maps then
            // differ only in m.
            for (long long r = 0; r < L; ++r) {
                if (r > 0) start = group.generators[before(r)] * start;
                const Letter next = before(r + 1);
                const Letter front = r == 0 ? k : before(r);
                for (Letter e = 0; e < 4; ++e) {
                    // The letter `next` would stay in the chain and the inverse of the front
                    // letter would cancel, so neither is an exit.
                    if (e == next || e == inverseLetter(front)) continue;
                    const Matrix head = group.generators[e] * start;
                    const Matrix m0 = head * t, m1 = head * nilpotent * t;
                    for (int m = 0;; ++m) {
                        const long long n = m * L + r;
                        std::string word(1, "abAB"[e]);
                        // The word is built only slightly past the deepest piece, which is all the
                        // lookup needs, so a long chain costs no more than a short one.
                        for (long long q = n; q >= 1 && word.size() <= lookup.deepest + 1; --q) word += "abAB"[before(q)];
                        if (word.size() <= lookup.deepest + 1) word += kw;
                        int other = -1;
                        const int target = lookup.find(word, other);
                        if (target < 0) {
                            why = "an exit from the chain of " + p + " is not a piece: " + word;
                            return std::nullopt;
                        }
                        // Once the target's letters all come from e and the chain, a larger m
                        // leaves them unchanged and the target is settled. With L = 1 and a target
                        // of 4 letters this happens at m = 3; the maps for m = 0, 1 and 2 become
                        // separate branches.
                        if (static_cast<long long>(system.pieces[target].size()) <= 1 + n && m >= 2) {
                            CollocationFamily f;
                            f.from = j, f.to = target, f.m0 = m0, f.m1 = m1;
                            pending.push_back({f, m});
                            break;
                        }
                        system.branches.push_back({j, target, familyMap(m0, m1, m)});
                    }
                }
            }
        }
    }
    // The discs, for the largest room that the maps allow.
    std::vector<Disc> start(count);
    // The first guess for a piece's disc is the hull of its word's images of the markers and the
    // fixed point that belong to its last letter.
    for (int j = 0; j < count; ++j) {
        Matrix w = wordMatrix(group, system.pieces[j]);
        const Letter last = letterOf(system.pieces[j].back());
        std::vector<Disc> points;
        for (const Point& m : group.markers[last]) points.push_back({w(m), 0.0});
        points.push_back({w(group.generatorFixedPoints[last]), 0.0});
        start[j] = hullOf(points);
        // A least radius keeps a piece whose points nearly coincide from starting as a single
        // point.
        start[j].radius = std::max(start[j].radius, 1e-3);
    }
    // From little room to more, each from the last fixed point found, until
    // one is refused: the last found is kept.
    static const double rooms[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 1.0, 1.2, 1.5, 2.0};
    std::vector<Disc> found = start;
    // Each round widens every disc by 1 + eta, sends it through all its maps and takes the hull of
    // what arrives in each piece as the new disc. Where this settles, the widened discs are mapped
    // into the unwidened ones, which is the room the collocation's convergence rests on.
    for (double eta : rooms) {
        std::vector<Disc> discs = found;
        bool settled = false, broken = false;
        auto widened = [&](const Disc& d) { return Disc{d.centre, (1.0 + eta) * d.radius}; };
        for (int iteration = 0; iteration < 200 && !settled && !broken; ++iteration) {
            std::vector<std::vector<Disc>> images(count);
            auto add = [&](const Matrix& g, int from, int to) {
                const Disc wide = widened(discs[from]);
                // With the pole inside or close to the widened disc its image is no bounded disc,
                // so this eta is given up.
                if (!poleOutside(g, wide)) {
                    broken = true;
                    return;
                }
                images[to].push_back(imageDisc(g, wide));
            };
            for (const CollocationBranch& b : system.branches) {
                if (!broken) add(b.map, b.from, b.to);
            }
            for (const Pending& p : pending) {
                for (double m : tailSamples(p.settle)) {
                    if (!broken) add(familyMap(p.family.m0, p.family.m1, m), p.family.from, p.family.to);
                }
            }
            if (broken) break;
            double change = 0.0;
            for (int u = 0; u < count; ++u) {
                // Which pieces are reached does not depend on eta, so this ends the whole build
                // and not just the present room.
                if (images[u].empty()) {
                    why = "the piece " + system.pieces[u] + " has no branch into it";
                    return std::nullopt;
                }
                const Disc d = hullOf(images[u]);
                // Written as a negation so that a radius that is not a number is refused as well.
                if (!(d.radius < largestRadius)) broken = true;
                // The change is measured against the disc's own radius, so small pieces must
                // settle as closely as large ones.
                change = std::max(change, (std::abs(d.centre - discs[u].centre) +
                                           std::fabs(d.radius - discs[u].radius)) /
                                              d.radius);
                discs[u] = d;
            }
            settled = change < 1e-11;
        }
        // Running out of rounds counts as a refusal too. The discs and eta stored for the last
        // smaller room then stand, and system.discs is empty only if the first room, 0.1, already
        // failed.
        if (!settled || broken) break;
        found = discs;
        system.discs = discs;
        system.eta = eta;
    }
    if (system.discs.empty()) {
        why = "no discs around the pieces are mapped inside each other (the induced maps do not"
              " contract a neighbourhood of the limit set)";
        return std::nullopt;
    }
    // The tails start where 1 / (m + x0) is small beside the distance to the
    // singularities of the summand in t, beta = u / v over the disc.
    for (const Pending& p : pending) {
        CollocationFamily f = p.family;
        const Disc& d = system.discs[f.from];
        auto beta = [&](Point z) { return (f.m0.c * z + f.m0.d) / (f.m1.c * z + f.m1.d); };
        // The denominator of the family's map is v (m + beta), so with a real shift x0 near beta
        // the variable t = 1 / (m + x0) is real and follows its decay. spread is how far beta
        // strays from x0 on the disc's circle, taken at 64 points.
        f.shift = beta(d.centre).real();
        for (int q = 0; q < 64; ++q) {
            const Point z = d.centre + d.radius * std::polar(1.0, 2.0 * M_PI * q / 64);
            f.spread = std::max(f.spread, std::abs(beta(z) - f.shift));
        }
        int m = p.settle;
        // Maps before the start become branches of their own. With spread 1, shift 0.5 and settle
        // 3 the bound is 12, so m = 3 to 11 are added singly and the tail starts at 12. The added
        // 6 keeps start + shift well above zero even when spread is 0.
        while (m + f.shift < 6.0 * f.spread + 6.0 || m < 4) {
            system.branches.push_back({f.from, f.to, familyMap(f.m0, f.m1, m)});
            ++m;
            if (m > maxDirectTerms) {
                why = "a parabolic family's tail settles only after " +
                      std::to_string(maxDirectTerms) + " maps";
                return std::nullopt;
            }
        }
        f.start = m;
        system.families.push_back(f);
    }
    // The maps taken out of the tails were appended after all the others, so the branches are
    // grouped by source piece again. The stable sort keeps the order within a piece, and with it
    // the order in which the terms are summed.
    std::stable_sort(system.branches.begin(), system.branches.end(),
                     [](const CollocationBranch& x, const CollocationBranch& y) { return x.from < y.from; });
    std::stable_sort(system.families.begin(), system.families.end(),
                     [](const CollocationFamily& x, const CollocationFamily& y) { return x.from < y.from; });
    return system;
}

}  // namespace corvane::dimension
