#pragma once

// The boundary on every core with the bytes of the one-core chain: segments
// started from guesses, each verified by the chain before it.
//
// The chain. The walk's records are c_0 = v (the start cusp) and
//   c_k = S_k(c_{k-1}),   k = 1 .. N,
// where S_k is the solve of record k's fraction (findRoot, or findRootFast,
// which returns the same bits). Each cusp starts from the one before, so
// computed as written the chain runs on one core.
//
// Determinism. S_k is a function of the bits of its start: it makes the same
// IEEE-754 double operations in the same order whatever thread runs it (no
// contraction into fused multiply-adds, no fast-math, the lane width of the
// trace walk chosen once per process and bit-neutral anyway, no state kept
// between solves: the per-thread history buffer is cleared for each). So equal
// bits in give equal bits out. What this assumes: every thread runs the same
// binary in the same floating-point environment. A thread starts with its
// creator's environment, and the program never changes the rounding mode or
// the flush-to-zero flags, so all threads round to nearest as the main thread
// does.
//
// Speculation. Cut records 1 .. N into segments [b_j, b_{j+1}). Segment 0
// starts from v itself and is the chain. Every other segment j runs a chain
// of its own from a guess g_j of its first cusp,
//   d_{b_j} = S_{b_j}(g_j),   d_k = S_k(d_{k-1}),
// and all segments run at once, one per thread.
//
// Coalescence. If d_m = c_m (same bits) at one record m of the segment, then
// d_k = c_k for every later k of it: by induction, S_k gets the same bits in
// both chains. Two chains over the same fractions that start from nearby
// values do meet: a solve ends at a value set by its fraction, not by its
// start (the first iterate to pass the stop test, which Newton's method
// reaches from every start near the root, or the member of an exact cycle
// that the iteration cap picks), so d and c usually agree after a solve or
// two. That is observed, not assumed; the bytes never depend on it.
//
// Verification. Once segment j-1 is verified, c_{b_j - 1} is known. The
// verifier computes c_{b_j}, c_{b_j + 1}, ... by the chain's own recurrence
// and compares each with d at the same record; at the first equal one, m, it
// stops: records b_j .. m-1 take the values it computed, records m .. on keep
// d, which equal c by the induction above. If no record of the segment is
// equal, the verifier has computed the whole segment by the chain itself
// (the fallback): the bound on the speculation is the segment's end, and the
// worst case is the one-core time plus the speculative work wasted, never
// other bytes. Either way the segment holds c, and its last record is the
// verified start of segment j+1. So, by induction over the segments, every
// record holds exactly c_k: no chain is ever continued from an unverified
// value into a segment that no one verifies, and a guess only decides how
// long verification takes. A far guess, a NaN (S returns a NaN start as it
// is, so the whole speculative segment is NaN and never meets), or another
// fraction's cusp all give the chain's bytes.
//
// Tails. The solves of the verifier are made in parallel beforehand: the
// thread that ran segment j-1's chain runs it on into segment j (the tail, t,
// from d_{b_j - 1}) until it meets d. When segment j-1 is verified, the
// verifier compares d_{b_j - 1}, the tail's start, with the verified c_{b_j -
// 1}: if they are the same bits, the tail is c by determinism, and so is d
// from the meeting record on; the verifier takes the tail's values and makes
// no solve. Otherwise, or past the end of a tail that stopped short, it runs
// the chain itself as above. (A thread never continues its own chain in
// place of the next segment's: a chain from a bad guess would pass its
// error on to every segment so continued, and each would be recomputed.)
//
// Guesses and the cut. The first record of every segment but the first is
// a fraction of a coarse run (the same chain in a low order Q over the same
// stretch, a small fraction of the work), and its guess is the coarse run's
// cusp of that same fraction, or an anchor: a term of the crowd towards a
// fraction a/b of small denominator. Next to a/b, on the side of its coarse
// neighbour c/d, the terms closest to it are (k a + c)/(k b + d), k = 1 ..
// K, at Stern-Brocot depth about depth(a/b) + k: some K^2/2 steps of path in
// K terms that the coarse run does not see (next to 1/2 at order 4000 a
// tenth of a zoom over [1/3, 1/2]; next to 0/1 and 1/1, the terms 1/m and
// (m-1)/m, the costliest of all). Where a crowd is expected to cost more
// than a quarter of a segment's share, its terms at k = 1, 2, ..., 20 and
// then growing by 5 % are candidates too, each guessed, if a cut takes it,
// by a chain of solves along the crowd from the neighbour's coarse cusp
// (from further away Newton's method lands on other roots). Near 0/1 the
// solves run to the iteration cap without settling, and two chains there
// meet only after tens to hundreds of solves: the tails make them in
// parallel, and the segments there are kept long enough that a tail is a
// fraction of one. The cut balances a cost model: a term's solve costs
// about its Stern-Brocot depth times its Newton steps (boundaryTermCost),
// and a stretch between two candidates about its number of terms (about
// 3 Q^2 / pi^2 to a unit of length, but only the crowd's own terms next to
// a pole) times the mean cost at its ends. The segments are several times
// as many as the threads and are claimed in walk order, so what the model
// misses is evened out.
//
// Order of the visible effects. The live device's line calls and the
// progress marks are made on the calling thread, segment by segment in walk
// order as each is verified: the same calls, in the same order, as the
// one-core loop makes.

#include <cstddef>
#include <vector>

#include "slice/complex.hpp"
#include "slice/fraction.hpp"

namespace corvane {

// One segment of the walk: the first record it owns (1 for the first
// segment), that record's fraction and the guess its chain starts from (the
// first segment's guess is not used: it starts from the start cusp).
struct BoundarySegment {
    std::size_t first = 1;
    Fraction fraction;
    Complex guess;
};

// What verification found for one segment: the solves of the verified chain
// into the segment up to the record where it met the segment's own chain (0
// when it never met), how many of those the verifier made after the
// tail of the segment before (the rest were made in parallel), and whether
// they met at all (false: the tail and the verifier computed the whole
// segment). The first segment is the chain itself: 0, 0, true.
struct SegmentOutcome {
    std::size_t solvesToMeet = 0;
    std::size_t verifyingSolves = 0;
    bool coalesced = true;
};

// The expected cost of the solve of a term of a walk of order qmax, in
// units of one Newton step along a path of depth 1: its Stern-Brocot depth
// plus the mean depth of the fractions of that order, 6 ln^2(qmax) / pi^2
// (the terms near it lie below it in the tree), times its Newton steps (near
// 0/1 the solves lose the precision to converge and run towards the
// iteration cap: about 9 steps times (1/(2x))^0.35, at most 100; elsewhere
// about 9). Fitted to the measured time per term of whole walks of orders
// 1000 and 4000; next to 1/2 (a zoom over [1/3, 1/2] at 4000) the time per
// term follows the depth as well. Only the balance of the segments depends
// on it.
double boundaryTermCost(const Fraction& term, int qmax);

}  // namespace corvane
